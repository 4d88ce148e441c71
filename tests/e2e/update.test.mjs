// Packaging and self-update in a real window: the .deb installed with apt, and the AppImage
// that finds the next version on a loopback update server, installs it over itself and
// restarts into it.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync, spawnSync } from "node:child_process";
import {
  mkdtempSync,
  mkdirSync,
  copyFileSync,
  chmodSync,
  readFileSync,
  rmSync,
  statSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  attachApp,
  environmentOf,
  freePort,
  inspectorEnvironment,
  processes,
  sleep,
  visibleWindowsTitled,
  waitFor,
} from "./harness.mjs";
import {
  loadUpdateSettings,
  makeRelease,
  startUpdateServer,
  waitForListening,
} from "./update-support.mjs";

const isRoot = process.getuid() === 0;

// Starts `program --automation` outside the driver, then attaches a WebDriver session.
async function launch(program, env = {}) {
  const inspector = await freePort();
  const child = spawn(program, ["--automation"], {
    env: { ...process.env, ...inspectorEnvironment(inspector), ...env },
    stdio: ["ignore", "ignore", "inherit"],
  });
  await waitForListening(inspector, 60000);
  const app = await attachApp(inspector);
  return { child, app, inspector };
}

function stopProcess(child) {
  if (child.exitCode === null) child.kill("SIGTERM");
  return waitFor(() => child.exitCode !== null || child.signalCode !== null, 20000, "exit");
}

// Resolves once the page has handled what is queued and painted twice.
async function nextFrames(app) {
  await app.driver.executeAsyncScript(
    "const done = arguments[0]; setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(() => done())), 0);",
  );
}

async function dialogText(app) {
  return app.driver.executeScript(
    "return document.querySelector('[data-testid=update-dialog]')?.innerText ?? null",
  );
}

