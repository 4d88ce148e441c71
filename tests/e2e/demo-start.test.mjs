// `make run` on a fresh profile: the demo shop is in the sign-in form and the emulator is the
// printer, so the first sale prints without a visit to the settings. A profile's own choices win.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { reloadPage, startApp } from "./harness.mjs";
import { openRegister } from "./checkout-support.mjs";
import { EMULATOR_PRINTER } from "./emulator-support.mjs";
import {
  CashierScreen,
  SignInScreen,
  certificateDir,
  saveScreenshot,
  startBackend,
} from "./frame-support.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
const kasir = { username: "kasir", password: "kasir123" };

async function chosenPrinter(driver, cashier, listed) {
  await cashier.openSettings();
  const option = `select[name="receipt-printer"] option[value="${listed}"]`;
  await driver.wait(until.elementLocated(By.css(option)), 10000);
  const value = await driver.executeScript(
    "return document.querySelector('select[name=\"receipt-printer\"]').value;",
  );
  await cashier.closePanel();
  return value;
}

describe(
  "a fresh profile started the demo way",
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

    it("signs in to the pre-filled shop and prints to the emulator; stored choices are kept", async () => {
      app = await startApp({
        env: { RUVEL_DEMO_SHOP: backend.url, RUVEL_DEMO_PRINTER: EMULATOR_PRINTER },
      });
      const { driver } = app;
      const signIn = await new SignInScreen(driver).waitUntilShown();
      assert.equal(await signIn.value("host"), backend.url);

      // Only the user and password are typed.
      await openRegister(app, backend, kasir);
      await signIn.replace("username", kasir.username);
      await signIn.replace("password", kasir.password);
      await driver.findElement(By.css("form.signin-form button[type=submit]")).click();
      const cashier = await new CashierScreen(driver).waitUntilShown(60000).catch(async (error) => {
        await saveScreenshot(driver, "demo-start-sign-in");
        throw error;
      });
      assert.equal(await chosenPrinter(driver, cashier, EMULATOR_PRINTER), EMULATOR_PRINTER);

      // The same demo values never replace what the profile holds.
      await reloadPage(
        driver,
        "localStorage.setItem('ruvel-printer', 'dapur'); localStorage.setItem('ruvel-login-host', 'https://toko.example');",
      );
      await cashier.waitUntilShown(60000);
      assert.equal(await chosenPrinter(driver, cashier, "dapur"), "dapur");
      await cashier.signOut();
      await signIn.waitUntilShown();
      assert.equal(await signIn.value("host"), "https://toko.example");
    });
  },
);
