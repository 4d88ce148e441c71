import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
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

  // Minimising needs a window manager: a small one runs for this test only.
  it("a second launch brings a minimised window back, un-minimised and focused", async () => {
    const xprop = (...args) => execFileSync("xprop", args, { encoding: "utf8" });
    const wm = spawn("openbox", ["--sm-disable"], { stdio: "ignore" });
    let first;
    try {
      await waitFor(
        () => /window id/.test(xprop("-root", "_NET_SUPPORTING_WM_CHECK")),
        30000,
        "the window manager",
      );
      first = spawn(appBinary, [], { stdio: "ignore" });
      const [id] = await waitFor(
        () => {
          const ids = visibleWindowsTitled("Ruvel POS");
          return ids.length === 1 ? ids : null;
        },
        60000,
        "the first window",
      );
      const state = () => /window state: (\w+)/.exec(xprop("-id", id, "WM_STATE"))?.[1];
      const active = () =>
        Number.parseInt(/# (0x[0-9a-f]+)/.exec(xprop("-root", "_NET_ACTIVE_WINDOW"))?.[1], 16);
      await waitFor(() => state() === "Normal", 30000, "the window to be shown");

      execFileSync("xdotool", ["windowminimize", id]);
      await waitFor(() => state() === "Iconic", 10000, "the window to be minimised");
      assert.equal(visibleWindowsTitled("Ruvel POS").length, 0);

      const second = spawnSync(appBinary, [], { timeout: 30000, encoding: "utf8" });
      assert.equal(second.status, 0, second.stderr);
      await waitFor(() => state() === "Normal", 10000, "the window to come back");
      await waitFor(() => active() === Number.parseInt(id, 16), 10000, "the window to get focus");
      const hidden = xprop("-id", id, "_NET_WM_STATE");
      assert.doesNotMatch(hidden, /_NET_WM_STATE_HIDDEN/);
      assert.deepEqual(visibleWindowsTitled("Ruvel POS"), [id]);
    } finally {
      first?.kill();
      wm.kill();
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
