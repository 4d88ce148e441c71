// Releases and a loopback HTTPS update server for the self-update end-to-end test. The
// two app builds, the key and the port come from build/update-e2e/settings.json.
import { execFileSync } from "node:child_process";
import { createServer } from "node:https";
import { createConnection } from "node:net";
import { readFileSync, existsSync, statSync, createReadStream } from "node:fs";
import { join, resolve, basename } from "node:path";
import { repoRoot, sleep } from "./harness.mjs";

const buildDir = resolve(repoRoot, process.env.BUILD_DIR ?? "build");
export const settingsPath = join(buildDir, "update-e2e", "settings.json");

export function loadUpdateSettings() {
  if (!existsSync(settingsPath)) throw new Error(`missing ${settingsPath}: run make build`);
  return JSON.parse(readFileSync(settingsPath, "utf8"));
}

// Runs the release command for one of the two builds; returns its files.
export function makeRelease(settings, which, outDir) {
  const version = which === "next" ? settings.nextVersion : settings.currentVersion;
  const binary = which === "next" ? settings.nextBinary : settings.currentBinary;
  const baseUrl = new URL(".", settings.endpoint).href.replace(/\/$/, "");
  execFileSync(
    join(repoRoot, "tools/release/make-release.sh"),
    [
      "--version",
      version,
      "--key",
      settings.secretKey,
      "--binary",
      binary,
      "--out",
      outDir,
      "--base-url",
      baseUrl,
      "--notes",
      `Ruvel POS ${version}: uji pembaruan`,
    ],
    {
      // Fast compression: the AppImage carries the whole web engine.
      env: {
        ...process.env,
        RUVEL_APPIMAGE_RUNTIME: settings.appimageRuntime,
        RUVEL_APPIMAGE_ZSTD_LEVEL: "3",
      },
      stdio: "pipe",
    },
  );
  return {
    version,
    appimage: join(outDir, `ruvel-pos-desktop_${version}_x86_64.AppImage`),
    deb: join(outDir, `ruvel-pos-desktop_${version}_amd64.deb`),
    manifest: join(outDir, "latest.json"),
  };
}

// Serves one release's latest.json and files under /desktop-updates/ on the settings' port.
// Files go out in small paced chunks so the download is long enough to watch.
export async function startUpdateServer(settings, release) {
  const caDir = process.env.RUVEL_TEST_CA_DIR ?? join(buildDir, "test-ca");
  // Makes sure this CA is the trusted one (a no-op when it already is).
  execFileSync(join(repoRoot, "tools", "test-ca.sh"), [caDir], { stdio: "ignore" });
  const requests = [];
  // Requests whose answer has been sent in full, in that order.
  const answered = [];
  const files = new Map(
    [release.manifest, release.appimage, release.deb].map((f) => [
      `/desktop-updates/${basename(f)}`,
      f,
    ]),
  );
  const server = createServer(
    { key: readFileSync(join(caDir, "server.key")), cert: readFileSync(join(caDir, "server.crt")) },
    async (req, res) => {
      requests.push(`${req.method} ${req.url}`);
      res.once("finish", () => answered.push(`${req.method} ${req.url}`));
      const file = files.get(req.url);
      if (req.method !== "GET" || !file) {
        res.writeHead(404).end();
        return;
      }
      const size = statSync(file).size;
      res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": size });
      // About 50 paced chunks whatever the size: long enough to watch, short enough to finish.
      const chunkSize = Math.max(64 * 1024, Math.ceil(size / 50));
      const stream = createReadStream(file, { highWaterMark: chunkSize });
      for await (const chunk of stream) {
        if (!res.write(chunk)) await new Promise((r) => res.once("drain", r));
        if (file !== release.manifest) await sleep(40);
      }
      res.end();
    },
  );
  await new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(settings.port, "127.0.0.1", done);
  });
  return {
    requests,
    answered,
    close: () =>
      new Promise((r) => {
        server.close(r);
        server.closeAllConnections();
      }),
  };
}

export async function waitForListening(port, timeoutMs) {
  const started = Date.now();
  while (Date.now() - started < timeoutMs) {
    const open = await new Promise((done) => {
      const socket = createConnection({ port, host: "127.0.0.1" }, () => {
        socket.destroy();
        done(true);
      });
      socket.on("error", () => done(false));
    });
    if (open) return;
    await sleep(100);
  }
  throw new Error(`nothing listens on port ${port}`);
}
