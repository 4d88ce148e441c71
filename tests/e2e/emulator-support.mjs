// The ESC/POS emulator on the fixed port of the app's emulator printer entry,
// with the jobs it keeps read back in order.
import { spawn } from "node:child_process";
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { repoRoot } from "./harness.mjs";

export const EMULATOR_PRINTER = "ESC/POS Emulator (127.0.0.1:9100)";

function emulatorBinary() {
  const buildDir = resolve(repoRoot, process.env.BUILD_DIR ?? "build");
  const found = [
    join(buildDir, "escpos-emulator"),
    join(buildDir, "escpos-emulator", "escpos-emulator"),
    join(buildDir, "escpos-emulator-build", "escpos-emulator"),
  ].find((path) => existsSync(path) && statSync(path).isFile());
  if (!found) throw new Error(`no escpos-emulator in ${buildDir}: run make build`);
  return found;
}

function listen(out) {
  const child = spawn(emulatorBinary(), ["--port", "9100", "--out", out], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  return new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error("emulator did not start")), 10000);
    child.once("exit", (code) => {
      clearTimeout(timer);
      fail(new Error(`emulator exited with ${code}: is 9100 taken?`));
    });
    createInterface({ input: child.stdout }).once("line", () => {
      clearTimeout(timer);
      done(child);
    });
  });
}

/**
 * Starts the emulator writing to `out`; resolves once it listens on 127.0.0.1:9100.
 * The port is fixed: while another test's emulator holds it, this waits its turn.
 */
export async function startEmulator(out, patienceMs = 120000) {
  const until = Date.now() + patienceMs;
  let child;
  for (;;) {
    try {
      child = await listen(out);
      break;
    } catch (error) {
      if (Date.now() > until) throw error;
      await new Promise((done) => setTimeout(done, 1000));
    }
  }
  return {
    async stop() {
      if (child.exitCode !== null) return;
      const gone = new Promise((done) => child.once("exit", done));
      child.kill("SIGTERM");
      await gone;
    },
  };
}

/** The jobs in `out`, oldest first, as { bytes, at } (at: when the file was written, ms). */
export function emulatorJobs(out) {
  return readdirSync(out)
    .filter((name) => name.endsWith(".bin"))
    .sort()
    .map((name) => ({
      bytes: readFileSync(join(out, name)),
      at: statSync(join(out, name)).mtimeMs,
    }));
}

/**
 * From now on, keeps in the page the text of every block matching `selector`
 * laid out in a frame for printing; `printedTexts` reads them in order.
 */
export async function watchPrintedTexts(driver, selector) {
  await driver.executeScript(
    `const selector = arguments[0];
     window.__printedTexts = [];
     new MutationObserver((changes) => {
       for (const change of changes) {
         for (const node of change.addedNodes) {
           if (node.tagName !== 'IFRAME') continue;
           const seen = () => {
             const block = node.contentDocument?.querySelector(selector);
             if (block) window.__printedTexts.push(block.innerText);
             return !!block;
           };
           if (!seen()) setTimeout(seen, 0);
         }
       }
     }).observe(document.body, { childList: true });`,
    selector,
  );
}

export const printedTexts = (driver) => driver.executeScript("return window.__printedTexts");
