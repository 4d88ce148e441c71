// Sale receipts in the real window, printed to the ESC/POS emulator: one raster
// job per sale at the paper's dot width (the choice surviving a restart), its
// picture against a committed golden image, the texts of a partly paid sale, a
// stopped printer that costs no sale, and the two drawer tests.
// RUVEL_UPDATE_GOLDEN=1 writes the golden image from this run instead of comparing.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { By, Key, until } from "selenium-webdriver";
import { CashierScreen, certificateDir, saveScreenshot, startBackend } from "./frame-support.mjs";
import { CartPage, demoBarcode, setStock } from "./cart-support.mjs";
import { startSignedIn } from "./fresh-sign-in.mjs";
import { PaymentForm, saleRequests } from "./checkout-support.mjs";
import { repoRoot, startApp } from "./harness.mjs";
import {
  EMULATOR_PRINTER,
  emulatorJobs,
  printedTexts,
  startEmulator,
  watchPrintedTexts,
} from "./emulator-support.mjs";
import {
  DRAWER_PULSE,
  dashedRules,
  decodePng,
  differingDots,
  encodePng,
  rasterOf,
  textLines,
} from "./receipt-image.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
const buildDir = resolve(repoRoot, process.env.BUILD_DIR ?? "build");
const EMULATOR = EMULATOR_PRINTER;
const PRODUCT = 1;
const pieces = demoBarcode("8991", PRODUCT);
const goldenDir = join(repoRoot, "tests", "e2e", "golden");
const GOLDEN = join(goldenDir, "sale-receipt-58.png");
const GOLDEN_FONTS = join(goldenDir, "sale-receipt-58.fonts.txt");
// Anti-aliased edges may fall either side of the print threshold on another
// till; anything more than this share of dots is a different receipt.
const TOLERANCE = 0.004;

const started = Date.now();
function step(what) {
  process.stderr.write(`[receipts e2e +${((Date.now() - started) / 1000).toFixed(1)}s] ${what}\n`);
}

function fontsUsed() {
  return ["Arial", "Arial:bold"]
    .map((pattern) => `${pattern}: ${execFileSync("fc-match", [pattern]).toString().trim()}`)
    .join("\n");
}

