// The register shift in the real window: the blocking "Buka Kasir" dialog of a
// cashier without an open register, a sale and an addition seen in the panel,
// and closing with a short drawer printed at the ESC/POS emulator as a picture,
// as text when the picture cannot be made, and not at all with the printer
// stopped, the register closing every time; a shift with more transfer refunds
// than transfers closes with a negative transfer total.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, Key, until } from "selenium-webdriver";
import {
  CashierScreen,
  artifactsDir,
  certificateDir,
  saveScreenshot,
  startBackend,
} from "./frame-support.mjs";
import { CartPage, control, demoBarcode, setStock } from "./cart-support.mjs";
import { startSignedIn } from "./fresh-sign-in.mjs";
import { PaymentForm, backendCall } from "./checkout-support.mjs";
import { RegisterPanel } from "./register-support.mjs";
import {
  EMULATOR_PRINTER,
  emulatorJobs,
  printedTexts,
  startEmulator,
  watchPrintedTexts,
} from "./emulator-support.mjs";
import { rasterOf } from "./receipt-image.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
const css = By.css;
const PRODUCT = 1;
const pieces = demoBarcode("8991", PRODUCT);
const PANEL = '[data-testid="register-panel"]';

describe(
  "register shift and its close summary",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let shop;
    let app;
    let driver;
    let cart;
    let cashier;
    let register;
    let emulator;
    let out;

    const present = async (selector) => (await driver.findElements(css(selector))).length > 0;
    const jobs = () => emulatorJobs(out).map((job) => job.bytes);

    async function registerRequests(path) {
      const found = await backendCall(
        app,
        shop,
        "GET",
        `/__test/requests?path=/go-api/pos/register/${path}&method=POST`,
      );
      return found.body.requests;
    }

    async function pressKeys(...keys) {
      await driver
        .actions()
        .sendKeys(...keys)
        .perform();
    }

    async function choosePrinter() {
      await cashier.openSettings();
      for (const [name, value] of [
        ["receipt-printer", EMULATOR_PRINTER],
        ["receipt-paper", "58"],
      ]) {
        const option = await driver.wait(
          until.elementLocated(css(`select[name="${name}"] option[value="${value}"]`)),
          10000,
        );
        await option.click();
      }
      // Escape closes the side panels; the toast may cover the panel's own close button.
      await pressKeys(Key.ESCAPE);
      await driver.wait(async () => !(await present('[data-testid="settings-panel"]')), 5000);
    }

    async function newJobs(before) {
      await driver.wait(async () => jobs().length > before, 30000).catch(() => {});
      // A second job would follow at once.
      await driver.sleep(1000);
      return jobs().slice(before);
    }

    before(async () => {
      out = mkdtempSync(join(tmpdir(), "ruvel-e2e-register-"));
      emulator = await startEmulator(out);
      shop = await startBackend();
      app = await startSignedIn(shop, "register-sign-in", { register: false });
      driver = app.driver;
      cart = new CartPage(driver);
      cashier = new CashierScreen(driver);
      register = new RegisterPanel(driver);
      await setStock(app, shop, PRODUCT);
    });
    after(async () => {
      await app?.stop();
      await shop?.stop();
      await emulator?.stop();
      if (out) rmSync(out, { recursive: true, force: true });
    });

    it("blocks the screen until a register is open; Enter with nothing typed opens with 0, also when the answer is lost", async () => {
      await register.waitOpenDialog(true);
      // Neither Escape, nor function keys, nor a click beside the dialog gets past it.
      await pressKeys(Key.ESCAPE);
      await pressKeys(Key.F11);
      await pressKeys(Key.F9);
      await pressKeys(Key.F3);
      await driver.executeScript(
        "document.querySelector('[data-layer-name=\"open-register\"]').dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));",
      );
      await driver.sleep(500);
      assert.ok(await register.openDialogShown(), "the open-register dialog was dismissed");
      for (const other of [
        PANEL,
        '[data-testid="expense-form"]',
        '[data-testid="expenses-panel"]',
      ]) {
        assert.equal(await present(other), false, `${other} opened behind the dialog`);
      }
      await saveScreenshot(driver, "register-open-dialog");

      // The register opens but its answer is lost: the backend's figures say it is open.
      await control(app, shop, "/__test/faults", {
        path: "/go-api/pos/register/open",
        method: "POST",
        mode: "drop",
        count: 1,
      });
      await register.openFromDialog("");
      const opens = await registerRequests("open");
      assert.equal(opens.length, 1, "the open was sent again");
      const [sent] = opens;
      assert.equal(sent.form.cash_in_hand, "0");
      assert.equal(sent.form.opening_cash, "0");
      assert.match(
        sent.headers["idempotency-key"] ?? sent.headers["Idempotency-Key"],
        /^desktop-register-open-/,
      );
      await driver.wait(async () => (await cart.focusedName()) === "product-search", 5000);
    });

    it("shows a sale in the panel; an addition changes the cards", async () => {
      const form = new PaymentForm(driver);
      await cart.scan(pieces);
      await cart.waitForRows((found) => found.length === 1, "one line");
      await form.open();
      const total = await form.total();
      await form.chord(Key.ALT, "9");
      await form.chord(Key.CONTROL, Key.ENTER);
      await form.waitOpen(false, 60000);
      await cart.waitForRows((found) => found.length === 0, "an empty cart");

      await register.show();
      assert.equal(await register.card("card-total"), total);
      const expected = await register.card("card-expected");
      assert.equal(expected, total, "0 opening cash plus one cash sale");
      await saveScreenshot(driver, "register-panel");

      await (await register.footerButton("Uang Kasir")).click();
      const amount = await driver.wait(
        until.elementLocated(css('input[name="register-add-cash-amount"]')),
        5000,
      );
      await amount.sendKeys("100000");
      await driver.findElement(By.xpath('//button[normalize-space()="Tambah Uang"]')).click();
      await cashier.waitForToast("Uang kasir Rp100.000 berhasil ditambahkan.", 20000);
      await driver.wait(
        async () => (await register.card("card-expected")) === expected + 100000,
        10000,
      );
      assert.equal(await present('[data-testid="add-cash"]'), false);
    });

    it("closes 50 000 short: one raster job at the emulator with the difference, then Buka Kasir again", async () => {
      await choosePrinter();
      await watchPrintedTexts(driver, ".summary-receipt");
      const expected = await register.startClose();
      await register.typeCountedCash(expected - 50000);
      assert.equal(await register.closeDifference(), -50000);
      const before = jobs().length;
      const toast = await register.confirmClose();
      assert.match(toast, /Kasir berhasil ditutup dan struk dicetak\.$/);

      const printed = await newJobs(before);
      assert.equal(printed.length, 1, "one job for one close");
      const picture = rasterOf(printed[0]);
      assert.equal(picture.width, 384);
      assert.ok(
        picture.rows.some((row) => row.some((byte) => byte !== 0)),
        "the summary picture is blank",
      );
      const [text] = await printedTexts(driver);
      assert.match(text ?? "", /Selisih kas\s+Rp -50\.000/);
      const previews = readdirSync(out)
        .filter((name) => name.endsWith(".png"))
        .sort();
      if (previews.length > 0) {
        mkdirSync(artifactsDir, { recursive: true });
        copyFileSync(
          join(out, previews.at(-1)),
          join(artifactsDir, "register-summary-preview.png"),
        );
      }
      const [closing] = (await registerRequests("close")).slice(-1);
      assert.equal(Number(closing.form.total_cash), expected - 50000);
      assert.equal(closing.form.transfer_opened_bills, "no");
    });

    it("with the picture failing, the same summary arrives at the emulator as text", async () => {
      await register.openFromDialog("200000");
      // The fonts never come ready: the picture cannot be made.
      await driver.executeScript(
        "Object.defineProperty(document, 'fonts', { configurable: true, get: () => ({ ready: Promise.reject(new Error('no fonts')) }) });",
      );
      try {
        await register.startClose();
        const before = jobs().length;
        assert.match(await register.confirmClose(), /Kasir berhasil ditutup dan struk dicetak\.$/);
        const printed = await newJobs(before);
        assert.equal(printed.length, 1);
        const text = printed[0].toString("latin1");
        assert.ok(!text.includes("\x1dv0"), "a picture was sent");
        assert.match(text, /RINGKASAN TUTUP KASIR/);
        assert.match(text, /Modal awal : Rp 200\.000/);
        assert.ok(text.includes("Selisih    : Rp 0\n"), text);
      } finally {
        await driver.executeScript("delete document.fonts;");
      }
    });

    it("with the printer stopped the register still closes and the toast says the print failed", async () => {
      await register.openFromDialog("5000");
      await register.startClose();
      await emulator.stop();
      try {
        const toast = await register.confirmClose();
        assert.match(toast, /Kasir ditutup, tetapi cetak gagal: \S/);
        const summary = await backendCall(
          app,
          shop,
          "GET",
          "/__test/requests?path=/go-api/pos/register/close&method=POST",
        );
        assert.equal(summary.body.requests.at(-1).status, 200);
      } finally {
        emulator = await startEmulator(out);
      }
    });

    it("a transfer refund above the shift's transfers: the close form, the close and the summary keep the minus", async () => {
      await register.openFromDialog("10000");
      await control(app, shop, "/__test/register/payments", {
        username: "kasir",
        paid_by: "BCA",
        amount: -20000,
      });
      await register.startClose();
      const transfer = await driver.findElement(css('input[name="register-close-transfer"]'));
      assert.equal(await transfer.getAttribute("value"), "-20000");
      // The capture comes from the X server: let the dialog reach the screen first.
      await driver.executeAsyncScript(
        "const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done()));",
      );
      await saveScreenshot(driver, "close-form-negative-transfer");

      await watchPrintedTexts(driver, ".summary-receipt");
      assert.match(await register.confirmClose(), /Kasir berhasil ditutup dan struk dicetak\.$/);
      const [closing] = (await registerRequests("close")).slice(-1);
      assert.equal(closing.form.total_cheques, "-20000");
      assert.equal(closing.form.total_cheques_submitted, "-20000");
      await driver.wait(async () => (await printedTexts(driver)).length > 0, 30000);
      const [text] = await printedTexts(driver);
      assert.match(text, /Transfer \/ non-tunai\s+Rp -20\.000/);
    });
  },
);
