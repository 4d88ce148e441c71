// The cashier frame's shared pieces in the real window: the dialog stack and
// the key table, re-authentication that keeps what was typed, a shop change,
// and an update failure with the host's own reason.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, Key, until } from "selenium-webdriver";
import { openRegister } from "./checkout-support.mjs";
import { freshSignIn } from "./fresh-sign-in.mjs";
import { sleep, startApp } from "./harness.mjs";
import {
  CashierScreen,
  SignInScreen,
  certificateDir,
  saveScreenshot,
  startBackend,
} from "./frame-support.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
const kasir = { username: "kasir", password: "kasir123" };
const css = (selector) => By.css(selector);

/** A test control of one shop's backend, sent through the app's own proxy command. */
async function control(app, backend, path, body) {
  const reply = await app.invoke("api_request", {
    request: {
      url: `${backend.url}${path}`,
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: body === undefined ? null : JSON.stringify(body),
    },
  });
  assert.equal(reply.ok, true, reply.error);
  assert.equal(reply.value.status, 200, reply.value.body);
}

async function fieldValue(driver, name) {
  return driver.executeScript(
    `return document.querySelector('input[name="${name}"]')?.value ?? null;`,
  );
}

async function dialogCount(driver, testId) {
  return (await driver.findElements(css(`[data-testid="${testId}"]`))).length;
}

