// Checkout when the network fails at the worst moment, in the real window
// signed in through a proxy that can break on cue: a proof upload cut off
// half-way or its answer lost, a TLS answer from an impostor, the backend gone
// and back later.
// Each attempt must end in a clear Indonesian message with the cart and the
// payment form kept, and the cashier's retry must store exactly one sale.
import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { deflateSync } from "node:zlib";
import { certificateDir, recordToasts, saveScreenshot, startBackend } from "./frame-support.mjs";
import { CartPage, control, demoBarcode, setStock } from "./cart-support.mjs";
import { startSignedIn } from "./fresh-sign-in.mjs";
import { PaymentForm, saleRequests, storedSales } from "./checkout-support.mjs";
import { startFlakyProxy } from "./flaky-proxy.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
const PRODUCT = 1;
const pieces = demoBarcode("8991", PRODUCT);
const TRANSFER = 2000;

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; bit += 1) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

function pngChunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** A real PNG of noise, side × side RGB: about 3·side² bytes, as a phone photo would be. */
function noisePng(side) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const raw = Buffer.alloc(side * (1 + side * 3));
  let seed = 7;
  for (let index = 0; index < raw.length; index += 1) {
    seed = (seed * 1103515245 + 12345) >>> 0;
    raw[index] = index % (1 + side * 3) === 0 ? 0 : seed >>> 24;
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk("IHDR", header),
    pngChunk("IDAT", deflateSync(raw, { level: 0 })),
    pngChunk("IEND", Buffer.alloc(0)),
  ]);
}

const PROOF = noisePng(700);

