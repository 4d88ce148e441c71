// Sale receipts as text in the real window: with "Jenis struk" set to "Teks" a
// sale sends the emulator one job of ESC/POS text (no raster picture) in the
// paper's columns, and setting "Gambar" again brings the picture back.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import { CashierScreen, certificateDir, startBackend } from "./frame-support.mjs";
import { CartPage, demoBarcode, setStock } from "./cart-support.mjs";
import { startSignedIn } from "./fresh-sign-in.mjs";
import { PaymentForm } from "./checkout-support.mjs";
import { EMULATOR_PRINTER, emulatorJobs, startEmulator } from "./emulator-support.mjs";
import { rasterOf } from "./receipt-image.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
const PRODUCT = 1;
const RASTER = Buffer.from([0x1d, 0x76, 0x30]);
const INITIALISE = Buffer.from([0x1b, 0x40]);
const TEXT_START = Buffer.from([0x1b, 0x52, 0x00, 0x1b, 0x74, 0x00]);
const END_AND_CUT = Buffer.from([0x0a, 0x0a, 0x0a, 0x1d, 0x56, 0x00]);

/** The printed lines: the job's bytes without its ESC and GS commands. */
function printedLines(job) {
  return (
    job
      .toString("latin1")
      // eslint-disable-next-line no-control-regex
      .replace(/\x1b[@]|\x1b[RtEa].|\x1dV./gs, "")
      .split("\n")
  );
}

describe(
  "text receipts at the emulator",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let shop;
    let app;
    let cart;
    let form;
    let cashier;
    let emulator;
    let out;

    const jobs = () => emulatorJobs(out).map((job) => job.bytes);

    async function newJobs(before) {
      await app.driver.wait(async () => jobs().length > before, 20000).catch(() => {});
      // Give a second job time to show up, were there one.
      await app.driver.sleep(500);
      return jobs().slice(before);
    }

    async function choose(selectName, value) {
      const open = await app.driver.findElements(By.css('[data-testid="settings-panel"]'));
      if (open.length === 0) {
        await dismissToast();
        await cashier.openSettings();
      }
      await cashier.chooseOption(selectName, value);
    }

    async function dismissToast() {
      await app.driver.executeScript(
        "document.querySelector('[data-testid=\"toast\"] button')?.click();",
      );
    }

    async function closeSettings() {
      await dismissToast();
      await cashier.closePanel();
    }

    async function lastToast() {
      const found = await app.driver.findElements(By.css('[data-testid="toast"] p'));
      return found.length > 0 ? found[0].getText() : "";
    }

    /** One piece sold for 100K cash; answers the product's name as the cart showed it. */
    async function sellOne() {
      await app.driver.wait(async () => (await cart.rows()).length === 0, 20000);
      await cart.scan(demoBarcode("8991", PRODUCT));
      const [row] = await cart.waitForRows((found) => found.length === 1, "one line");
      await form.open();
      await form.chord(Key.ALT, "9");
      await form.submit();
      await form.waitOpen(false, 60000);
      await cart.waitForRows((found) => found.length === 0, "an empty cart");
      return row.name.trim();
    }

    before(async () => {
      out = mkdtempSync(join(tmpdir(), "ruvel-e2e-text-receipts-"));
      emulator = await startEmulator(out);
      shop = await startBackend();
      app = await startSignedIn(shop, "text-receipts-sign-in");
      cart = new CartPage(app.driver);
      form = new PaymentForm(app.driver);
      cashier = new CashierScreen(app.driver);
      await setStock(app, shop, PRODUCT);
    });
    after(async () => {
      await app?.stop();
      await shop?.stop();
      await emulator?.stop();
      if (out) rmSync(out, { recursive: true, force: true });
    });

    it('"Teks" sends one text job in 32 columns with the items and the grand total', async () => {
      await choose("receipt-printer", EMULATOR_PRINTER);
      await choose("receipt-paper", "58");
      await choose("receipt-kind", "text");
      await closeSettings();
      const before = jobs().length;
      const name = await sellOne();
      const toast = await lastToast();
      const received = await newJobs(before);
      assert.equal(received.length, 1, `jobs after one sale; toast: ${toast}`);
      const [job] = received;

      assert.equal(job.indexOf(RASTER), -1, "no raster picture in a text job");
      assert.ok(job.subarray(0, 8).equals(Buffer.concat([INITIALISE, TEXT_START])));
      assert.ok(job.subarray(-END_AND_CUT.length).equals(END_AND_CUT));
      const lines = printedLines(job);
      const text = lines.join("\n");
      for (const word of name.split(/\s+/)) assert.ok(text.includes(word), `${word} in ${text}`);
      assert.ok(
        lines.some((line) => /^GRAND TOTAL +Rp [\d.]+$/.test(line)),
        `a GRAND TOTAL line in ${text}`,
      );
      assert.ok(lines.includes("-".repeat(32)));
      for (const line of lines) assert.ok(line.length <= 32, `wider than the paper: ${line}`);
      // Nothing but printable ASCII and the line feeds between the commands.
      assert.ok(/^[\n\x20-\x7e]*$/.test(text), "only printable text");
      assert.match(toast, /^Struk \S+ berhasil dikirim ke printer\.$/);
    });

    it('"Gambar" again prints the picture', async () => {
      await choose("receipt-kind", "image");
      await closeSettings();
      const before = jobs().length;
      await sellOne();
      const received = await newJobs(before);
      assert.equal(received.length, 1, `toast: ${await lastToast()}`);
      assert.equal(rasterOf(received[0]).width, 384);
    });
  },
);
