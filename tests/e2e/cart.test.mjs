// The cart in the real window against the demo backend: wedge scans that need
// no Enter, merging, a carton barcode, stock trouble, the confirmations, the
// line editor, and the cart coming back after a restart.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { startApp } from "./harness.mjs";
import { CashierScreen, certificateDir, saveScreenshot, startBackend } from "./frame-support.mjs";
import { CartPage, control, demoBarcode } from "./cart-support.mjs";
import { startSignedIn } from "./fresh-sign-in.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
// The first product of the demo shop: pieces, packs of 5 and cartons of 40.
const PRODUCT = 1;
const pieces = demoBarcode("8991", PRODUCT);
const carton = demoBarcode("8993", PRODUCT);

describe(
  "the cart, product search and line editor",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let shop;
    let app;
    let cart;
    before(async () => {
      shop = await startBackend();
      app = await startSignedIn(shop, "cart-sign-in");
      cart = new CartPage(app.driver);
      await control(app, shop, "/__test/stock", {
        product_id: PRODUCT,
        warehouse_id: 1,
        quantity: 3,
      });
    });
    after(async () => {
      await app?.stop();
      await shop?.stop();
    });

    it("adds a wedge scan without Enter, merges the same code and adds a carton line", async () => {
      await cart.scan(pieces);
      let rows = await cart.waitForRows((found) => found.length === 1, "one line");
      assert.equal(rows[0].qty, "1");
      assert.equal(await cart.searchText(), "");
      assert.equal(await cart.focusedName(), "product-search");

      await cart.scan(pieces);
      await cart.waitForRows(
        (found) => found.length === 1 && found[0].qty === "2",
        "one line of 2",
      );

      // Real key presses as well: a carton code has no prefix the shop could match alone.
      await cart.scanWithKeys(carton);
      rows = await cart.waitForRows((found) => found.length === 2, "a carton line");
      assert.match(rows[0].detail, /\/ [^×]*dus[^×]* × 1 = /i);
      // 40 pieces in a carton against 3 in stock.
      assert.match(rows[0].classes, /cart-danger/);
      assert.deepEqual(rows[0].flags, ["Stok tidak cukup"]);
      assert.equal(rows[1].qty, "2");
      await saveScreenshot(app.driver, "cart-lines");
    });

    it("turns a line exceed past the stock and clears it when the quantity comes down", async () => {
      // The pieces line is second; 4 pieces against 3.
      await cart.clickInRow(1, "Tambah jumlah");
      await cart.clickInRow(1, "Tambah jumlah");
      let rows = await cart.waitForRows((found) => found[1]?.qty === "4", "4 pieces");
      assert.match(rows[1].classes, /cart-danger/);
      assert.deepEqual(rows[1].flags, ["Stok tidak cukup"]);
      await cart.clickInRow(1, "Kurangi jumlah");
      rows = await cart.waitForRows((found) => found[1]?.qty === "3", "3 pieces");
      assert.doesNotMatch(rows[1].classes, /cart-danger/);
      assert.ok(!rows[1].flags.includes("Stok tidak cukup"));
    });

    it("answers the remove and clear confirmations with Escape and Enter", async () => {
      await cart.focusSearch();
      // Delete in the empty scan field asks about the active (top) line.
      await cart.press(Key.DELETE);
      await cart.waitForDialog("remove-line-dialog");
      await cart.press(Key.ESCAPE);
      await cart.waitForDialog("remove-line-dialog", false);
      assert.equal((await cart.rows()).length, 2);

      await cart.press(Key.DELETE);
      await cart.waitForDialog("remove-line-dialog");
      await cart.press(Key.ENTER);
      await cart.waitForDialog("remove-line-dialog", false);
      const rows = await cart.waitForRows((found) => found.length === 1, "the carton gone");
      assert.equal(rows[0].qty, "3");
      assert.equal(await cart.focusedName(), "product-search");

      await cart.pressCtrl(Key.DELETE);
      await cart.waitForDialog("clear-cart-dialog");
      await cart.press(Key.ESCAPE);
      await cart.waitForDialog("clear-cart-dialog", false);
      assert.equal((await cart.rows()).length, 1);

      await cart.pressCtrl(Key.DELETE);
      await cart.waitForDialog("clear-cart-dialog");
      await cart.press(Key.ENTER);
      await cart.waitForRows((found) => found.length === 0, "an empty cart");
      assert.equal(await cart.focusedName(), "product-search");
    });

    it("switches unit in the line editor and refuses a price four times the unit's", async () => {
      await cart.scan(pieces);
      await cart.waitForRows((found) => found.length === 1, "one line");
      await cart.focusSearch();
      // Enter in the empty scan field opens the active line.
      await cart.press(Key.ENTER);
      await cart.waitForDialog("line-editor").catch(async (error) => {
        await saveScreenshot(app.driver, "cart-editor-not-open");
        throw error;
      });
      const piecePrice = await cart.editorValue("editor-price");
      await cart.press(Key.ARROW_DOWN);
      await app.driver
        .wait(async () => (await cart.editorValue("editor-price")) !== piecePrice, 5000)
        .catch(async (error) => {
          await saveScreenshot(app.driver, "cart-editor-unit");
          throw error;
        });
      const packPrice = Number((await cart.editorValue("editor-price")).replace(/\D/g, ""));
      assert.ok(packPrice > 0);

      await cart.typeOverInEditor("editor-price", String(packPrice * 4));
      await app.driver.wait(
        async () =>
          (await cart.editor().getText()).includes(
            "Harga jual terlihat kelebihan digit. Periksa kembali sebelum masuk cart.",
          ),
        5000,
      );
      await saveScreenshot(app.driver, "cart-line-editor");
      assert.ok(await cart.dialogOpen("line-editor"));

      await cart.typeOverInEditor("editor-price", String(packPrice * 4 - 1));
      await cart.waitForDialog("line-editor", false);
      const rows = await cart.waitForRows((found) => found.length === 1, "the edited line");
      // The saved price and the pack unit reached the line.
      const saved = String(packPrice * 4 - 1).replace(/\B(?=(\d{3})+(?!\d))/g, ".");
      assert.ok(rows[0].detail.startsWith(`1# ${saved} / `), rows[0].detail);
      assert.doesNotMatch(rows[0].detail, /\/ pcs ×/i);
    });

    it("restores the cart after a restart with its message", async () => {
      await cart.scan(carton);
      await cart.waitForRows((found) => found.length === 2, "two lines");
      // Past the 250 ms snapshot delay.
      await new Promise((done) => setTimeout(done, 1000));
      await app.stop();
      app = await startApp();
      const cashier = await new CashierScreen(app.driver).waitUntilShown(60000);
      await cashier.waitForToast("2 item cart dan pelanggan dipulihkan dari penyimpanan lokal.");
      cart = new CartPage(app.driver);
      await cart.waitForRows((found) => found.length === 2, "the restored lines");
    });
  },
);
