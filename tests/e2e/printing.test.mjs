import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startApp, waitFor } from "./harness.mjs";

const emulator = "ESC/POS Emulator (127.0.0.1:9100)";

// lpstat and lp stand-ins on the app's PATH, as a hung cupsd would leave them.
function writeTool(dir, name, body) {
  writeFileSync(join(dir, name), `#!/bin/sh\n${body}\n`, { mode: 0o755 });
}

describe("printing in the real window", () => {
  let app;
  let tools;
  before(async () => {
    tools = mkdtempSync(join(tmpdir(), "ruvel-e2e-cups-"));
    writeTool(tools, "lpstat", "exec sleep 600");
    writeTool(tools, "lp", "cat > /dev/null\nexec sleep 600");
    app = await startApp({ env: { PATH: `${tools}:${process.env.PATH}` } });
  });
  after(async () => {
    await app?.stop();
    rmSync(tools, { recursive: true, force: true });
  });

  it("a hung spooler never holds the window and ends in a clear answer", async () => {
    await app.driver.executeScript(`
      const events = (window.ruvelPrinting = []);
      const note = (name) => [
        (value) => events.push({ name, outcome: { ok: true, value } }),
        (error) => events.push({ name, outcome: { ok: false, error: error.message } }),
      ];
      window.ruvelHost.invoke('print_receipt', { printer: 'kasir-1', content: 'x' })
        .then(...note('print'));
      window.ruvelHost.invoke('list_printers', {}).then(...note('list'));`);
    // Both wait for the spooler; the window's own thread answers meanwhile.
    assert.deepEqual(await app.invoke("automatic_updates_supported", {}), {
      ok: true,
      value: false,
    });
    const size = await app.invoke("window:inner_size", {});
    assert.equal(size.ok, true, size.error);
    assert.deepEqual(await app.driver.executeScript("return window.ruvelPrinting"), []);

    // Each ends at its time limit: lpstat after 10 s, lp after 30 s.
    const events = await waitFor(
      async () => {
        const seen = await app.driver.executeScript("return window.ruvelPrinting");
        return seen.length === 2 ? seen : null;
      },
      60000,
      "the printing commands to end",
    );
    const outcome = Object.fromEntries(events.map((e) => [e.name, e.outcome]));
    assert.deepEqual(outcome.list, { ok: true, value: [emulator] });
    assert.deepEqual(outcome.print, {
      ok: false,
      error: "CUPS tidak menjawab: lp tidak selesai dalam 30 detik.",
    });
    assert.deepEqual(
      events.map((e) => e.name),
      ["list", "print"],
    );
  });

  it("an lp that refuses the job gives its own words", async () => {
    writeTool(tools, "lp", "echo 'lp: The printer or class does not exist.' >&2\nexit 1");
    const refused = await app.invoke("print_receipt", { printer: "kasir-9", content: "x" });
    assert.deepEqual(refused, {
      ok: false,
      isError: true,
      error: "lp: The printer or class does not exist.",
    });
  });
});