describe(
  "checkout through network trouble",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let shop;
    let proxy;
    let app;
    let cart;
    let form;

    before(async () => {
      shop = await startBackend();
      proxy = await startFlakyProxy(shop.url);
      app = await startSignedIn({ url: proxy.url }, "network-sign-in");
      cart = new CartPage(app.driver);
      form = new PaymentForm(app.driver);
      // Test controls go to the backend itself, past the proxy.
      await setStock(app, shop, PRODUCT);
      // A toast lives 3.5 s, which a loaded machine can miss between polls:
      // the page keeps every message it shows.
      await recordToasts(app.driver);
    });
    after(async () => {
      await app?.stop();
      await proxy?.stop();
      await shop?.stop();
    });

    beforeEach(async () => {
      await proxy.setMode("pass");
      await app.driver.wait(async () => (await cart.rows()).length === 0, 30000);
    });

    /** What the cashier has entered, as the page shows it. */
    const entered = () =>
      app.driver.executeScript(`
        const all = (selector) => [...document.querySelectorAll(selector)];
        return {
          form: !!document.querySelector('[data-testid="payment-form"]'),
          amounts: all('input[name="payment-amount"]').map((input) => input.value),
          proof: document.querySelector('.proof-block label')?.textContent ?? "",
          mutation: document.querySelector('button[name="mutation-check"]')?.textContent ?? "",
          lines: all('.cart-row').map((row) => [
            row.querySelector('.cart-line-name').textContent,
            row.querySelector('input[name="cart-qty"]').value,
          ]),
        };`);

    /** One piece in the cart and the payment form open; returns the total. */
    async function openPayment() {
      await cart.scan(pieces);
      await cart.waitForRows((found) => found.length === 1, "one line", 30000);
      await form.open(30000).catch(async (error) => {
        await saveScreenshot(app.driver, "network-form-not-open");
        throw error;
      });
      await form.waitReady(30000);
      return form.total();
    }

    /** Cash for all but a checked bank transfer that carries PROOF. */
    async function enterSplitWithProof(total) {
      await control(app, shop, "/__test/bank-mutations", {
        bank: "BCA",
        amount: TRANSFER,
        sender_name: "E2E JARINGAN",
      });
      await form.typeAmount(0, String(total - TRANSFER), 20000);
      await form.addRow(20000);
      await form.typeAmount(1, String(TRANSFER), 20000);
      await form.checkTransferFrom("e2e jaringan", 30000);
      await form.attachProof("bukti-besar.png", PROOF);
      await app.driver.wait(
        async () => (await entered()).proof === "Bukti: bukti-besar.png",
        30000,
      );
      await form.waitReady(30000);
    }

    /** The cashier submits; only the messages of this attempt are kept. */
    async function submit() {
      await app.driver.executeScript("window.__toasts = [];");
      await form.submit();
    }

    /**
     * One submission that must fail: the message shown, and the form and the
     * cart exactly as they were.
     */
    async function failedAttempt(message, name) {
      const before = await entered();
      await submit();
      let toasts = [];
      // Settled: the button is back, or gone with a form closed on the failure (checked below).
      const settled = () =>
        app.driver.executeScript(
          "const b = document.querySelector('button[name=\"submit-payment\"]'); return !b || !b.disabled;",
        );
      await app.driver
        .wait(async () => {
          toasts = await app.driver.executeScript("return window.__toasts;");
          return toasts.length > 0 && (await settled());
        }, 90000)
        .catch(async (error) => {
          await saveScreenshot(app.driver, `network-${name}`);
          throw new Error(`no failure shown (${JSON.stringify(toasts)}): ${error.message}`);
        });
      assert.equal(toasts.length, 1, JSON.stringify(toasts));
      assert.match(toasts[0], message);
      assert.deepEqual(await entered(), before);
      assert.equal(before.form, true);
    }

    /** The retry that goes through; returns this checkout's sale requests. */
    async function successfulRetry(since, name) {
      await submit();
      await form.waitOpen(false, 90000).catch(async (error) => {
        await saveScreenshot(app.driver, `network-${name}-retry`);
        const toasts = await app.driver.executeScript("return window.__toasts;");
        throw new Error(`the retry did not close the form (${toasts}): ${error.message}`);
      });
      await cart.waitForRows((found) => found.length === 0, "an empty cart", 30000);
      return (await saleRequests(app, shop)).slice(since);
    }

    /** All of one checkout's requests carry one key, and one sale is stored under it. */
    async function assertStoredOnce(requests) {
      assert.ok(requests.length > 0, "no sale request reached the backend");
      const keys = new Set(requests.map((request) => request.headers["Idempotency-Key"]));
      assert.equal(keys.size, 1, JSON.stringify([...keys]));
      const [key] = keys;
      assert.match(key, /^desktop-sale-[0-9a-f-]{36}$/);
      assert.equal((await storedSales(app, shop, key)).length, 1);
      assert.equal(requests.at(-1).status, 200);
      return key;
    }

    it("keeps a split sale whose proof upload was cut half-way, then whose answer was lost, and stores it once", async () => {
      const since = (await saleRequests(app, shop)).length;
      const total = await openPayment();
      await enterSplitWithProof(total);
      const cutsBefore = proxy.counts.cuts.length;
      // Half the proof reaches the backend, then the line breaks.
      await proxy.setMode("cut", { after: Math.round(PROOF.length / 2) });
      await failedAttempt(/^Upload pembayaran gagal: \S/, "cut-upload");
      assert.equal(proxy.counts.cuts.length, cutsBefore + 1, "the upload was not cut");
      assert.equal((await saleRequests(app, shop)).length, since, "half a request was taken");

      // The cashier tries again and the line breaks once more, this time after
      // the whole request went through: the sale is stored, its answer lost.
      const lostBefore = proxy.counts.lostAnswers;
      await proxy.setMode("cut", { after: PROOF.length, answer: true });
      await failedAttempt(/^Upload pembayaran gagal: \S/, "lost-answer");
      assert.equal(proxy.counts.lostAnswers, lostBefore + 1, "no answer was lost");
      const [taken] = (await saleRequests(app, shop)).slice(since);
      assert.equal(taken.status, 200);
      const key = taken.headers["Idempotency-Key"];
      assert.equal((await storedSales(app, shop, key)).length, 1);

      await proxy.setMode("pass");
      const requests = await successfulRetry(since, "cut-upload");
      assert.equal(await assertStoredOnce(requests), key);
      // A broken-off upload stores nothing: whatever was stored came whole.
      for (const request of requests.filter((sent) => sent.status === 200)) {
        assert.deepEqual(
          request.files.map((file) => [file.name, file.size]),
          [["payment_attachment_1", PROOF.length]],
        );
      }
      const payments = JSON.parse(requests.at(-1).form.payments);
      assert.deepEqual(
        payments.map((payment) => [payment.paid_by, payment.amount]),
        [
          ["cash", total - TRANSFER],
          ["BCA", TRANSFER],
        ],
      );
    });

    it("refuses an impostor's certificate during checkout, keeps the sale and stores it once after", async () => {
      const since = (await saleRequests(app, shop)).length;
      await openPayment();
      const refusedBefore = proxy.counts.badTlsRefused;
      await proxy.setMode("bad-tls");
      await failedAttempt(/^Koneksi API gagal: \S/, "bad-tls");
      assert.ok(proxy.counts.badTlsRefused > refusedBefore, "the app never met the impostor");
      assert.equal(proxy.counts.badTlsAccepted, 0, "the app accepted an untrusted certificate");
      // Nothing got past the impostor.
      assert.equal((await saleRequests(app, shop)).length, since);

      await proxy.setMode("pass");
      await assertStoredOnce(await successfulRetry(since, "bad-tls"));
    });

    it("keeps the sale while the backend is gone, through repeated tries, and stores it once when it is back", async () => {
      const since = (await saleRequests(app, shop)).length;
      await openPayment();
      await proxy.setMode("down");
      await failedAttempt(/^Koneksi API gagal: \S/, "down");
      // The cashier tries again before the backend is back.
      await failedAttempt(/^Koneksi API gagal: \S/, "down-again");
      assert.equal((await saleRequests(app, shop)).length, since);

      await proxy.setMode("pass");
      await assertStoredOnce(await successfulRetry(since, "down"));
    });
  },
);
