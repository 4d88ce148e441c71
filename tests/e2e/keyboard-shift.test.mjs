// A shift run from the keyboard alone in the real window (no clicks after
// sign-in): the register opened with Enter, three wedge scans, F2 for a
// customer, F6 to change a unit, F10 with quick cash and Ctrl+Enter, F7 hold
// and F8 recall, F11 and the register closed with Enter. Then the layering of
// Escape, a held Enter, function keys under a dialog, F1 from the customer
// field, and Ctrl+= / Ctrl+- that change the quantity and never zoom.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import { CashierScreen, certificateDir, saveScreenshot, startBackend } from "./frame-support.mjs";
import { CartPage, control, demoBarcode } from "./cart-support.mjs";
import { startSignedIn } from "./fresh-sign-in.mjs";
import { PaymentForm, backendCall, rupiahDigits, saleRequests } from "./checkout-support.mjs";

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
        const toast = await new CashierScreen(driver).toastText(200).catch(() => "");
        throw new Error(`${what}: ${error.message}; toast: ${toast}`);
      });
    }
    const waitShown = (selector, shown = true, timeout) =>
      waitFor(async () => (await present(selector)) === shown, `${selector} ${shown}`, timeout);
    const focusedName = () => cart.focusedName();
    const sales = async () => (await saleRequests(app, shop)).filter((r) => r.form.suspend !== "1");
    const holds = async () => (await saleRequests(app, shop)).filter((r) => r.form.suspend === "1");

    /** Enter held down: one press, then key repeats every 35 ms to whatever has the focus. */
    async function holdEnter() {
      await driver.executeAsyncScript(`
        const done = arguments[0];
        let count = 0;
        const send = () => {
          document.activeElement.dispatchEvent(new KeyboardEvent('keydown', {
            key: 'Enter', repeat: count > 0, bubbles: true, cancelable: true,
          }));
          count += 1;
          if (count < 12) setTimeout(send, 35); else done();
        };
        send();`);
    }

    /** Pays the whole cart with 100K quick-cash presses and Ctrl+Enter. */
    async function payWithQuickCash() {
      const before = (await sales()).length;
      await keys(Key.F10);
      await form.waitOpen();
      await waitFor(async () => rupiahDigits(await form.amount()) > 0, "a pre-filled total");
      const total = rupiahDigits(await form.amount());
      // The first press replaces the pre-filled total, each further one adds.
      for (let paid = 0; paid < total; paid += 100000) await chord(Key.ALT, "9");
      await waitFor(async () => rupiahDigits(await form.amount()) >= total, "enough cash");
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
      app = await startSignedIn(shop, "keyboard-sign-in", { register: false });
      driver = app.driver;
      cart = new CartPage(driver);
      form = new PaymentForm(driver);
      for (const product of [1, 2, 3]) {
        await control(app, shop, "/__test/stock", {
          product_id: product,
          warehouse_id: 1,
          quantity: 1000,
        });
      }
    });
    after(async () => {
      await app?.stop();
      await shop?.stop();
    });

    it("runs a shift without the mouse", async () => {
      // Buka Kasir: the opening cash field has the focus; Enter opens.
      await waitShown(dialog("open-register"), true, 30000);
      await keys("150000", Key.ENTER);
      await waitShown(dialog("open-register"), false, 30000);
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

      const sale = await payWithQuickCash();
      assert.equal(sale.form.payment_status, "paid");
      assert.equal(await focusedName(), "product-search");

      // F7 holds with Enter, F8 recalls the order with Enter, and it is paid.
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
      await payWithQuickCash();

      // F11 and Tutup Kasir reached with Tab; Enter closes the register.
      await keys(Key.F11);
      await waitShown('[data-testid="register-panel"] [data-testid="card-total"]', true, 20000);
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
      // Without an open register the cashier meets Buka Kasir again.
      await waitShown(dialog("open-register"), true, 30000);
      await keys("100000", Key.ENTER);
      await waitShown(dialog("open-register"), false, 30000);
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
      await keys(Key.F2, "war", Key.F1);
      await waitFor(
        async () => (await focusedName()) === "product-search",
        "F1 from the customer field",
      );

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
