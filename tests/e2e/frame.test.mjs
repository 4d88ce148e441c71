import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { reloadPage, startApp, sleep } from "./harness.mjs";
import { clientStore } from "./client-store.mjs";
import { openRegister } from "./checkout-support.mjs";
import {
  CashierScreen,
  SignInScreen,
  certificateDir,
  saveScreenshot,
  startBackend,
} from "./frame-support.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
const kasir = { username: "kasir", password: "kasir123" };

async function setTheme(app, theme) {
  await reloadPage(app.driver, "localStorage.setItem('ruvel-pos-theme', arguments[0])", theme);
}

const started = Date.now();
function step(what) {
  process.stderr.write(`[frame e2e +${((Date.now() - started) / 1000).toFixed(1)}s] ${what}\n`);
}

describe(
  "the client frame against the demo backend",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let backend;
    let app;
    let store;
    before(async () => {
      backend = await startBackend();
      store = await clientStore(() => app);
    });
    after(async () => {
      await app?.stop();
      await backend?.stop();
    });

    it("signs in with a remembered password, keeps the cart snapshot over sign-out, and restores the session after a restart", async () => {
      app = await startApp();
      const { driver } = app;
      const signIn = await new SignInScreen(driver).waitUntilShown();
      step("started");
      await saveScreenshot(driver, "signin-light");
      await setTheme(app, "dark");
      await signIn.waitUntilShown();
      await saveScreenshot(driver, "signin-dark");
      await setTheme(app, "light");
      await signIn.waitUntilShown();

      await openRegister(app, backend, kasir);
      await signIn.signIn({ host: backend.url, ...kasir, remember: true });
      step("themes done, signing in");
      const cashier = await new CashierScreen(driver).waitUntilShown();
      await cashier.waitForStatus("Online");

      step("signed in");
      await saveScreenshot(driver, "cashier-light");
      await setTheme(app, "dark");
      await cashier.waitUntilShown();
      await sleep(300);
      await saveScreenshot(driver, "cashier-dark");
      await setTheme(app, "light");
      await cashier.waitUntilShown();
      step("screenshots taken");

      // A cart left in the local store for this shop survives sign-out.
      const cart = [
        { cartId: "1-pcs", id: 1, displayName: "Kopi", qty: 2, unit: "pcs", salePrice: 12500 },
        { cartId: "2-pcs", id: 2, displayName: "Teh", qty: 1, unit: "pcs", salePrice: 8000 },
      ];
      await store.saveCartSnapshot(backend.url, cart, { id: 1, name: "Umum" });
      await cashier.signOut();
      step("signing out");
      await signIn.waitUntilShown();
      assert.equal(await signIn.filledValue("password"), kasir.password);
      assert.equal(await signIn.remembered(), true);
      assert.deepEqual(await app.invoke("secure_get", { account: "password" }), {
        ok: true,
        value: kasir.password,
      });
      assert.deepEqual(await app.invoke("secure_get", { account: "session" }), {
        ok: true,
        value: null,
      });
      assert.deepEqual(await store.loadCartSnapshot(backend.url), {
        cart,
        customer: { id: 1, name: "Umum" },
      });

      // Signing in again fills nothing in by hand and brings the cart back.
      await driver.findElement({ css: "form.signin-form button[type=submit]" }).click();
      await cashier.waitUntilShown();
      await cashier.waitForToast("2 item cart dan pelanggan dipulihkan dari penyimpanan lokal.");

      await app.stop();
      step("restarting");
      app = await startApp();
      const restored = await new CashierScreen(app.driver).waitUntilShown();
      assert.equal((await app.driver.findElements({ css: "form.signin-form" })).length, 0);
      await restored.waitForStatus("Online");
    });

    it("asks for the password when the session is revoked and keeps the screen", async () => {
      const cashier = await new CashierScreen(app.driver).waitUntilShown();
      const revoke = await app.invoke("api_request", {
        request: {
          url: `${backend.url}/__test/sessions/revoke`,
          method: "POST",
          headers: {},
          body: null,
        },
      });
      assert.equal(revoke.ok, true, revoke.error);
      await cashier.recheckConnection();
      await saveScreenshotWhenShown(app.driver);
      step("dialog shown");
      await cashier.reauthenticate(kasir.password);
      step("reauthenticated");
      await cashier.waitForToast("Sesi berhasil dipulihkan. Cart tetap tersimpan.");
      step("toast seen");
      await cashier.waitUntilShown();
      await cashier.recheckConnection();
      await cashier.waitForStatus("Online");
    });

    it("shows Offline once the backend is gone", async () => {
      const cashier = new CashierScreen(app.driver);
      await backend.stop();
      await cashier.recheckConnection();
      await cashier.waitForStatus("Offline");
    });
  },
);

async function saveScreenshotWhenShown(driver) {
  await driver.wait(async () => {
    return (await driver.findElements({ css: '[data-testid="reauth-dialog"]' })).length > 0;
  }, 20000);
  await saveScreenshot(driver, "reauth-dialog");
}
