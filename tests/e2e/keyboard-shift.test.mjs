// A shift run from the keyboard alone in the real window (no clicks after
// sign-in): the register opened with Enter, three wedge scans, F2 for a
// customer, F6 to change a unit, F10 with Alt+1 and Alt+9 quick cash and
// Ctrl+Enter, the receipt at the ESC/POS emulator, F7 hold and F8 recall paid
// in part with a due date, F4 and Ctrl+B for the rest, F9 an expense, F11 and
// the register closed with Enter, its summary at the emulator. Then the
// layering of Escape, a held Enter, function keys under a dialog, F1 from the
// customer field, and Ctrl+= / Ctrl+- that change the quantity and never zoom.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import {
  CashierScreen,
  artifactsDir,
  certificateDir,
  saveScreenshot,
  startBackend,
} from "./frame-support.mjs";
import { CartPage, control, demoBarcode, setStock } from "./cart-support.mjs";
import { startSignedIn } from "./fresh-sign-in.mjs";
import {
  PaymentForm,
  backendCall,
  rupiahDigits,
  saleRequests,
  storedSales,
} from "./checkout-support.mjs";
import {
  EMULATOR_PRINTER,
  emulatorJobs,
  printedTexts,
  startEmulator,
  watchPrintedTexts,
} from "./emulator-support.mjs";
import { LaterPaymentDialog, SalesPanel, localDate, requestsTo } from "./history-support.mjs";
import { RegisterPanel } from "./register-support.mjs";
import { rasterOf } from "./receipt-image.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
const css = By.css;
// Indomie Goreng variants: pieces, packs of 5 and cartons of 40.
const pieces = (product) => demoBarcode("8991", product);

