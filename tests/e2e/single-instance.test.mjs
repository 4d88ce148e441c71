import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { appBinary, sleep, visibleWindowsTitled, waitFor } from "./harness.mjs";

describe("single instance", () => {
  it("a second launch hands over, exits 0 and leaves exactly one window", async () => {
    const first = spawn(appBinary, [], { stdio: "ignore" });
    try {
      await waitFor(
        () => visibleWindowsTitled("Ruvel POS").length === 1,
        60000,
        "the first window",
      );
      for (const args of [[], ["ruvelpos://order/123"]]) {
        const second = spawnSync(appBinary, args, { timeout: 30000, encoding: "utf8" });
        assert.equal(second.status, 0, second.stderr);
        await sleep(500);
        assert.equal(visibleWindowsTitled("Ruvel POS").length, 1);
        assert.equal(first.exitCode, null, "the first instance must keep running");
      }
    } finally {
      first.kill();
    }
  });

  it("ends with the fatal message and status 101 when the shell cannot start", () => {
    const env = { ...process.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const run = spawnSync(appBinary, [], { env, timeout: 30000, encoding: "utf8" });
    assert.equal(run.status, 101);
    assert.match(run.stderr, /^gagal menjalankan Ruvel POS Desktop: /m);
  });
});
