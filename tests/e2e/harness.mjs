// Drives the real executable through WebKitWebDriver. Expects DISPLAY and a
// session bus (tests/support/with-session.sh --display provides both).
import { spawn, execFileSync } from "node:child_process";
import { createServer } from "node:net";
import { resolve } from "node:path";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { Builder } from "selenium-webdriver";

export const repoRoot = resolve(import.meta.dirname, "../..");
export const appBinary = resolve(repoRoot, process.env.BUILD_DIR ?? "build", "ruvel-pos-desktop");

export async function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.on("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

async function waitForPort(port, child, timeoutMs) {
  const started = Date.now();
  while (Date.now() - started < timeoutMs) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${child.exitCode}`);
    try {
      const res = await fetch(`http://127.0.0.1:${port}/status`);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error("WebKitWebDriver did not start");
}

function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise.finally(() => clearTimeout(timer)),
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`${what} timed out after ${ms} ms`)), ms);
    }),
  ]);
}

// WebKitWebDriver fails a search with a stale element when a match leaves the page while the
// list is being built (a dialog closing, say); what the next search sees is the answer.
function retryStaleSearches(driver) {
  const findElements = driver.findElements.bind(driver);
  driver.findElements = async (...args) => {
    for (let attempt = 1; ; attempt += 1) {
      try {
        return await findElements(...args);
      } catch (error) {
        if (error.name !== "StaleElementReferenceError" || attempt === 5) throw error;
      }
    }
  };
}

// Opens a WebDriver session through a WebKitWebDriver started with `driverArgs` and wraps
// it with the bridge helpers.
async function openSession({ driverArgs, env = {}, capabilities }) {
  const port = await freePort();
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`, ...driverArgs], {
    env: { ...process.env, ...env },
    stdio: ["ignore", "ignore", "inherit"],
  });
  try {
    await waitForPort(port, driverProcess, 15000);
    const driver = new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({ browserName: "ruvel-pos-desktop", ...capabilities })
      .build();
    // A driver that cannot reach the app hangs for minutes without this.
    await withTimeout(driver.getSession(), 60000, "WebDriver session");
    await driver.manage().setTimeouts({ script: 30000 });
    retryStaleSearches(driver);
    const app = {
      driver,
      driverPid: driverProcess.pid,
      // Calls the bridge from the page; resolves to {ok, value} or {ok:false, error, isError}.
      async invoke(command, args) {
        return driver.executeAsyncScript(
          `const [command, args, done] = arguments;
           window.ruvelHost.invoke(command, args).then(
             (value) => done({ ok: true, value }),
             (error) => done({ ok: false, isError: error instanceof Error,
                              error: error instanceof Error ? error.message : String(error) }));`,
          command,
          args,
        );
      },
      async stop() {
        try {
          await withTimeout(driver.quit(), 15000, "quit");
        } finally {
          driverProcess.kill();
        }
      },
      // Leaves the app running (it may be gone already).
      detach() {
        driverProcess.kill();
      },
    };
    await waitForPage(driver);
    return app;
  } catch (error) {
    driverProcess.kill();
    throw error;
  }
}

// Starts the app under WebDriver. `env` is added to the app's environment.
export async function startApp({ env = {} } = {}) {
  if (!existsSync(appBinary)) throw new Error(`missing ${appBinary}: run make build`);
  return openSession({
    driverArgs: [],
    env,
    capabilities: {
      "webkitgtk:browserOptions": { binary: appBinary, args: ["--automation"] },
    },
  });
}

// Attaches to an app started with `--automation` and WEBKIT_INSPECTOR_SERVER=127.0.0.1:PORT
// (see inspectorEnvironment), the way it runs outside the driver's control.
export async function attachApp(inspectorPort) {
  return openSession({ driverArgs: [`--target=127.0.0.1:${inspectorPort}`] });
}

export function inspectorEnvironment(inspectorPort) {
  return { WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspectorPort}` };
}

async function waitForPage(driver) {
  const started = Date.now();
  while (Date.now() - started < 30000) {
    const ready = await driver.executeScript(
      "return document.readyState === 'complete' && !!document.getElementById('root')?.childElementCount",
    );
    if (ready) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error("the client page did not render");
}

// Processes whose command line names `needle`, with their parent pids.
export function processes() {
  const out = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const cmdline = readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0").filter(Boolean);
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      out.push({ pid: Number(entry), ppid, cmdline });
    } catch {
      // gone already
    }
  }
  return out;
}

/** `rootPid` and every process under it. */
export function processTree(rootPid) {
  const all = processes();
  const pids = [rootPid];
  for (let i = 0; i < pids.length; i += 1) {
    for (const entry of all) if (entry.ppid === pids[i]) pids.push(entry.pid);
  }
  return all.filter((entry) => pids.includes(entry.pid));
}

export function environmentOf(pid) {
  const env = {};
  for (const item of readFileSync(`/proc/${pid}/environ`, "utf8").split("\0")) {
    const eq = item.indexOf("=");
    if (eq > 0) env[item.slice(0, eq)] = item.slice(eq + 1);
  }
  return env;
}

// Top-level X windows titled `title` that are mapped.
export function visibleWindowsTitled(title) {
  const tree = execFileSync("xwininfo", ["-root", "-tree"], { encoding: "utf8" });
  const ids = tree
    .split("\n")
    .filter((line) => line.includes(`"${title}"`))
    .map((line) => line.trim().split(" ")[0]);
  return ids.filter((id) => {
    const info = execFileSync("xwininfo", ["-id", id], { encoding: "utf8" });
    return /Map State: IsViewable/.test(info);
  });
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `check` (which may return a promise) until it gives a truthy value.
export async function waitFor(check, timeoutMs, what) {
  const started = Date.now();
  while (Date.now() - started < timeoutMs) {
    const value = await check();
    if (value) return value;
    await sleep(200);
  }
  throw new Error(`timed out waiting for ${what}`);
}

/**
 * Runs `prepare` in the page, reloads it and waits until the new document has loaded.
 * A poll that meets the old page while it unloads fails, which only means "not yet".
 */
export async function reloadPage(driver, prepare = "", ...args) {
  await driver.executeScript(
    `${prepare}; window.__beforeReload = true; setTimeout(() => location.reload(), 0);`,
    ...args,
  );
  await waitFor(
    () =>
      driver
        .executeScript("return !window.__beforeReload && document.readyState === 'complete'")
        .catch(() => false),
    30000,
    "the page to load again",
  );
}
