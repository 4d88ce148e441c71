// The window follows the side panels in the real window: compact 520 logical pixels, at
// least 1040 with a panel, back to exactly 520 when the last panel closes, with the minimum
// size to match, at scale 1 and 2. The test session runs Xvfb without a window manager, so
// GTK alone applies each size (and its minimum) when the X server confirms it.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { startApp, waitFor } from "./harness.mjs";
import { certificateDir, startBackend } from "./frame-support.mjs";
import { freshSignIn } from "./fresh-sign-in.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
const SETTINGS = 'button[title="Pengaturan POS · F12"]';
const PANEL = '[data-testid="settings-panel"]';

async function logicalSize(app) {
  const size = await app.invoke("window:inner_size", {});
  const scale = await app.invoke("window:scale_factor", {});
  assert.equal(size.ok, true, size.error);
  return {
    width: Math.round(size.value.width / scale.value),
    height: Math.round(size.value.height / scale.value),
    scale: scale.value,
  };
}

async function waitForWidth(app, width) {
  let last;
  await waitFor(
    async () => {
      last = await logicalSize(app);
      return last.width === width;
    },
    10000,
    `a window ${width} logical pixels wide`,
  ).catch((error) => {
    throw new Error(`${error.message}; it stayed ${JSON.stringify(last)}`);
  });
  return last;
}

// Real WebDriver clicks: the same input path a cashier's pointer takes.
async function click(app, selector) {
  await app.driver.findElement(By.css(selector)).click();
}

async function toggleSettings(app, open) {
  if (open) {
    await click(app, SETTINGS);
    await app.driver.wait(until.elementLocated(By.css(PANEL)), 10000);
  } else {
    await click(app, `${PANEL} button[title="Tutup"]`);
    await app.driver.wait(async () => (await app.driver.findElements(By.css(PANEL))).length === 0);
  }
}

async function signedIn(app, backend) {
  const cashier = await freshSignIn(app, backend);
  await cashier.waitForStatus("Online");
}

/** Asks for a size the way a cashier's drag would, and waits until GTK has applied it. */
async function dragTo(app, width, height) {
  const scale = (await logicalSize(app)).scale;
  await app.invoke("window:set_size", { width, height });
  // The minimum size is enforced by GTK itself, so the result may be wider than asked.
  await app.driver.sleep(300);
  return { ...(await logicalSize(app)), scale };
}

describe(
  "window size follows the side panels",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let backend;
    let app;
    before(async () => {
      backend = await startBackend();
    });
    after(async () => {
      await app?.stop();
      await backend?.stop();
    });

    for (const scale of [1, 2]) {
      it(`goes 520 → 1040 → exactly 520 at scale ${scale}`, async () => {
        await app?.stop();
        app = await startApp({ env: { GDK_SCALE: String(scale) } });
        await signedIn(app, backend);
        assert.equal((await logicalSize(app)).scale, scale);

        // The first panel opens in the start window; closing it gives the compact width.
        await toggleSettings(app, true);
        await toggleSettings(app, false);
        const compact = await waitForWidth(app, 520);
        assert.ok(compact.height >= 640, JSON.stringify(compact));
        // Narrower than compact is refused by the minimum size.
        assert.equal((await dragTo(app, 400, 700)).width, 520);

        await toggleSettings(app, true);
        const wide = await waitForWidth(app, 1040);
        assert.equal(wide.height, 700);
        // With a panel open the minimum is 1040.
        assert.equal((await dragTo(app, 700, 700)).width, 1040);

        // Whatever width the cashier dragged to meanwhile, closing gives exactly 520.
        assert.equal((await dragTo(app, 1333, 720)).width, 1333);
        await toggleSettings(app, false);
        assert.equal((await waitForWidth(app, 520)).height, 720);
        // The minimum height holds in both layouts.
        assert.equal((await dragTo(app, 520, 500)).height, 640);
        await toggleSettings(app, true);
        assert.deepEqual(await waitForWidth(app, 1040), { width: 1040, height: 640, scale });
        await toggleSettings(app, false);
        await waitForWidth(app, 520);
        for (const toast of await app.driver.findElements(By.css('[data-testid="toast"]'))) {
          assert.doesNotMatch(await toast.getText(), /jendela/);
        }
      });
    }
  },
);
