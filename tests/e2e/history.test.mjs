// Sales history in the real window against the demo backend: F4 opens the
// list of the last three days, a filter applies only on "Terapkan" (the bar
// marks values not yet applied), pages of 25 without a sale listed twice when
// one is stored between pages, the detail of a split sale with its transfer
// proof, the invoice link copied with Ctrl+S, and a reprint with Ctrl+P equal
// to the receipt printed at checkout.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, Key, until } from "selenium-webdriver";
import { certificateDir, saveScreenshot } from "./frame-support.mjs";
import { CartPage, demoBarcode, setStock } from "./cart-support.mjs";
import { PaymentForm, backendCall } from "./checkout-support.mjs";
import { EMULATOR_PRINTER, emulatorJobs, startEmulator } from "./emulator-support.mjs";
import { localDate, requestsTo, startHistorySession } from "./history-support.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
const PRODUCT = 1;

function queryOf(request) {
  if (typeof request.query === "string") {
    return Object.fromEntries(new URLSearchParams(request.query.replace(/^\?/, "")));
  }
  return request.query ?? {};
}

describe(
  "sales history",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let session;
    let shop;
    let app;
    let panel;
    let cashier;
    let api;

    async function listRequests() {
      return (await requestsTo(app, shop, "/go-api/sales", "GET")).filter(
        (request) => request.path === "/go-api/sales",
      );
    }

    async function filterMark() {
      const text = await app.driver
        .findElement(By.css('[data-testid="sales-panel"] .sales-filter'))
        .getText();
      return text.includes("Filter belum diterapkan");
    }

    before(async () => {
      session = await startHistorySession("history-sign-in", "e2e-history");
      ({ shop, app, panel, cashier, api } = session);
    });
    after(async () => {
      await session?.stop();
    });

    it("F4 lists the last three days; dates apply only on Terapkan", async () => {
      await panel.toggle();
      await panel.waitOpen().catch(async (error) => {
        await saveScreenshot(app.driver, "history-panel-not-open");
        throw error;
      });
      await panel.waitForRows((ids) => ids.length > 0, "the first page");
      await saveScreenshot(app.driver, "history-sales-panel");
      const first = (await listRequests()).at(-1);
      assert.deepEqual(
        [queryOf(first).start_date, queryOf(first).end_date, queryOf(first).start],
        [localDate(-3), localDate(0), "0"],
      );
      const focused = await app.driver.executeScript("return document.activeElement.name");
      assert.equal(focused, "sales-search");

      const asked = (await listRequests()).length;
      await panel.setDate("sales-start-date", localDate(-14));
      await app.driver.sleep(800);
      assert.equal((await listRequests()).length, asked, "a date change alone asks nothing");
      assert.equal(await filterMark(), true, "the bar says its date is not applied");
      await panel.clickButton("Terapkan");
      await panel.waitForRows((ids) => ids.length === 25, "a full page of 25");
      await app.driver.wait(async () => !(await filterMark()), 10000);
      const applied = (await listRequests()).at(-1);
      assert.equal(queryOf(applied).start_date, localDate(-14));
      assert.equal(await panel.hasMore(), true);
    });

    it("pages on without listing twice a sale stored between pages", async () => {
      const page1 = await panel.rowIds();
      const copy = await backendCall(app, shop, "POST", "/__test/sales/copy", {
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ sale_id: Number(page1[0]) }),
      });
      assert.equal(copy.status, 200);
      // Typed text only filters what is loaded; the next page keeps the applied query.
      await panel.search("zzz-tidak-ada");
      await panel.waitForRows((ids) => ids.length === 0, "nothing matches");
      assert.match(
        await app.driver.findElement(By.css('[data-testid="sales-panel"]')).getText(),
        /Penjualan tidak ditemukan\./,
      );
      await panel.search("");
      await panel.clickButton("Muat lebih banyak");
      const ids = await panel.waitForRows((found) => found.length > 25, "a second page");
      assert.equal(new Set(ids).size, ids.length, `a sale listed twice: ${ids}`);
      assert.deepEqual(ids.slice(0, 25), page1);
      const next = (await listRequests()).at(-1);
      assert.equal(queryOf(next).start, "25");
      assert.equal(queryOf(next).start_date, localDate(-14));
      assert.equal(queryOf(next).search, undefined);
    });

    /** The seeded split sale of today: cash with change and a BCA transfer with a proof. */
    async function splitSale() {
      const list = await api(
        `/go-api/sales?draw=1&start=0&length=100&search=Budi%20Santoso&start_date=${localDate(0)}`,
      );
      const sale = list.data.find(
        (row) => /BCA/.test(row.payment_methods) && /cash/.test(row.payment_methods),
      );
      assert.ok(sale, "the seeded split sale");
      return sale;
    }

    it("shows a split sale's detail and opens its transfer proof", async () => {
      const sale = await splitSale();
      await panel.search("Budi Santoso");
      await panel.waitForRows((ids) => ids.includes(String(sale.id)), "the split sale");
      await panel.clickRow(sale.id);
      const text = await panel.detailText();
      for (const expected of [
        "Kembalian: Rp20.000",
        "SN: SN-8891-2207",
        "Catatan staf",
        "Diskon transaksi",
        "Rp120.000",
        "Rp90.000",
      ]) {
        assert.ok(text.includes(expected), `"${expected}" in the detail:\n${text}`);
      }
      await saveScreenshot(app.driver, "history-sale-detail");
      const proofButton = await app.driver.findElement(
        By.xpath(
          '//*[@data-testid="sale-detail"]//button[normalize-space()="Lihat bukti pembayaran"]',
        ),
      );
      await proofButton.click();
      await panel.waitForDialog("payment-proof");
      const src = await app.driver.wait(async () => {
        const images = await app.driver.findElements(By.css('[data-testid="payment-proof"] img'));
        return images.length > 0 ? images[0].getAttribute("src") : null;
      }, 15000);
      assert.match(src, /^data:image\/png;base64,/);
      await app.driver.actions().sendKeys(Key.ESCAPE).perform();
      await panel.waitForDialog("payment-proof", false);
      assert.equal(
        (await app.driver.findElements(By.css('[data-testid="sale-detail"]'))).length,
        1,
      );
    });

    it("Ctrl+S puts the invoice link on the clipboard with its message", async () => {
      const sale = await splitSale();
      const invoice = await api(`/go-api/sales/${sale.id}/invoice-url`);
      // The copy path is the one under test: no platform share sheet.
      const shareOffered = await app.driver.executeScript(`
        const offered = typeof navigator.share === 'function';
        window.__copied = [];
        const clipboard = navigator.clipboard;
        if (clipboard && clipboard.writeText) {
          const write = clipboard.writeText.bind(clipboard);
          clipboard.writeText = (text) => write(text).then(() => { window.__copied.push(text); });
        }
        document.addEventListener('copy', () => {
          window.__copied.push(String(document.getSelection()));
        });
        if (offered) Object.defineProperty(navigator, 'share', { value: undefined });
        return offered;`);
      await app.driver.executeScript(
        "document.querySelector('[data-testid=\"sale-detail\"] .detail-body').focus();",
      );
      await panel.chord(Key.CONTROL, "s");
      await cashier.waitForToast("Tautan invoice berhasil disalin.");
      const copied = await app.driver.executeScript("return window.__copied");
      assert.deepEqual(copied, [invoice.data.invoice_url], `share offered: ${shareOffered}`);
      const pasted = await app.driver
        .executeAsyncScript(
          "const done = arguments[0]; navigator.clipboard.readText().then(done, () => done(null));",
        )
        .catch(() => null);
      if (pasted !== null) assert.equal(pasted, invoice.data.invoice_url);
    });

    it("Escape closes the detail back to the sales search", async () => {
      await app.driver.actions().sendKeys(Key.ESCAPE).perform();
      await panel.waitForDialog("sale-detail", false);
      await app.driver.wait(
        async () =>
          (await app.driver.executeScript("return document.activeElement.name")) === "sales-search",
        5000,
      );
    });

    describe("reprint", () => {
      let emulator;
      let out;
      before(async () => {
        out = mkdtempSync(join(tmpdir(), "ruvel-e2e-history-"));
        emulator = await startEmulator(out);
        await setStock(app, shop, PRODUCT);
      });
      after(async () => {
        await emulator?.stop();
        if (out) rmSync(out, { recursive: true, force: true });
      });

      it("Ctrl+P in the detail prints the same job as the checkout", async () => {
        // Choose the emulator, then sell one piece for cash: checkout prints it.
        await cashier.openSettings();
        const option = await app.driver.wait(
          until.elementLocated(
            By.css(`select[name="receipt-printer"] option[value="${EMULATOR_PRINTER}"]`),
          ),
          10000,
        );
        await option.click();
        const cart = new CartPage(app.driver);
        const form = new PaymentForm(app.driver);
        await cart.scan(demoBarcode("8991", PRODUCT));
        await cart.waitForRows((found) => found.length === 1, "one line");
        await form.open();
        await form.chord(Key.ALT, "9");
        await form.chord(Key.CONTROL, Key.ENTER);
        await form.waitOpen(false, 60000);
        await app.driver.wait(async () => emulatorJobs(out).length === 1, 30000);
        const { body: stored } = await backendCall(app, shop, "GET", "/__test/sales");
        const id = String(Math.max(...stored.sales.map((sale) => Number(sale.id))));

        await panel.toggle();
        await panel.waitOpen();
        await panel.applyUntilListed(id, "", { what: "the sale just stored" });
        await panel.clickRow(id);
        await panel.detailText();
        await app.driver.executeScript(
          "document.querySelector('[data-testid=\"sale-detail\"] .detail-body').focus();",
        );
        await panel.chord(Key.CONTROL, "p");
        await app.driver.wait(async () => emulatorJobs(out).length === 2, 30000);
        const [atCheckout, reprint] = emulatorJobs(out);
        assert.ok(reprint.bytes.equals(atCheckout.bytes), "the reprint equals the checkout's job");
        await app.driver.actions().sendKeys(Key.ESCAPE).perform();
        await panel.waitForDialog("sale-detail", false);
      });
    });
  },
);
