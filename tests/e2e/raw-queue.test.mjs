// The README's lpadmin line for a USB thermal printer, run against a private cupsd with the
// device replaced by a loopback socket whose listener writes a file (cupsd writes nothing to a
// file: device for a raw queue): the app lists the queue and a job reaches the file unchanged.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import {
  appendFileSync,
  chmodSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import { repoRoot, startApp, waitFor } from "./harness.mjs";

const sbin = ["/usr/sbin", "/usr/bin"];
const tool = (name) => sbin.map((dir) => join(dir, name)).find((path) => existsSync(path));
const cupsd = tool("cupsd");
const lpadmin = tool("lpadmin");
const skip =
  (!cupsd && "cupsd is not installed") ||
  (!lpadmin && "lpadmin is not installed") ||
  (process.getuid() !== 0 && "a private cupsd needs root here");

/** The README's `sudo lpadmin …` line, as its words (single quotes group). */
function readmeLpadmin() {
  const line = readFileSync(join(repoRoot, "README.md"), "utf8")
    .split("\n")
    .map((text) => text.trim())
    .find((text) => text.startsWith("sudo lpadmin "));
  assert.ok(line, "README.md has no `sudo lpadmin` line");
  return [...line.matchAll(/'([^']*)'|(\S+)/g)].map((match) => match[1] ?? match[2]).slice(1);
}

function startCupsd(work) {
  for (const dir of ["etc", "spool", "tmp", "cache", "state", "log"]) {
    mkdirSync(join(work, dir));
  }
  // cupsd drops to the lp user for the job's backend.
  chmodSync(work, 0o755);
  for (const dir of ["tmp", "spool", "cache"]) chmodSync(join(work, dir), 0o1777);
  writeFileSync(
    join(work, "etc", "cups-files.conf"),
    [
      `ServerRoot ${work}/etc`,
      `RequestRoot ${work}/spool`,
      `TempDir ${work}/tmp`,
      `CacheDir ${work}/cache`,
      `StateDir ${work}/state`,
      `ErrorLog ${work}/log/error_log`,
      `AccessLog ${work}/log/access_log`,
      `PageLog ${work}/log/page_log`,
      "FileDevice No",
      "",
    ].join("\n"),
  );
  writeFileSync(
    join(work, "etc", "cupsd.conf"),
    [
      `Listen ${work}/cups.sock`,
      "LogLevel warn",
      "Browsing No",
      "WebInterface No",
      "<Location />",
      "  Order allow,deny",
      "  Allow all",
      "</Location>",
      "<Location /admin>",
      "  Order allow,deny",
      "  Allow all",
      "</Location>",
      "",
    ].join("\n"),
  );
  const child = spawn(
    cupsd,
    ["-f", "-c", join(work, "etc", "cupsd.conf"), "-s", join(work, "etc", "cups-files.conf")],
    { stdio: "ignore" },
  );
  return child;
}

describe("a USB thermal printer added as the README says", { skip }, () => {
  let work;
  let daemon;
  let app;
  let env;
  let sink;
  let out;
  before(async () => {
    work = mkdtempSync("/tmp/ruvel-raw-queue-");
    daemon = startCupsd(work);
    env = { ...process.env, CUPS_SERVER: join(work, "cups.sock") };
    await waitFor(
      () => {
        try {
          const answer = execFileSync("lpstat", ["-r"], { env, timeout: 5000 }).toString();
          return answer.includes("is running");
        } catch {
          return false;
        }
      },
      15000,
      "the private cupsd",
    );
    // The printer's stand-in: everything a connection sends goes to one file.
    out = join(work, "job.bin");
    writeFileSync(out, "");
    sink = createServer((socket) => socket.on("data", (bytes) => appendFileSync(out, bytes)));
    await new Promise((resolve) => sink.listen(0, "127.0.0.1", resolve));
  });
  after(async () => {
    await app?.stop();
    sink?.close();
    if (daemon && daemon.exitCode === null) {
      const ended = new Promise((resolve) => daemon.once("exit", resolve));
      daemon.kill();
      await ended;
    }
    rmSync(work, { recursive: true, force: true });
  });

  it("shows up in the app's printer list and takes a raw job", async () => {
    const words = readmeLpadmin();
    const device = words.indexOf("-v") + 1;
    assert.ok(device > 0 && words[device].startsWith("usb://"), words.join(" "));
    const queue = words[words.indexOf("-p") + 1];
    words[device] = `socket://127.0.0.1:${sink.address().port}`;
    execFileSync(lpadmin, words.slice(1), {
      env,
      stdio: ["ignore", "ignore", "pipe"],
      timeout: 20000,
    });

    app = await startApp({ env: { CUPS_SERVER: env.CUPS_SERVER } });
    const listed = await app.invoke("list_printers", {});
    assert.equal(listed.ok, true, listed.error);
    assert.deepEqual(listed.value, ["ESC/POS Emulator (127.0.0.1:9100)", queue]);

    const printed = await app.invoke("print_receipt", { printer: queue, content: "Kopi susu\n" });
    assert.equal(printed.ok, true, printed.error);
    const expected = Buffer.from("\x1B@Kopi susu\n\n\n\n\x1DV\x00", "latin1");
    await waitFor(() => readFileSync(out).length >= expected.length, 30000, "the job in the file");
    assert.deepEqual(readFileSync(out), expected);
  });
});