describe("packaging and self-update", () => {
  const settings = loadUpdateSettings();
  const tmp = mkdtempSync(join(tmpdir(), "ruvel-update-e2e-"));
  let current;
  let next;
  let server;

  before(async () => {
    current = makeRelease(settings, "current", join(tmp, "current"));
    next = makeRelease(settings, "next", join(tmp, "next"));
    server = await startUpdateServer(settings, next);
  });

  after(async () => {
    await server?.close();
    rmSync(tmp, { recursive: true, force: true });
  });

  it(
    "the .deb installs with apt, starts, and leaves updates to the package manager",
    { skip: !isRoot && "installing a package needs root" },
    async (t) => {
      if (spawnSync("dpkg", ["-s", "ruvel-pos-desktop"]).status === 0) {
        t.skip("ruvel-pos-desktop is installed on this machine already; left alone");
        return;
      }
      const apt = (args) =>
        execFileSync("apt-get", args, {
          env: { ...process.env, DEBIAN_FRONTEND: "noninteractive" },
          stdio: "pipe",
        });
      apt(["install", "-y", "--no-install-recommends", current.deb]);
      let launched;
      try {
        const entry = readFileSync("/usr/share/applications/ruvel-pos-desktop.desktop", "utf8");
        assert.match(entry, /^MimeType=x-scheme-handler\/ruvelpos;$/m);
        launched = await launch("/usr/bin/ruvel-pos-desktop", { APPIMAGE: undefined });
        const { app } = launched;
        assert.deepEqual(await app.invoke("automatic_updates_supported", {}), {
          ok: true,
          value: false,
        });
        assert.deepEqual(await app.invoke("app:version", {}), { ok: true, value: current.version });
        await waitFor(() => visibleWindowsTitled("Ruvel POS").length === 1, 30000, "the window");
        await app.stop();
      } finally {
        if (launched) await stopProcess(launched.child);
        apt(["purge", "-y", "ruvel-pos-desktop"]);
      }
    },
  );

  it("the AppImage offers the next version, installs it over itself and restarts into it", async () => {
    const installed = join(tmp, "apps", "ruvel-pos-desktop.AppImage");
    mkdirSync(join(tmp, "apps"));
    copyFileSync(current.appimage, installed);
    chmodSync(installed, 0o755);
    // Extract-and-run: the way it runs where FUSE is not available.
    const { child, app, inspector } = await launch(installed, { APPIMAGE_EXTRACT_AND_RUN: "1" });
    try {
      const appProcess = processes().find((p) => p.ppid === child.pid);
      assert.ok(appProcess, "the runtime starts the app as its child");
      assert.equal(environmentOf(appProcess.pid).APPIMAGE, installed);
      // The runtime really extracted (its APPDIR is the extraction directory, not a mount).
      assert.match(environmentOf(appProcess.pid).APPDIR, /\/appimage_extracted_ruvel_[^/]+$/);
      assert.deepEqual(await app.invoke("automatic_updates_supported", {}), {
        ok: true,
        value: true,
      });
      assert.deepEqual(await app.invoke("app:version", {}), { ok: true, value: current.version });

      // The automatic check at start finds the next version.
      const offered = await waitFor(() => dialogText(app), 30000, "the update dialog");
      assert.match(offered, /Pembaruan tersedia/);
      assert.match(
        offered,
        new RegExp(`Ruvel POS Desktop v${next.version.replaceAll(".", "\\.")} siap dipasang\\.`),
      );
      assert.match(
        offered,
        new RegExp(`Versi saat ini\\s+v${current.version.replaceAll(".", "\\.")}`),
      );
      assert.match(offered, /uji pembaruan/);

      await app.driver.executeScript(`
        window.__progress = [];
        window.addEventListener("ruvel-host-event", (e) => {
          if (e.detail?.event === "updater-progress") window.__progress.push(e.detail.payload);
        });
        [...document.querySelectorAll("[data-testid=update-dialog] button")]
          .find((b) => b.textContent === "Update sekarang").click();`);
      // Watch the download until the page goes away with the restart; a failed install
      // leaves the page in place, and the wait ends with what the dialog showed.
      let seen = [];
      let sawDownloading = false;
      let lastText = "";
      const watchUntil = Date.now() + 180000;
      for (;;) {
        assert.ok(Date.now() < watchUntil, `the app did not restart: ${lastText}`);
        try {
          const state = await app.driver.executeScript(
            "return { progress: window.__progress, text: document.querySelector('[data-testid=update-dialog]')?.innerText ?? '' }",
          );
          seen = state.progress;
          lastText = state.text;
          if (/Mengunduh pembaruan…/.test(state.text)) sawDownloading = true;
        } catch {
          break;
        }
        await sleep(50);
      }
      app.detach();
      const downloadRequest = `GET /desktop-updates/${next.appimage.split("/").pop()}`;
      const size = statSync(next.appimage).size;
      assert.ok(sawDownloading, "the dialog shows the download");
      assert.deepEqual(seen[0], { event: "Started", contentLength: size });
      assert.ok(
        seen.some((e) => e.event === "Progress"),
        JSON.stringify(seen),
      );

      // The same launch, now running the new file.
      await waitForListening(inspector, 60000);
      const restarted = await attachApp(inspector);
      try {
        assert.deepEqual(await restarted.invoke("app:version", {}), {
          ok: true,
          value: next.version,
        });
        assert.deepEqual(await restarted.invoke("automatic_updates_supported", {}), {
          ok: true,
          value: true,
        });
        assert.ok(
          readFileSync(installed).equals(readFileSync(next.appimage)),
          "the file is the new release",
        );
        assert.equal(statSync(installed).mode & 0o777, 0o755);
        // The manifest names the running version now: once the restarted app's own check
        // has been answered and the page has drawn what it got, nothing is offered.
        const manifest = `GET /desktop-updates/${next.manifest.split("/").pop()}`;
        const afterDownload = () => server.answered.slice(server.answered.indexOf(downloadRequest));
        await waitFor(
          () => afterDownload().includes(manifest),
          60000,
          "the restarted app's update check",
        );
        // The answer is checked and handed to the page within a few frames; watch those.
        for (let frame = 0; frame < 10; frame += 1) {
          await nextFrames(restarted);
          assert.equal(await dialogText(restarted), null);
        }
        const downloads = server.requests.filter((r) => r.endsWith(".AppImage"));
        assert.deepEqual(downloads, [`GET /desktop-updates/${next.appimage.split("/").pop()}`]);
        await waitFor(() => visibleWindowsTitled("Ruvel POS").length === 1, 30000, "one window");
      } finally {
        restarted.detach();
      }
    } finally {
      app.detach();
      await stopProcess(child);
    }
  });
});
