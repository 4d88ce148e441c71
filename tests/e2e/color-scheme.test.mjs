// The "system" theme follows the desktop's colour scheme live, read from the desktop
// portal's Settings on the session bus (a stand-in portal here).
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { resolve } from "node:path";
import { createInterface } from "node:readline";
import { reloadPage, repoRoot, sleep, startApp } from "./harness.mjs";

const portalBinary = resolve(
  repoRoot,
  process.env.BUILD_DIR ?? "build",
  "test-support",
  "ruvel-test-settings-portal",
);

async function startPortal() {
  const child = spawn(portalBinary, [], { stdio: ["pipe", "pipe", "inherit"] });
  const lines = createInterface({ input: child.stdout });
  const next = () =>
    new Promise((done, fail) => {
      const timer = setTimeout(() => fail(new Error("the portal stand-in did not answer")), 10000);
      lines.once("line", (line) => {
        clearTimeout(timer);
        done(line);
      });
    });
  assert.equal(await next(), "ready");
  return {
    async set(scheme) {
      child.stdin.write(`${scheme}\n`);
      assert.equal(await next(), `changed ${scheme}`);
    },
    stop() {
      child.kill();
    },
  };
}

async function appearance(driver) {
  return driver.executeScript(`return {
    prefersDark: matchMedia('(prefers-color-scheme: dark)').matches,
    theme: document.documentElement.dataset.theme,
  }`);
}

async function waitForAppearance(driver, expected) {
  const started = Date.now();
  let seen;
  while (Date.now() - started < 10000) {
    seen = await appearance(driver);
    if (seen.prefersDark === expected.prefersDark && seen.theme === expected.theme) return;
    await sleep(100);
  }
  assert.deepEqual(seen, expected);
}

describe("desktop colour scheme", () => {
  it("is read at start and followed live while the theme is 'system'", async () => {
    const portal = await startPortal();
    let app;
    try {
      await portal.set("dark");
      app = await startApp();
      const { driver } = app;
      await waitForAppearance(driver, { prefersDark: true, theme: "dark" });
      await portal.set("light");
      await waitForAppearance(driver, { prefersDark: false, theme: "light" });
      await portal.set("dark");
      await waitForAppearance(driver, { prefersDark: true, theme: "dark" });
      await portal.set("none");
      await waitForAppearance(driver, { prefersDark: false, theme: "light" });

      // A chosen theme stays put whatever the desktop says.
      await reloadPage(driver, "localStorage.setItem('ruvel-pos-theme', 'light')");
      await portal.set("dark");
      await waitForAppearance(driver, { prefersDark: true, theme: "light" });
      await driver.executeScript("localStorage.removeItem('ruvel-pos-theme');");
    } finally {
      await app?.stop();
      portal.stop();
    }
  });
});
