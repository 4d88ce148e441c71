// Where the keyboard is after a dialog or a side panel closes, in the real
// window against the demo shop: scans with and without an Enter suffix land in
// the cart, and every stacked pair of layers gives the focus back to the layer
// below, so that its own keys work at once, however the top layer closed.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import { certificateDir, saveScreenshot } from "./frame-support.mjs";
import { CartPage, demoBarcode } from "./cart-support.mjs";
import { LaterPaymentDialog, localDate, startHistorySession } from "./history-support.mjs";
import { RegisterPanel } from "./register-support.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
const css = (selector) => By.css(selector);

describe(
  "the focus after dialogs and panels close",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let session;
    let app;
    let panel;
    let cashier;
    let api;
    let cart;
    let later;
    let register;

    before(async () => {
      session = await startHistorySession("keyboard-focus-sign-in", "e2e-focus");
      ({ app, panel, cashier, api } = session);
      cart = new CartPage(app.driver);
      later = new LaterPaymentDialog(app.driver);
      register = new RegisterPanel(app.driver);
    });
    after(async () => {
      await session?.stop();
    });

    const press = (...keys) =>
      app.driver
        .actions()
        .sendKeys(...keys)
        .perform();
    const chord = (modifier, key) =>
      app.driver.actions().keyDown(modifier).sendKeys(key).keyUp(modifier).perform();

    /** Where the focus is: the field's name, else the nearest test id, else the tag. */
    const focusName = () =>
      app.driver.executeScript(`
        const element = document.activeElement;
        if (!element || element === document.body) return "body";
        return element.getAttribute("name") ??
          element.closest("[data-testid]")?.dataset.testid ?? element.tagName;`);

    async function assertFocus(expected, what) {
      // The focus moves right after the layer is gone.
      let last = "";
      await app.driver
        .wait(async () => (last = await focusName()) === expected, 3000)
        .catch(() => {
          throw new Error(`${what}: focus on "${last}", not "${expected}"`);
        });
    }

    const dialogShown = (testId, open = true) => panel.waitForDialog(testId, open);

    async function clickIn(testId, text) {
      await app.driver
        .findElement(By.xpath(`//*[@data-testid="${testId}"]//button[normalize-space()="${text}"]`))
        .click();
    }

    /** A button of the cashier column by its title; a notice in the corner may lie over it. */
    async function clickTitled(title) {
      const button = await app.driver.findElement(css(`button[title="${title}"]`));
      await app.driver.executeScript("arguments[0].click();", button);
    }

    /** The top dialog's header close button (its title names it). */
    async function clickHeaderClose(testId) {
      await app.driver.findElement(css(`[data-testid="${testId}"] .modal-header button`)).click();
    }

    const qtyOf = async (name) =>
      (await cart.rows()).find((row) => row.name.includes(name))?.qty ?? "0";

    it("F4 then Escape gives the scan field back, and a wedge scan lands in the cart", async () => {
      await cart.focusSearch();
      await press(Key.F4);
      await panel.waitOpen();
      await press(Key.ESCAPE);
      await panel.waitOpen(false);
      await assertFocus("product-search", "after the sales list closed");
      await cart.scanWithKeys(demoBarcode("8991", 3), { focus: false });
      let rows = await cart.waitForRows((found) => found.length === 1, "the scanned line");
      const name = rows[0].name;

      // A scan typed while nothing has the focus still finds the scan field.
      await app.driver.executeScript("document.activeElement?.blur();");
      assert.equal(await focusName(), "body");
      await cart.scanWithKeys(demoBarcode("8991", 3), { focus: false });
      rows = await cart.waitForRows((found) => found[0]?.qty === "2", "the same line twice");
      assert.equal(rows.length, 1);
      assert.equal(await qtyOf(name), "2");
    });

    it("two scans with an Enter suffix 30 ms apart add two pieces, and leave the field empty", async () => {
      const code = demoBarcode("8991", 4);
      await cart.scanCodes([`${code}\n`, `${code}\n`], 30);
      const rows = await cart.waitForRows(
        (found) => found.length === 2 && found[0].qty === "2",
        "a new line of 2",
      );
      assert.equal(rows[1].qty, "2");
      assert.equal(await cart.searchText(), "");
      await saveScreenshot(app.driver, "scan-enter-suffix");
    });

    it("a scan with an Enter suffix and one without, 30 ms apart, both land", async () => {
      const before = (await cart.rows()).length;
      await cart.scanCodes([`${demoBarcode("8991", 8)}\n`, demoBarcode("8991", 9)], 30);
      const rows = await cart.waitForRows((found) => found.length === before + 2, "two new lines");
      assert.deepEqual(
        rows.slice(0, 2).map((row) => row.qty),
        ["1", "1"],
      );
      assert.equal(await cart.searchText(), "");
    });

    it("the sale detail takes its keys again after a later payment closes, however it closed", async () => {
      const query = `draw=1&start=0&length=200&search=${encodeURIComponent("Toko Sumber Rejeki")}&start_date=${localDate(-14)}`;
      const open = (await api(`/go-api/sales?${query}`)).data.find(
        (row) => Number(row.grand_total) > Number(row.paid),
      );
      assert.ok(open, "an open sale of Toko Sumber Rejeki");
      await cart.focusSearch();
      await press(Key.F4);
      await panel.waitOpen();
      await panel.setDate("sales-start-date", localDate(-14));
      await panel.search(open.reference_no);
      await panel.clickButton("Terapkan");
      await panel.waitForRows((ids) => ids[0] === String(open.id), "the open sale first");
      await panel.search(open.reference_no);
      await press(Key.ENTER);
      await panel.detailText();
      await assertFocus("sale-detail", "the opened detail");

      const ways = [
        ["Escape", () => press(Key.ESCAPE)],
        ["the close button", () => clickHeaderClose("later-payment")],
        ['"Batal (Esc)"', () => clickIn("later-payment", "Batal (Esc)")],
      ];
      for (const [way, close] of ways) {
        await chord(Key.CONTROL, "b");
        await later.waitReady();
        await close();
        await dialogShown("later-payment", false);
        await assertFocus("sale-detail", `later payment closed by ${way}`);
      }

      // A save closes it too; the detail comes back with the new payment.
      await chord(Key.CONTROL, "b");
      await later.waitReady();
      await later.typeAmount(1000);
      await press(Key.ENTER);
      await dialogShown("later-payment", false);
      await cashier.waitForToast("Pembayaran penjualan berhasil disimpan.");
      await panel.detailText();
      await assertFocus("sale-detail", "later payment saved");
      await chord(Key.CONTROL, "b");
      await dialogShown("later-payment");
      await press(Key.ESCAPE);
      await dialogShown("later-payment", false);

      // The detail's own Escape, then back in the sales list's search.
      await press(Key.ESCAPE);
      await dialogShown("sale-detail", false);
      await assertFocus("sales-search", "the detail closed over the list");
    });

    it("the proof picture closes back to the sale detail, however it closed", async () => {
      const list = await api(
        `/go-api/sales?draw=1&start=0&length=100&search=Budi%20Santoso&start_date=${localDate(0)}`,
      );
      const split = list.data.find((row) => /BCA/.test(row.payment_methods));
      assert.ok(split, "the seeded split sale");
      await panel.show();
      await panel.search("Budi Santoso");
      await panel.clickButton("Terapkan");
      await panel.waitForRows((ids) => ids.includes(String(split.id)), "the split sale");
      await panel.clickRow(split.id);
      await panel.detailText();
      const ways = [
        ["Escape", () => press(Key.ESCAPE)],
        ["its close button", () => clickHeaderClose("payment-proof")],
        ['"Tutup (Esc)"', () => clickIn("payment-proof", "Tutup (Esc)")],
      ];
      for (const [way, close] of ways) {
        await clickIn("sale-detail", "Lihat bukti pembayaran");
        await dialogShown("payment-proof");
        await app.driver.wait(
          async () =>
            (await app.driver.findElements(css('[data-testid="payment-proof"] img'))).length,
          15000,
        );
        await close();
        await dialogShown("payment-proof", false);
        await assertFocus("sale-detail", `proof closed by ${way}`);
        // Only the picture closed: the list behind the detail is still there.
        await panel.waitOpen();
      }
      await press(Key.ESCAPE);
      await dialogShown("sale-detail", false);
      await assertFocus("sales-search", "the detail closed over the list");
      await press(Key.F4);
      await panel.waitOpen(false);
      await assertFocus("product-search", "the sales list closed by F4");
    });

    it("a question over the open orders gives the list its arrow keys back", async () => {
      for (const id of [5, 6]) {
        const before = (await cart.rows()).length;
        await cart.scan(demoBarcode("8991", id));
        await cart.waitForRows((found) => found.length === before + 1, "a new line");
        await press(Key.F7);
        await dialogShown("hold-dialog");
        await press(Key.ENTER);
        await dialogShown("hold-dialog", false);
        await cart.waitForRows((found) => found.length === 0, "the held cart emptied");
      }
      await press(Key.F8);
      await dialogShown("open-orders");
      await app.driver.wait(
        async () =>
          (await app.driver.findElements(css('[data-testid="open-order-row"]'))).length >= 2,
        15000,
      );
      const highlighted = () =>
        app.driver.executeScript(
          "return [...document.querySelectorAll('[data-testid=\"open-order-row\"]')].findIndex((row) => row.classList.contains('active'));",
        );
      const trash = () => app.driver.findElements(css('[data-testid="open-order-row"] button'));
      const ways = [
        ["Escape", () => press(Key.ESCAPE)],
        ['"Batal (Esc)"', () => clickIn("delete-open-order-dialog", "Batal (Esc)")],
      ];
      for (const [way, close] of ways) {
        const before = await highlighted();
        await (await trash())[0].click();
        await dialogShown("delete-open-order-dialog");
        await close();
        await dialogShown("delete-open-order-dialog", false);
        await press(before === 0 ? Key.ARROW_DOWN : Key.ARROW_UP);
        await app.driver
          .wait(async () => (await highlighted()) === 1 - before, 3000)
          .catch(() => {
            throw new Error(`the list's arrows did nothing after the question closed by ${way}`);
          });
      }
      await press(Key.F8);
      await dialogShown("open-orders", false);
      await assertFocus("product-search", "the open orders closed by F8");
    });

    it("dialogs over the cashier screen give the scan field back, however they closed", async () => {
      await cart.scan(demoBarcode("8991", 7));
      await cart.waitForRows((found) => found.length === 1, "a line to work on");
      const pairs = [
        [
          "the remove-line question",
          "remove-line-dialog",
          () => press(Key.DELETE),
          [
            ["Escape", () => press(Key.ESCAPE)],
            ['"Batal (Esc)"', () => clickIn("remove-line-dialog", "Batal (Esc)")],
          ],
        ],
        [
          "the clear-cart question",
          "clear-cart-dialog",
          () => chord(Key.CONTROL, Key.DELETE),
          [
            ["Escape", () => press(Key.ESCAPE)],
            ['"Batal (Esc)"', () => clickIn("clear-cart-dialog", "Batal (Esc)")],
          ],
        ],
        [
          "the line editor",
          "line-editor",
          () => press(Key.F6),
          [
            ["Escape", () => press(Key.ESCAPE)],
            ["F6", () => press(Key.F6)],
            ["the close button", () => clickHeaderClose("line-editor")],
            ["a save", () => press(Key.ENTER)],
          ],
        ],
        [
          "the payment form",
          "payment-form",
          () => press(Key.F10),
          [
            ["Escape", () => press(Key.ESCAPE)],
            ["F10", () => press(Key.F10)],
            ["the close button", () => clickHeaderClose("payment-form")],
          ],
        ],
        [
          "the notes",
          "notes-dialog",
          () => clickTitled("Catatan"),
          [
            ["Escape", () => press(Key.ESCAPE)],
            ['"Batal"', () => clickIn("notes-dialog", "Batal")],
            ['"Simpan Catatan"', () => clickIn("notes-dialog", "Simpan Catatan")],
          ],
        ],
        [
          "the new-customer form",
          "customer-form",
          () => clickTitled("Tambah customer"),
          [
            ["Escape", () => press(Key.ESCAPE)],
            ["the close button", () => clickHeaderClose("customer-form")],
          ],
        ],
      ];
      for (const [what, testId, openIt, ways] of pairs) {
        for (const [way, close] of ways) {
          await cart.focusSearch();
          await openIt();
          await dialogShown(testId);
          await close();
          await dialogShown(testId, false);
          await assertFocus("product-search", `${what} closed by ${way}`);
        }
      }
      // The scan field reads the next scan.
      await cart.scanWithKeys(demoBarcode("8991", 7), { focus: false });
      await cart.waitForRows((found) => found[0]?.qty === "2", "the line scanned again");
    });

    it("a dialog over the register panel gives the focus back, and the panel its key", async () => {
      await cart.focusSearch();
      await press(Key.F11);
      await register.waitShown();
      await (await register.footerButton("Uang Kasir")).click();
      const dialog = await app.driver.wait(async () => {
        const found = await app.driver.findElements(css(".modal-layer"));
        return found[0] ?? null;
      }, 10000);
      assert.ok(dialog);
      await press(Key.ESCAPE);
      await app.driver.wait(
        async () => (await app.driver.findElements(css(".modal-layer"))).length === 0,
        10000,
      );
      // A click does not focus a button here, so the scan field that had the
      // focus gets it back; the panel's key works at once either way.
      await assertFocus("product-search", "the add-cash dialog closed");
      await press(Key.F11);
      await register.waitShown(false, 15000);
      await assertFocus("product-search", "the register panel closed by F11");
    });
  },
);