describe(
  "the cashier frame's dialogs, keys and session changes",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let shop;
    let otherShop;
    let app;
    let scratch;
    before(async () => {
      [shop, otherShop] = await Promise.all([startBackend(), startBackend()]);
      // An AppImage path makes the app use its own updater, whose failure reason
      // (this build carries no update key) comes from the host.
      scratch = mkdtempSync(join(tmpdir(), "ruvel-frame-appimage-"));
      writeFileSync(join(scratch, "Ruvel.AppImage"), "");
      app = await startApp({ env: { APPIMAGE: join(scratch, "Ruvel.AppImage") } });
      // An earlier test file may have left a session stored.
      await freshSignIn(app, shop);
    });
    after(async () => {
      await app?.stop();
      await shop?.stop();
      await otherShop?.stop();
      if (scratch) rmSync(scratch, { recursive: true, force: true });
    });

    it("Enter on a focused Batal (Esc) cancels the sign-out; Escape closes it too", async () => {
      const { driver } = app;
      const cashier = new CashierScreen(driver);
      await cashier.button("Logout").click();
      await driver.wait(until.elementLocated(css('[data-testid="logout-dialog"]')), 5000);
      // The confirm button has the focus; Shift+Tab reaches "Batal (Esc)".
      await driver.actions().keyDown(Key.SHIFT).sendKeys(Key.TAB).keyUp(Key.SHIFT).perform();
      const focused = await driver.switchTo().activeElement();
      assert.equal(await focused.getText(), "Batal (Esc)");
      await driver.actions().sendKeys(Key.ENTER).perform();
      await driver.wait(async () => (await dialogCount(driver, "logout-dialog")) === 0, 5000);
      assert.equal(await dialogCount(driver, "cashier-screen"), 1);
      const stored = await app.invoke("secure_get", { account: "session" });
      assert.notEqual(stored.value, null, "the session must still be stored");
      // Focus is back where the next scan is read.
      const back = await driver.switchTo().activeElement();
      assert.equal(await back.getAttribute("name"), "product-search");

      await cashier.button("Logout").click();
      await driver.wait(until.elementLocated(css('[data-testid="logout-dialog"]')), 5000);
      await driver.actions().sendKeys(Key.ESCAPE).perform();
      await driver.wait(async () => (await dialogCount(driver, "logout-dialog")) === 0, 5000);
    });

    it("shows the host's reason when an update check fails", async () => {
      const { driver } = app;
      const cashier = new CashierScreen(driver);
      await cashier.openSettings();
      await driver.findElement(css('[data-testid="settings-panel"] button.secondary:last-child'));
      await driver.executeScript(
        `[...document.querySelectorAll('[data-testid="settings-panel"] button')]
           .find((button) => button.textContent.includes('Cek pembaruan')).click();`,
      );
      await cashier.waitForToast("Gagal memeriksa update: ");
      const text = await cashier.toastText();
      const reason = text.slice(text.indexOf("Gagal memeriksa update: ") + 24).trim();
      assert.ok(reason.length > 0, `no reason after the lead-in: ${JSON.stringify(text)}`);
      assert.doesNotMatch(text, /Gagal memeriksa update\.$/);
      await driver.actions().sendKeys(Key.ESCAPE).perform();
      await driver.wait(async () => (await dialogCount(driver, "settings-panel")) === 0, 5000);
    });

    it("keeps the totals and Payment in the window while a panel longer than it is open", async () => {
      const { driver } = app;
      const cashier = new CashierScreen(driver);
      await cashier.openSettings();
      const layout = await driver.executeScript(`
        const body = document.querySelector('[data-testid="settings-panel"] .side-panel-body');
        const pay = [...document.querySelectorAll('button')].find((button) =>
          button.textContent.includes('Payment'));
        return {
          window: window.innerHeight,
          content: body.scrollHeight + body.getBoundingClientRect().top,
          panel: body.getBoundingClientRect().bottom,
          pay: pay.getBoundingClientRect().bottom,
        };`);
      // The settings are longer than the window: they scroll, the cashier column stays whole.
      assert.ok(
        layout.content > layout.window,
        `settings fit the window: ${JSON.stringify(layout)}`,
      );
      assert.ok(layout.panel <= layout.window, `panel past the window: ${JSON.stringify(layout)}`);
      assert.ok(layout.pay <= layout.window, `Payment out of sight: ${JSON.stringify(layout)}`);
      await driver.actions().sendKeys(Key.ESCAPE).perform();
      await driver.wait(async () => (await dialogCount(driver, "settings-panel")) === 0, 5000);
    });

    it("keeps a password typed into re-authentication while the health poll runs on", async () => {
      const { driver } = app;
      const cashier = new CashierScreen(driver);
      await control(app, shop, "/__test/sessions/revoke");
      await cashier.recheckConnection();
      const dialog = await driver.wait(
        until.elementLocated(css('[data-testid="reauth-dialog"]')),
        20000,
      );
      const password = await dialog.findElement(css('input[name="reauth-password"]'));
      await password.sendKeys("kasir12");
      // Longer than one 30 s poll; the network coming back checks at once as well.
      await cashier.recheckConnection();
      await sleep(36000);
      await cashier.recheckConnection();
      await sleep(500);
      assert.equal(await fieldValue(driver, "reauth-password"), "kasir12");
      assert.equal(await dialogCount(driver, "reauth-dialog"), 1);
      await saveScreenshot(driver, "reauth-kept-password");

      await password.sendKeys("3", Key.ENTER);
      await driver.wait(async () => (await dialogCount(driver, "reauth-dialog")) === 0, 20000);
      await cashier.waitForToast("Sesi berhasil dipulihkan. Cart tetap tersimpan.");
    });

    it("drops the previous shop's customer when signing in to another shop", async () => {
      const { driver } = app;
      const cashier = new CashierScreen(driver);
      // The first shop's default customer is chosen.
      await driver.wait(
        async () => ((await fieldValue(driver, "customer-search")) ?? "") !== "",
        20000,
      );
      const firstCustomer = await fieldValue(driver, "customer-search");

      await cashier.button("Logout").click();
      await driver.wait(until.elementLocated(css('[data-testid="logout-dialog"]')), 5000);
      await driver.actions().sendKeys(Key.ENTER).perform();
      const signIn = await new SignInScreen(driver).waitUntilShown();

      // The other shop gives no configuration, so nothing else chooses a customer.
      await control(app, otherShop, "/__test/faults", {
        path: "/go-api/pos/config",
        mode: "fail",
        status: 500,
        count: 20,
        body: { success: false, message: "Konfigurasi toko sedang dikunci." },
      });
      await openRegister(app, otherShop, kasir);
      await signIn.signIn({ host: otherShop.url, ...kasir, remember: false });
      await cashier.waitUntilShown();
      await cashier.waitForToast("Konfigurasi toko sedang dikunci.");
      assert.equal(
        await fieldValue(driver, "customer-search"),
        "",
        `the customer ${JSON.stringify(firstCustomer)} of the previous shop is still chosen`,
      );
    });
  },
);
