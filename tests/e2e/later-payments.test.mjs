// Later payments in the real window against the demo backend: one payment
// spread over a customer's two open sales, a verified bank mutation released
// when the amount changes but consumed (not released) by the save, and a
// payment whose answer is lost booked once when the cashier retries.
import { after, afterEach, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import { certificateDir, saveScreenshot } from "./frame-support.mjs";
import { control } from "./cart-support.mjs";
import {
  LaterPaymentDialog,
  localDate,
  requestsTo,
  saleDetailOf,
  startHistorySession,
} from "./history-support.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
// A 1×1 PNG.
const TINY_PNG =
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR42mP4z8AAAAMBAQAY3Y2wAAAAAElFTkSuQmCC";

describe(
  "later payments on open sales",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let session;
    let shop;
    let app;
    let panel;
    let cashier;
    let api;
    let later;
    let files;

    /** Listed sales of the last two weeks whose customer matches `search`. */
    async function salesOf(search) {
      const query = `draw=1&start=0&length=200&search=${encodeURIComponent(search)}&start_date=${localDate(-14)}`;
      return (await api(`/go-api/sales?${query}`)).data;
    }

    /** Opens the later-payment dialog of a sale from its row's amount. */
    async function openPayment(saleId, search) {
      await panel.show();
      await panel.applyUntilListed(saleId, search, { startDate: localDate(-14) });
      await panel.clickRow(saleId, ".sale-total");
      await later.waitReady();
    }

    async function saved() {
      await later.waitOpen(false).catch(async (error) => {
        await saveScreenshot(app.driver, "later-payment-not-saved");
        const toast = await cashier.toastText(500).catch(() => "");
        throw new Error(`${error.message}; toast: ${toast}`);
      });
      await cashier.waitForToast("Pembayaran penjualan berhasil disimpan.");
    }

    before(async () => {
      files = mkdtempSync(join(tmpdir(), "ruvel-e2e-later-"));
      writeFileSync(join(files, "bukti.png"), Buffer.from(TINY_PNG, "base64"));
      session = await startHistorySession("later-payments-sign-in", "e2e-later");
      ({ shop, app, panel, cashier, api } = session);
      later = new LaterPaymentDialog(app.driver);
    });
    after(async () => {
      await session?.stop();
      if (files) rmSync(files, { recursive: true, force: true });
    });

    // A failed step leaves no dialog over the next one.
    afterEach(async () => {
      if (await later.isOpen()) {
        await app.driver.actions().sendKeys(Key.ESCAPE).perform();
        await later.waitOpen(false).catch(() => {});
      }
    });

    it("spreads 150 000 over a customer's two open sales, once", async () => {
      const open = (await salesOf("Katering Bu Yati")).filter((row) => Number(row.balance) > 0);
      const today = open.find((row) => Number(row.balance) === 100000);
      const older = open.find((row) => Number(row.balance) === 80000);
      assert.ok(today && older, JSON.stringify(open));
      await openPayment(today.id, "Katering");
      await app.driver.wait(async () => (await later.amount()) === "100000", 10000);
      await later.typeAmount(150000);
      const parts = await app.driver.wait(async () => {
        const inputs = await app.driver.findElements(
          By.css('[data-testid="allocation-card"] input[type="number"]'),
        );
        return inputs.length === 2 ? Promise.all(inputs.map((i) => i.getAttribute("value"))) : null;
      }, 5000);
      assert.deepEqual(parts, ["100000", "50000"]);
      await saveScreenshot(app.driver, "later-payment-distributed");
      await later.submit();
      await saved();

      const sent = await requestsTo(app, shop, `/go-api/sales/${today.id}/payments`, "POST");
      assert.equal(sent.length, 1);
      assert.equal(sent[0].path, `/go-api/sales/${today.id}/payments/distribute`);
      assert.deepEqual(JSON.parse(sent[0].form.allocations), [
        { sale_id: today.id, amount: 100000 },
        { sale_id: older.id, amount: 50000 },
      ]);
      assert.equal((await saleDetailOf(app, shop, today.id)).inv.balance, 0);
      assert.equal((await saleDetailOf(app, shop, older.id)).inv.balance, 30000);
    });

    it("releases a verified mutation when the amount changes, and not after the save", async () => {
      const sale = (await salesOf("Mang Ujang")).find((row) => Number(row.balance) === 50000);
      assert.ok(sale, "the seeded partly paid sale");
      await openPayment(sale.id, "Mang Ujang");
      await app.driver.executeScript(
        `const select = document.querySelector('select[name="later-method"]');
         const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
         setter.call(select, 'BCA');
         select.dispatchEvent(new Event('change', { bubbles: true }));`,
      );
      const proof = await app.driver.findElement(By.css('input[name="later-proof"]'));
      await proof.sendKeys(join(files, "bukti.png"));
      await app.driver.wait(async () => (await later.text()).includes("bukti.png"), 5000);
      await panel.setInput("mutation-sender", "budi");
      const checkButton = () =>
        app.driver.findElement(By.css('[data-testid="mutation-card"] button'));
      const verified = async () => (await (await checkButton()).getText()) === "Mutasi Ditemukan";
      await panel.chord(Key.CONTROL, "m");
      await app.driver.wait(verified, 10000);

      const releasePath = `/go-api/sales/${sale.id}/bank-mutation/release`;
      await later.typeAmount(49000);
      const released = await app.driver.wait(async () => {
        const found = await requestsTo(app, shop, releasePath, "POST");
        return found.length === 1 ? found : null;
      }, 10000);
      assert.ok(JSON.parse(released[0].body).verification_token);
      assert.equal(await verified(), false);

      await later.typeAmount(50000);
      await panel.chord(Key.CONTROL, "m");
      await app.driver.wait(verified, 10000);
      await later.submit();
      await saved();
      await app.driver.sleep(800);
      assert.equal((await requestsTo(app, shop, releasePath, "POST")).length, 1);
      const [payment] = await requestsTo(app, shop, `/go-api/sales/${sale.id}/payments`, "POST");
      assert.ok(payment.form.bank_mutation_token, "the token goes with the payment");
      assert.equal(payment.files.length, 1);
      assert.equal((await saleDetailOf(app, shop, sale.id)).inv.balance, 0);
    });

    it("books a payment once when its answer is lost and the cashier retries", async () => {
      const sale = (await salesOf("Toko Sumber Rejeki")).find(
        (row) => row.sale_status === "pending" && Number(row.balance) > 20000,
      );
      assert.ok(sale, "the seeded pending sale");
      const path = `/go-api/sales/${sale.id}/payments`;
      await control(app, shop, "/__test/faults", { path, mode: "drop", count: 1 });
      await openPayment(sale.id, "Sumber Rejeki");
      // The customer's debt counts every open sale, this pending one included.
      const shown = await later.text();
      const rupiahAfter = (label) =>
        Number(new RegExp(`${label}\\s*Rp\\s*([\\d.]+)`).exec(shown)?.[1].replaceAll(".", ""));
      assert.ok(
        rupiahAfter("Total Kurang Bayar Pelanggan") >= rupiahAfter("Sisa tagihan"),
        `debt below the sale's balance: ${shown}`,
      );
      await later.typeAmount(20000);
      await later.submit();
      // The lost answer is a failure: the dialog stays with everything entered.
      await app.driver.wait(
        async () => (await requestsTo(app, shop, path, "POST")).length === 1,
        20000,
      );
      await later.waitSettled();
      assert.equal(
        (await app.driver.findElements(By.css('[data-testid="later-payment"]'))).length,
        1,
      );
      await later.submit();
      await saved();
      const sent = await requestsTo(app, shop, path, "POST");
      assert.equal(sent.length, 2);
      assert.equal(sent[0].headers["Idempotency-Key"], sent[1].headers["Idempotency-Key"]);
      const detail = await saleDetailOf(app, shop, sale.id);
      assert.equal(detail.payments.length, 1);
      assert.equal(Number(detail.inv.paid), 20000);
    });
  },
);