describe(
  "a shift from the keyboard",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let shop;
    let app;
    let driver;
    let cart;
    let form;
    let cashier;
    let register;
    let panel;
    let later;
    let emulator;
    let out;

    const present = async (selector) => (await driver.findElements(css(selector))).length > 0;
    const dialog = (testId) => `[data-testid="${testId}"]`;
    const keys = (...sequence) =>
      driver
        .actions()
        .sendKeys(...sequence)
        .perform();
    const chord = (modifier, key) =>
      driver.actions().keyDown(modifier).sendKeys(key).keyUp(modifier).perform();

    async function waitFor(check, what, timeout = 15000) {
      await driver.wait(check, timeout).catch(async (error) => {
        await saveScreenshot(driver, `keyboard-${what.replace(/\W+/g, "-")}`);
        const toast = await cashier.toastText(200).catch(() => "");
        throw new Error(`${what}: ${error.message}; toast: ${toast}`);
      });
    }
    const waitShown = (selector, shown = true, timeout) =>
      waitFor(async () => (await present(selector)) === shown, `${selector} ${shown}`, timeout);
    const focusedName = () => cart.focusedName();
    const sales = async () => (await saleRequests(app, shop)).filter((r) => r.form.suspend !== "1");
    const holds = async () => (await saleRequests(app, shop)).filter((r) => r.form.suspend === "1");
    const keyOf = (request) =>
      request.headers["idempotency-key"] ?? request.headers["Idempotency-Key"];
    const jobs = () => emulatorJobs(out).map((job) => job.bytes);

    /** The emulator's jobs after the first `before`, once one came and no second follows. */
    async function newJobs(before) {
      await waitFor(async () => jobs().length > before, "a job at the emulator", 30000);
      await driver.sleep(1000);
      return jobs().slice(before);
    }

    /** Enter held down: one press, then key repeats every 35 ms to whatever has the focus. */
    async function holdEnter(presses = 12) {
      await driver.executeAsyncScript(
        `
        const [presses, done] = arguments;
        let count = 0;
        const send = () => {
          document.activeElement.dispatchEvent(new KeyboardEvent('keydown', {
            key: 'Enter', repeat: count > 0, bubbles: true, cancelable: true,
          }));
          count += 1;
          if (count < presses) setTimeout(send, 35); else done();
        };
        send();`,
        presses,
      );
    }

    /** Pays the whole cart with quick cash (Alt+1 once, then Alt+9) and Ctrl+Enter. */
    async function payWithQuickCash() {
      const before = (await sales()).length;
      await keys(Key.F10);
      await form.waitOpen();
      await waitFor(async () => rupiahDigits(await form.amount()) > 0, "a pre-filled total");
      const total = rupiahDigits(await form.amount());
      // The first press replaces the pre-filled total, each further one adds.
      await chord(Key.ALT, "1");
      await waitFor(async () => rupiahDigits(await form.amount()) === 500, "500 from Alt+1");
      for (let paid = 500; paid < total; paid += 100000) await chord(Key.ALT, "9");
      await waitFor(async () => rupiahDigits(await form.amount()) >= total, "enough cash");
      assert.equal(rupiahDigits(await form.amount()) % 100000, 500);
      await chord(Key.CONTROL, Key.ENTER);
      await form.waitOpen(false);
      await cart.waitForRows((rows) => rows.length === 0, "an empty cart", 20000);
      const stored = await sales();
      assert.equal(stored.length, before + 1);
      assert.equal(stored.at(-1).status, 200);
      return stored.at(-1);
    }

    before(async () => {
      shop = await startBackend();
      out = mkdtempSync(join(tmpdir(), "ruvel-e2e-keyboard-"));
      emulator = await startEmulator(out);
      app = await startSignedIn(shop, "keyboard-sign-in", { register: false });
      driver = app.driver;
      // The receipt printer as the settings panel stores it.
      await driver.executeScript(
        "localStorage.setItem('ruvel-printer', arguments[0]);",
        EMULATOR_PRINTER,
      );
      await watchPrintedTexts(driver, ".receipt, .summary-receipt");
      cart = new CartPage(driver);
      form = new PaymentForm(driver);
      cashier = new CashierScreen(driver);
      register = new RegisterPanel(driver);
      panel = new SalesPanel(driver);
      later = new LaterPaymentDialog(driver);
      await setStock(app, shop, [1, 2, 3]);
    });
    after(async () => {
      await app?.stop();
      await shop?.stop();
      await emulator?.stop();
      if (out) rmSync(out, { recursive: true, force: true });
    });

    it("runs a shift without the mouse", async () => {
      // Buka Kasir: the opening cash field has the focus; Enter opens.
      await register.waitOpenDialog(true, 30000);
      await keys("150000", Key.ENTER);
      await register.waitOpenDialog(false, 30000);
      await waitFor(
        async () => (await focusedName()) === "product-search",
        "focus on the scan field",
      );

      // Three wedge scans; the newest line is on top and active.
      await keys(Key.F1);
      for (const [index, product] of [2, 3, 1].entries()) {
        await cart.scan(pieces(product));
        await cart
          .waitForRows((found) => found.length === index + 1, `line ${index + 1}`)
          .catch(async (error) => {
            await saveScreenshot(driver, "keyboard-scan");
            throw new Error(`${error.message}; field: ${await cart.searchText()}`);
          });
      }
      const rows = await cart.rows();

      // F2: another customer, chosen with the arrows and Enter.
      await keys(Key.F2);
      assert.equal(await focusedName(), "customer-search");
      await keys("warung");
      await waitShown('[data-testid="customer-results"] li');
      await keys(Key.ENTER);
      await waitShown('[data-testid="customer-results"] li', false);
      await waitFor(async () => (await focusedName()) === "product-search", "focus back after F2");

      // F6: the next unit of the active line, saved with Enter.
      const detail = rows[0].detail;
      await keys(Key.F6);
      await waitShown(dialog("line-editor"));
      await keys(Key.ARROW_DOWN, Key.ENTER);
      await waitShown(dialog("line-editor"), false);
      await cart.waitForRows((found) => found[0].detail !== detail, "another unit");
      assert.equal(await focusedName(), "product-search");

      // Paid in full: the receipt goes to the emulator as one raster job.
      let before = jobs().length;
      const sale = await payWithQuickCash();
      assert.equal(sale.form.payment_status, "paid");
      assert.equal(await focusedName(), "product-search");
      const [paidSale] = await storedSales(app, shop, keyOf(sale));
      let printed = await newJobs(before);
      assert.equal(printed.length, 1, "one receipt for one sale");
      assert.equal(rasterOf(printed[0]).width, 384);
      await waitFor(
        async () => /berhasil dikirim ke printer/.test(await cashier.toastNow()),
        "printed",
      );
      const receipt = (await printedTexts(driver)).at(-1) ?? "";
      assert.ok(receipt.includes(paidSale.reference_no), receipt);
      assert.match(receipt, /Kembalian/);
      const previews = readdirSync(out).filter((name) => name.endsWith(".png"));
      assert.equal(previews.length, 1, "the emulator's preview of the receipt");
      mkdirSync(artifactsDir, { recursive: true });
      copyFileSync(join(out, previews[0]), join(artifactsDir, "keyboard-receipt-preview.png"));

      // F7 holds with Enter, F8 recalls the order with Enter, and it is paid in part.
      await keys(Key.F2, "bu sri");
      await waitShown('[data-testid="customer-results"] li');
      await keys(Key.ENTER);
      await waitFor(async () => (await focusedName()) === "product-search", "focus back after F2");
      await cart.scan(pieces(1));
      await cart.waitForRows((found) => found.length === 1, "a line to hold");
      const heldBefore = (await holds()).length;
      await keys(Key.F7);
      await waitShown(dialog("hold-dialog"));
      await keys(Key.ENTER);
      await cart.waitForRows((found) => found.length === 0, "a held cart", 20000);
      assert.equal((await holds()).length, heldBefore + 1);
      await keys(Key.F8);
      await waitShown('[data-testid="open-order-row"]', true, 20000);
      await keys(Key.ENTER);
      await cart.waitForRows((found) => found.length === 1, "the recalled line", 20000);
      await waitShown(dialog("open-orders"), false);

      // Alt+0 empties the cash row, Alt+2 puts 1000 in it; the rest is owed by the due date.
      const salesBefore = (await sales()).length;
      await keys(Key.F10);
      await form.waitOpen();
      await waitFor(async () => rupiahDigits(await form.amount()) > 1000, "a pre-filled total");
      await chord(Key.ALT, "0");
      await waitFor(async () => rupiahDigits(await form.amount()) === 0, "an empty cash row");
      await chord(Key.ALT, "2");
      await waitFor(async () => rupiahDigits(await form.amount()) === 1000, "1000 from Alt+2");
      await waitShown('input[name="due-date"]');
      await saveScreenshot(driver, "keyboard-payment-partial");
      before = jobs().length;
      await chord(Key.CONTROL, Key.ENTER);
      await form.waitOpen(false, 30000);
      await cart.waitForRows((found) => found.length === 0, "an empty cart", 20000);
      const partial = (await sales()).slice(salesBefore);
      assert.equal(partial.length, 1);
      assert.equal(partial[0].status, 200);
      assert.equal(partial[0].form.payment_status, "partial");
      assert.equal(partial[0].form.paid, "1000");
      assert.ok(partial[0].form.delete_id, "the recalled order goes with the sale");
      // Warung Bu Sri pays within 14 days.
      assert.equal(partial[0].form.due_date, localDate(14));
      const [owed] = await storedSales(app, shop, keyOf(partial[0]));
      assert.equal(owed.payment_status, "partial");
      printed = await newJobs(before);
      assert.equal(printed.length, 1, "one receipt for the partial sale");
      assert.match((await printedTexts(driver)).at(-1) ?? "", /Jatuh tempo:/);

      // F4: the sales list, the sale found by its reference, Enter opens it, Ctrl+B pays the rest.
      await keys(Key.F4);
      await panel.waitOpen();
      await waitFor(async () => (await focusedName()) === "sales-search", "focus on the search");
      await keys(owed.reference_no);
      await panel.waitForRows(
        (ids) => ids.length === 1 && ids[0] === String(owed.id),
        "only that sale listed",
      );
      await keys(Key.ENTER);
      const detailText = await panel.detailText();
      assert.ok(detailText.includes(owed.reference_no), detailText);
      await chord(Key.CONTROL, "b");
      await later.waitOpen();
      const rest = Number(owed.grand_total) - 1000;
      await waitFor(
        async () => (await later.focusedAmount()) !== "",
        "the amount field focused and filled",
      );
      assert.equal(rupiahDigits(await later.amount()), rest);
      await keys(Key.ENTER);
      await later.waitOpen(false, 20000);
      const payments = await requestsTo(app, shop, `/go-api/sales/${owed.id}/payments`, "POST");
      assert.equal(payments.length, 1);
      assert.equal(payments[0].status, 200);
      assert.equal(Number(payments[0].form["amount-paid"]), rest);
      assert.equal(payments[0].form.paid_by.toLowerCase(), "cash");
      const [settled] = await storedSales(app, shop, keyOf(partial[0]));
      assert.equal(settled.payment_status, "paid");
      // Escape closes the detail, a second one the panel.
      await keys(Key.ESCAPE);
      await panel.waitForDialog("sale-detail", false);
      await keys(Key.ESCAPE);
      await panel.waitOpen(false);

      // F9: an electricity bill typed in, its category chosen with the arrows, Enter saves.
      await keys(Key.F9);
      await waitShown(dialog("expense-form"));
      await waitFor(async () => (await focusedName()) === "expense-amount", "focus on the amount");
      await keys("25000");
      // Back over the warehouse to the category, then the arrows to "Listrik" (not wages).
      await waitShown('select[name="expense-category"] option[value="2"]');
      await driver
        .actions()
        .keyDown(Key.SHIFT)
        .sendKeys(Key.TAB, Key.TAB)
        .keyUp(Key.SHIFT)
        .perform();
      assert.equal(await focusedName(), "expense-category");
      const category = () =>
        driver.findElement(css('select[name="expense-category"]')).getAttribute("value");
      for (let step = 0; step < 10 && (await category()) !== "2"; step += 1) {
        await keys(Number((await category()) || 0) > 2 ? Key.ARROW_UP : Key.ARROW_DOWN);
      }
      assert.equal(await category(), "2");
      await waitShown('textarea[name="expense-note"]');
      await keys(Key.TAB, Key.TAB);
      assert.equal(await focusedName(), "expense-amount");
      await keys(Key.ENTER);
      await waitShown(dialog("expense-form"), false, 20000);
      const expenses = await requestsTo(app, shop, "/go-api/expenses", "POST");
      assert.equal(expenses.length, 1);
      assert.equal(expenses[0].status, 200);
      assert.equal(expenses[0].form.amount, "25000");
      assert.equal(expenses[0].form.category_id, "2");

      // F11 and Tutup Kasir reached with Tab; Enter closes the register.
      await keys(Key.F11);
      await register.waitShown();
      await saveScreenshot(driver, "keyboard-register-summary");
      for (let step = 0; step < 60; step += 1) {
        const label = await driver.executeScript(
          "return document.activeElement?.textContent ?? ''",
        );
        if (/Tutup Kasir/.test(label)) break;
        await keys(Key.TAB);
      }
      assert.match(
        await driver.executeScript("return document.activeElement?.textContent ?? ''"),
        /Tutup Kasir/,
      );
      await keys(Key.ENTER);
      await waitShown('input[name="register-close-cash"]', true, 20000);
      await chord(Key.CONTROL, "a");
      before = jobs().length;
      await keys("150000", Key.ENTER);
      const closes = async () =>
        (
          await backendCall(
            app,
            shop,
            "GET",
            "/__test/requests?path=/go-api/pos/register/close&method=POST",
          )
        ).body.requests;
      await waitFor(
        async () => (await closes()).some((r) => r.status === 200),
        "a closed register",
        30000,
      );
      // The summary is printed: one raster job, with the expense among the figures.
      printed = await newJobs(before);
      assert.equal(printed.length, 1, "one summary for one close");
      assert.equal(rasterOf(printed[0]).width, 384);
      const summary = (await printedTexts(driver)).at(-1) ?? "";
      assert.match(summary, /RINGKASAN TUTUP KASIR/);
      assert.match(summary, /Modal awal\s+Rp 150\.000/);
      assert.match(summary, /Pengeluaran tunai\s+Rp 25\.000/);
      assert.match(summary, /Tunai fisik\s+Rp 150\.000/);
      // Without an open register the cashier meets Buka Kasir again.
      await register.waitOpenDialog(true, 30000);
      await keys("100000", Key.ENTER);
      await register.waitOpenDialog(false, 30000);
    });

    it("layers Escape, holds once on a held Enter and keeps function keys from dialogs", async () => {
      // Escape: the results first, then the confirmation, then the panel.
      await keys(Key.F12);
      await waitShown('[data-testid="settings-panel"]');
      await cart.scan(pieces(1));
      await cart.waitForRows((found) => found.length === 1, "one line");
      await keys(Key.F1, "indomie");
      await waitShown("#product-search-results");
      await keys(Key.ESCAPE);
      await waitShown("#product-search-results", false);
      assert.ok(await present('[data-testid="settings-panel"]'));
      await chord(Key.CONTROL, "a");
      await keys(Key.BACK_SPACE);
      await chord(Key.CONTROL, Key.DELETE);
      await waitShown(dialog("clear-cart-dialog"));
      await keys(Key.ESCAPE);
      await waitShown(dialog("clear-cart-dialog"), false);
      assert.ok(await present('[data-testid="settings-panel"]'));
      assert.equal((await cart.rows()).length, 1);
      await keys(Key.ESCAPE);
      await waitShown('[data-testid="settings-panel"]', false);

      // F3 opens and closes the catalogue.
      await keys(Key.F3);
      await waitShown(".catalog-card", true, 20000);
      await saveScreenshot(driver, "keyboard-catalogue");
      await keys(Key.F3);
      await waitShown(".catalog-panel", false);

      // Function keys do nothing under a dialog; Escape closes it.
      await keys(Key.F7);
      await waitShown(dialog("hold-dialog"));
      await keys(Key.F12, Key.F3);
      await driver.sleep(300);
      assert.ok(await present(dialog("hold-dialog")));
      assert.ok(!(await present('[data-testid="settings-panel"]')));
      assert.ok(!(await present(".catalog-panel")));

      // A held Enter on a hold that fails: one request, and the confirmation stays up.
      await control(app, shop, "/__test/faults", {
        path: "/go-api/pos/sales",
        method: "POST",
        mode: "fail",
        count: 1,
      });
      const tried = (await saleRequests(app, shop)).length;
      await holdEnter(40);
      await driver.sleep(500);
      assert.equal((await saleRequests(app, shop)).length, tried + 1, "holds sent");
      assert.ok(await present(dialog("hold-dialog")));
      assert.equal((await cart.rows()).length, 1);

      // A held Enter on the hold confirmation: one press, then repeats.
      const heldBefore = (await holds()).length;
      await holdEnter();
      await cart.waitForRows((found) => found.length === 0, "a held cart", 20000);
      await driver.sleep(1000);
      assert.equal((await holds()).length, heldBefore + 1);
      assert.ok(!(await present(dialog("line-editor"))));

      // F1 from the customer field while typing.
      await cart.scan(pieces(1));
      await cart.waitForRows((found) => found.length === 1, "a line");
      // The customer list closes with the focus leaving, and a late answer does not reopen it.
      await keys(Key.F2, "war");
      await waitShown('[data-testid="customer-results"] li');
      await keys(Key.F1);
      await waitFor(
        async () => (await focusedName()) === "product-search",
        "F1 from the customer field",
      );
      await waitShown('[data-testid="customer-results"]', false);
      await keys(Key.F2, "wa", Key.F1);
      await driver.sleep(1000);
      assert.ok(!(await present('[data-testid="customer-results"]')));

      // Ctrl+= and Ctrl+- step the active line and leave the page's zoom alone.
      const view = () =>
        driver.executeScript(
          "return [window.devicePixelRatio, document.documentElement.clientWidth].join('x');",
        );
      const before = await view();
      await chord(Key.CONTROL, "=");
      await cart.waitForRows((found) => found[0].qty === "2", "quantity 2");
      await chord(Key.CONTROL, "-");
      await cart.waitForRows((found) => found[0].qty === "1", "quantity 1");
      assert.equal(await view(), before);

      // A held Enter in the line editor saves once and does not open it again.
      await keys(Key.F6);
      await waitShown(dialog("line-editor"));
      await holdEnter();
      await waitShown(dialog("line-editor"), false);
      await driver.sleep(300);
      assert.ok(!(await present(dialog("line-editor"))));
      assert.equal(await focusedName(), "product-search");
    });
  },
);
