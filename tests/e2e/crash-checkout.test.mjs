// A crash in the middle of a sale: the app is killed (SIGKILL) after the sale
// reached the backend and was stored, before its answer came. After the
// restart the cart is back as it was, the payment form shows what was sent,
// and the cashier's retry carries the same key: the backend holds one sale.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { CashierScreen, certificateDir, saveScreenshot, startBackend } from "./frame-support.mjs";
import { CartPage, control, demoBarcode, setStock } from "./cart-support.mjs";
import { startSignedIn } from "./fresh-sign-in.mjs";
import { appBinary, processes, sleep, startApp, waitFor } from "./harness.mjs";
import { PaymentForm, backendCall, rupiahDigits, storedSales } from "./checkout-support.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
const PRODUCT = 1;
const pieces = demoBarcode("8991", PRODUCT);

/** Kills the app under `app` at once, as a power cut would, and lets its driver go. */
async function killApp(app) {
  const [target] = processes().filter(
    (each) => each.ppid === app.driverPid && each.cmdline[0] === appBinary,
  );
  assert.ok(target, "the app's process");
  process.kill(target.pid, "SIGKILL");
  await waitFor(() => !processes().some((each) => each.pid === target.pid), 10000, "the app gone");
  app.detach();
}

describe(
  "a checkout interrupted by a crash",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let shop;
    let app;
    before(async () => {
      shop = await startBackend();
      app = await startSignedIn(shop, "crash-checkout-sign-in");
      await setStock(app, shop, PRODUCT);
    });
    after(async () => {
      await app?.stop().catch(() => {});
      await shop?.stop();
    });

    const stock = async () =>
      (await backendCall(app, shop, "GET", `/__test/stock?product_id=${PRODUCT}&warehouse_id=1`))
        .body.quantity;
    const saleLog = async (since) =>
      (
        await backendCall(
          app,
          shop,
          "GET",
          `/__test/requests?path=/go-api/pos/sales&method=POST&since=${since}&limit=1000`,
        )
      ).body;

    it("stores one sale when the app died after sending it and the cashier retries after the restart", async () => {
      let cart = new CartPage(app.driver);
      let form = new PaymentForm(app.driver);
      const since = (await saleLog(0)).last_id;
      const storedBefore = (await backendCall(app, shop, "GET", "/__test/sales")).body.count;
      const stockBefore = await stock();

      await cart.scan(pieces);
      await cart.waitForRows((found) => found.length === 1, "one line");
      await cart.scan(pieces);
      const lines = await cart.waitForRows(
        (found) => found.length === 1 && found[0].qty === "2",
        "two pieces",
      );
      await form.open();
      // Paid with a 100K note: not the pre-filled total, so a form reset after
      // the restart would send another sale.
      await form.chord(Key.ALT, "9");
      await app.driver.wait(async () => rupiahDigits(await form.amount()) === 100000, 5000);

      // Stored at once; the answer would come only long after the crash.
      await control(app, shop, "/__test/faults", {
        path: "/go-api/pos/sales",
        method: "POST",
        mode: "slow_after",
        delay_ms: 20000,
      });
      await form.chord(Key.CONTROL, Key.ENTER);
      await waitFor(
        async () =>
          (await backendCall(app, shop, "GET", "/__test/sales")).body.count === storedBefore + 1,
        20000,
        "the sale stored",
      );
      await killApp(app);

      app = await startApp();
      cart = new CartPage(app.driver);
      form = new PaymentForm(app.driver);
      await new CashierScreen(app.driver).waitUntilShown(60000).catch(async (error) => {
        await saveScreenshot(app.driver, "crash-checkout-restart");
        throw error;
      });
      const restored = await cart.waitForRows(
        (found) => found.length === 1,
        "the restored line",
        20000,
      );
      assert.deepEqual(
        restored.map((line) => [line.name, line.detail, line.qty]),
        lines.map((line) => [line.name, line.detail, line.qty]),
      );
      // Give the shop's configuration time to settle before paying.
      await sleep(1000);
      await form.open();
      assert.equal(rupiahDigits(await form.amount()), 100000);
      await form.waitReady();
      await form.submit();
      await form.waitOpen(false, 30000).catch(async (error) => {
        await saveScreenshot(app.driver, "crash-checkout-retry");
        const toast = await new CashierScreen(app.driver).toastText(500).catch(() => "");
        throw new Error(`${error.message}; toast: ${toast}`);
      });
      await cart.waitForRows((found) => found.length === 0, "an empty cart");

      const requests = (await saleLog(since)).requests;
      assert.equal(requests.length, 2);
      const keys = new Set(requests.map((request) => request.headers["Idempotency-Key"]));
      assert.equal(keys.size, 1, JSON.stringify([...keys]));
      const [key] = keys;
      assert.equal(requests[1].status, 200);
      assert.equal((await storedSales(app, shop, key)).length, 1);
      const { body } = await backendCall(app, shop, "GET", "/__test/sales");
      assert.equal(body.count, storedBefore + 1);
      // Two pieces left the shelf once.
      assert.equal(stockBefore - (await stock()), 2);
    });
  },
);
