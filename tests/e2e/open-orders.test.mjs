// Cart correction (F5) and the Open Order list from the keyboard, in the real
// window against the demo backend: F5 reports a line whose stock ran out and
// clears it once the stock is back (also from the customer search field); the
// list walks with the arrow keys (clamped), Enter loads the highlighted order,
// F8 and Escape close it; and the loaded order survives a restart and goes
// with the sale as delete_id.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import { CashierScreen, certificateDir, saveScreenshot, startBackend } from "./frame-support.mjs";
import { CartPage, demoBarcode, setStock } from "./cart-support.mjs";
import { startSignedIn } from "./fresh-sign-in.mjs";
import { startApp } from "./harness.mjs";
import { PaymentForm, saleRequests } from "./checkout-support.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
const PRODUCTS = [1, 2, 3];

describe(
  "cart correction and the Open Order list from the keyboard",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let shop;
    let app;
    let cart;
    let cashier;
    before(async () => {
      shop = await startBackend();
      app = await startSignedIn(shop, "open-orders-sign-in");
      cart = new CartPage(app.driver);
      cashier = new CashierScreen(app.driver);
      await setStock(app, shop, PRODUCTS);
    });
    after(async () => {
      await app?.stop();
      await shop?.stop();
    });

    async function toast(text) {
      await cashier.waitForToast(text, 15000).catch(async (error) => {
        await saveScreenshot(app.driver, "open-orders-toast");
        throw error;
      });
    }

    async function scanOne(product) {
      await cart.scan(demoBarcode("8991", product));
      return cart.waitForRows((found) => found.length === 1, `product ${product} in the cart`);
    }

    it("F5 reports a line out of stock and clears it once the stock is back", async () => {
      const [line] = await scanOne(PRODUCTS[0]);
      assert.deepEqual(line.flags, []);
      await setStock(app, shop, PRODUCTS[0], 0);
      await cart.focusSearch();
      await cart.press(Key.F5);
      await toast("Koreksi selesai: 1 bermasalah, 0 di bawah modal/HPP.");
      await cart.waitForRows((found) => found[0]?.flags.length > 0, "the line flagged");

      await setStock(app, shop, PRODUCTS[0]);
      // F5 works while typing in the customer search field too.
      await app.driver.executeScript(
        "document.querySelector('input[name=\"customer-search\"]').focus();",
      );
      await cart.press(Key.F5);
      await toast("Koreksi selesai. Stok dan HPP seluruh cart sudah terbaru.");
      await cart.waitForRows((found) => found[0]?.flags.length === 0, "the flag gone");

      await cart.focusSearch();
      await cart.pressCtrl(Key.DELETE);
      await cart.waitForDialog("clear-cart-dialog");
      await cart.press(Key.ENTER);
      await cart.waitForRows((found) => found.length === 0, "an empty cart");
    });

    const highlighted = () =>
      app.driver.executeScript(
        "return Number(document.querySelector('.open-order-row.active')?.dataset.index ?? -1);",
      );

    it("walks the list with the arrows, loads with Enter, and the loaded order is sold after a restart", async () => {
      for (const product of PRODUCTS) {
        await scanOne(product);
        await cart.focusSearch();
        await cart.press(Key.F7);
        await cart.waitForDialog("hold-dialog", true, 10000);
        await app.driver.wait(
          () =>
            app.driver.executeScript("return document.activeElement?.dataset.confirm === 'true';"),
          5000,
        );
        await cart.press(Key.ENTER);
        await cart.waitForRows((found) => found.length === 0, "the held cart gone", 15000);
      }

      await cart.focusSearch();
      await cart.press(Key.F8);
      await cart.waitForDialog("open-orders", true, 10000);
      // The demo shop may hold open orders of its own besides these three.
      const listed = async () => {
        const rows = await app.driver.findElements(By.css('[data-testid="open-order-row"]'));
        return Promise.all(rows.map((row) => row.getAttribute("data-id")));
      };
      const ids = await app.driver.wait(async () => {
        const found = await listed();
        return found.length >= PRODUCTS.length ? found : null;
      }, 10000);
      const last = ids.length - 1;
      assert.equal(await highlighted(), 0);
      // Down and Right move down, Up and Left move up, both clamped at the ends.
      const moves = [
        [Key.ARROW_DOWN, 1],
        [Key.ARROW_RIGHT, 2],
        [Key.ARROW_UP, 1],
        [Key.ARROW_LEFT, 0],
        [Key.ARROW_UP, 0],
        ...ids.map((_, index) => [Key.ARROW_DOWN, Math.min(index + 1, last)]),
        [Key.ARROW_LEFT, last - 1],
      ];
      for (const [key, expected] of moves) {
        await cart.press(key);
        await app.driver
          .wait(async () => (await highlighted()) === expected, 3000)
          .catch(() => {
            throw new Error(`after ${JSON.stringify(key)} the highlight is not ${expected}`);
          });
      }

      // F8 closes the list; Escape too.
      await cart.press(Key.F8);
      await cart.waitForDialog("open-orders", false);
      await cart.focusSearch();
      await cart.press(Key.F8);
      await cart.waitForDialog("open-orders", true, 10000);
      await app.driver.wait(async () => (await highlighted()) === 0, 10000);
      await cart.press(Key.ESCAPE);
      await cart.waitForDialog("open-orders", false);

      await cart.focusSearch();
      await cart.press(Key.F8);
      await cart.waitForDialog("open-orders", true, 10000);
      await app.driver.wait(async () => (await highlighted()) === 0, 10000);
      await cart.press(Key.ARROW_DOWN);
      await app.driver.wait(async () => (await highlighted()) === 1, 3000);
      await cart.press(Key.ENTER);
      const chosen = ids[1];
      await toast(`Open Order #${chosen} dimuat ke cart.`);
      await cart.waitForDialog("open-orders", false);
      const loaded = await cart.waitForRows((found) => found.length === 1, "the loaded line");

      // The link to the loaded order is kept with the cart across a restart.
      await app.driver.sleep(1000);
      await app.stop();
      app = await startApp();
      cart = new CartPage(app.driver);
      cashier = new CashierScreen(app.driver);
      await cashier.waitUntilShown(60000);
      const restored = await cart.waitForRows((found) => found.length === 1, "the restored line");
      assert.equal(restored[0].name, loaded[0].name);
      await app.driver.sleep(1000);
      const form = new PaymentForm(app.driver);
      await form.open();
      await form.waitReady();
      await form.chord(Key.CONTROL, Key.ENTER);
      await form.waitOpen(false, 20000);
      const sent = (await saleRequests(app, shop)).at(-1);
      assert.equal(sent.status, 200);
      assert.equal(sent.form.delete_id, chosen);

      // Sold: the order is gone from the list, the other two stay.
      await cart.focusSearch();
      await cart.press(Key.F8);
      await cart.waitForDialog("open-orders", true, 10000);
      const left = await app.driver.wait(async () => {
        const found = await listed();
        return found.length > 0 && !found.includes(chosen) ? found : null;
      }, 10000);
      for (const id of ids.filter((each) => each !== chosen)) assert.ok(left.includes(id), id);
      await cart.press(Key.ESCAPE);
    });
  },
);