describe(
  "sale receipts at the emulator",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let shop;
    let app;
    let cart;
    let form;
    let cashier;
    let emulator;
    let out;
    const saleJobs = [];

    function jobs() {
      return emulatorJobs(out).map((job) => job.bytes);
    }

    async function newJobs(before, count = 1) {
      await app.driver.wait(async () => jobs().length >= before + count, 20000).catch(() => {});
      // Give a second job time to show up, were there one.
      await app.driver.sleep(500);
      return jobs().slice(before);
    }

    function attach(started) {
      app = started;
      cart = new CartPage(app.driver);
      form = new PaymentForm(app.driver);
      cashier = new CashierScreen(app.driver);
    }

    async function openSettings() {
      const open = await app.driver.findElements(By.css('[data-testid="settings-panel"]'));
      if (open.length === 0) {
        await dismissToast();
        await cashier.openSettings();
      }
    }

    async function choose(selectName, value) {
      step(`choosing ${selectName} ${value}`);
      await openSettings();
      // The printer list is loaded when the panel opens: chooseOption waits for it.
      await cashier.chooseOption(selectName, value);
    }

    /** One piece sold for cash; resolves once the screen is reset (printing has ended). */
    async function sellOne({ partial = false } = {}) {
      step(partial ? "selling partly paid" : "selling for cash");
      await app.driver.wait(async () => (await cart.rows()).length === 0, 20000);
      await cart.scan(pieces);
      await cart.waitForRows((found) => found.length === 1, "one line");
      await form.open();
      if (partial) {
        await form.typeAmount(0, "1000");
        const phone = await app.driver.wait(
          until.elementLocated(By.css('input[name="customer-phone"]')),
          5000,
        );
        await phone.clear();
        await phone.sendKeys("081277770202");
        await form.waitReady(10000);
      } else {
        // Alt+9: 100K in cash, so the receipt shows change.
        await form.chord(Key.ALT, "9");
      }
      step("submitting");
      await form.submit();
      await form.waitOpen(false, 60000);
      step("form closed");
      await cart.waitForRows((found) => found.length === 0, "an empty cart");
    }

    async function lastToast() {
      const found = await app.driver.findElements(By.css('[data-testid="toast"] p'));
      return found.length > 0 ? found[0].getText() : "";
    }

    /** The toast sits over the panel's corner; the cashier closes it first. */
    async function dismissToast() {
      await app.driver.executeScript(
        "document.querySelector('[data-testid=\"toast\"] button')?.click();",
      );
    }

    async function closeSettings() {
      step("closing the settings");
      await dismissToast();
      await cashier.closePanel();
    }

    before(async () => {
      out = mkdtempSync(join(tmpdir(), "ruvel-e2e-receipts-"));
      emulator = await startEmulator(out);
      shop = await startBackend();
      attach(await startSignedIn(shop, "receipts-sign-in"));
      await setStock(app, shop, PRODUCT);
      await watchPrintedTexts(app.driver, ".receipt");
    });
    after(async () => {
      await app?.stop();
      await shop?.stop();
      await emulator?.stop();
      if (out) rmSync(out, { recursive: true, force: true });
    });

    it("prints one raster job 384 dots wide for 58 mm that matches the golden receipt", async () => {
      await choose("receipt-printer", EMULATOR);
      await choose("receipt-paper", "58");
      await closeSettings();
      const before = jobs().length;
      await sellOne();
      const toast = await lastToast();
      const received = await newJobs(before);
      assert.equal(received.length, 1, `jobs after one sale; toast: ${toast}`);
      saleJobs.push(...received);
      assert.match(toast, /^Struk \S+ berhasil dikirim ke printer\.$/);
      const image = rasterOf(received[0]);
      assert.equal(image.width, 384);

      // What changes from sale to sale is masked: the reference and date right of
      // their labels (first two lines after the first rule), and the payment's
      // reference after "cash" (second line after the last rule but one).
      const rules = dashedRules(image);
      assert.ok(rules.length >= 4, `dashed rules at ${JSON.stringify(rules)}`);
      const info = textLines(image, rules[0][1] + 1, rules[1][0] - 1);
      const payments = textLines(image, rules.at(-2)[1] + 1, rules.at(-1)[0] - 1);
      assert.ok(info.length === 3 && payments.length === 3, "info and payment lines");
      const masks = [
        { x0: 100, y0: info[0][0], x1: image.width - 1, y1: info[1][1] },
        { x0: 50, y0: payments[1][0], x1: 260, y1: payments[1][1] },
      ];
      if (process.env.RUVEL_UPDATE_GOLDEN === "1") {
        mkdirSync(goldenDir, { recursive: true });
        writeFileSync(GOLDEN, encodePng(image));
        writeFileSync(GOLDEN_FONTS, `${fontsUsed()}\n`);
        return;
      }
      const golden = decodePng(readFileSync(GOLDEN));
      assert.equal(
        fontsUsed(),
        readFileSync(GOLDEN_FONTS, "utf8").trim(),
        "fonts of the golden image",
      );
      assert.equal(image.width, golden.width);
      assert.equal(image.height, golden.height, "receipt height");
      const differing = differingDots(image, golden, masks);
      if (differing > image.width * image.height * TOLERANCE) {
        mkdirSync(join(buildDir, "e2e-artifacts"), { recursive: true });
        writeFileSync(join(buildDir, "e2e-artifacts", "sale-receipt-58.png"), encodePng(image));
      }
      assert.ok(
        differing <= image.width * image.height * TOLERANCE,
        `${differing} dots differ from the golden receipt`,
      );
    });

    it("prints 576 dots for 76 mm and 640 for 80 mm, the choice kept across a restart", async () => {
      await choose("receipt-paper", "76");
      await closeSettings();
      let before = jobs().length;
      await sellOne();
      let received = await newJobs(before);
      assert.equal(received.length, 1);
      assert.equal(rasterOf(received[0]).width, 576);
      saleJobs.push(...received);

      await choose("receipt-paper", "80");
      await app.stop();
      attach(await startApp());
      await cashier.waitUntilShown(60000);
      await openSettings();
      const paper = await app.driver.wait(
        until.elementLocated(By.css('select[name="receipt-paper"]')),
        10000,
      );
      assert.equal(await paper.getAttribute("value"), "80");
      assert.equal(
        await app.driver
          .findElement(By.css('select[name="receipt-printer"]'))
          .getAttribute("value"),
        EMULATOR,
      );
      await closeSettings();
      await watchPrintedTexts(app.driver, ".receipt");
      before = jobs().length;
      await sellOne();
      received = await newJobs(before);
      assert.equal(received.length, 1);
      assert.equal(rasterOf(received[0]).width, 640);
      saleJobs.push(...received);
    });

    it("a partly paid sale prints the short amount and the due date", async () => {
      const before = jobs().length;
      await sellOne({ partial: true });
      const received = await newJobs(before);
      assert.equal(received.length, 1, `toast: ${await lastToast()}`);
      saleJobs.push(...received);
      const texts = await printedTexts(app.driver);
      const text = texts.at(-1) ?? "";
      assert.match(text, /Kurang Bayar/);
      assert.match(text, /Jatuh tempo:/);
      assert.match(text, /Saat Pembayaran Mintalah Update Struk/);
    });

    it("with the printer stopped the sale is stored and the toast gives the host's reason", async () => {
      await emulator.stop();
      try {
        const sales = (await saleRequests(app, shop)).length;
        await sellOne();
        const toast = await lastToast();
        assert.match(toast, /^Cetak gagal: Emulator ESC\/POS belum berjalan: .+/);
        const requests = await saleRequests(app, shop);
        assert.equal(requests.length, sales + 1);
        assert.equal(requests.at(-1).status, 200);
      } finally {
        emulator = await startEmulator(out);
      }
    });

    it("both drawer tests send exactly the drawer pulse, and no sale job holds it", async () => {
      await openSettings();
      let before = jobs().length;
      await dismissToast();
      await app.driver.findElement(By.xpath('//button[normalize-space()="Tes drawer"]')).click();
      await cashier.waitForToast("Tes cash drawer berhasil.");
      let received = await newJobs(before);
      assert.deepEqual(received, [DRAWER_PULSE]);
      await closeSettings();

      await dismissToast();
      await app.driver.findElement(By.css('button[title="Gudang dan biller"]')).click();
      const printerButton = await app.driver.wait(
        until.elementLocated(By.xpath('//button[normalize-space()="Pengaturan printer"]')),
        5000,
      );
      await printerButton.click();
      const dialog = await app.driver.wait(
        until.elementLocated(By.css('[data-testid="device-dialog"]')),
        5000,
      );
      await app.driver.wait(
        async () => (await dialog.findElement(By.css("select")).getAttribute("value")) === EMULATOR,
        5000,
      );
      before = jobs().length;
      await dialog.findElement(By.xpath('.//button[normalize-space()="Tes cash drawer"]')).click();
      await cashier.waitForToast("Cash drawer dibuka.");
      received = await newJobs(before);
      assert.deepEqual(received, [DRAWER_PULSE]);
      await saveScreenshot(app.driver, "receipts-device-dialog");

      assert.ok(saleJobs.length >= 4);
      for (const job of saleJobs) assert.equal(job.indexOf(DRAWER_PULSE), -1);
    });
  },
);
