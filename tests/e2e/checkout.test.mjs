// Checkout in the real window against the demo backend: a cash sale with
// change, one request for a doubled Ctrl+Enter, a sale whose answer was lost
// stored exactly once after the cashier's retry (also across a
// re-authentication), hold and Open Order, and a campaign of checkouts under
// faults (slow answers, lost answers, 500s, expired tokens).
// RUVEL_CAMPAIGN_CHECKOUTS sets the campaign's size (default 6).
import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { By, Key, until } from "selenium-webdriver";
import { CashierScreen, certificateDir, saveScreenshot, startBackend } from "./frame-support.mjs";
import { CartPage, control, demoBarcode, setStock } from "./cart-support.mjs";
import { startSignedIn } from "./fresh-sign-in.mjs";
import {
  PaymentForm,
  backendCall,
  openRegister,
  rupiahDigits,
  saleRequests,
  storedSales,
} from "./checkout-support.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
const kasir = { username: "kasir", password: "kasir123" };
const PRODUCT = 1;
const pieces = demoBarcode("8991", PRODUCT);
const CHECKOUTS = Number(process.env.RUVEL_CAMPAIGN_CHECKOUTS ?? 6);
const SEED = Number(process.env.RUVEL_CAMPAIGN_SEED ?? 11);
const MAX_ATTEMPTS = 10;
// A 1×1 PNG.
const TINY_PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR42mP4z8AAAAMBAQAY3Y2wAAAAAElFTkSuQmCC",
  "base64",
);

describe(
  "checkout and exactly-once sales",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let shop;
    let app;
    let cart;
    let form;
    before(async () => {
      shop = await startBackend();
      app = await startSignedIn(shop, "checkout-sign-in");
      cart = new CartPage(app.driver);
      form = new PaymentForm(app.driver);
      await openRegister(app, shop, kasir);
      await setStock(app, shop, PRODUCT);
    });
    after(async () => {
      await app?.stop();
      await shop?.stop();
    });

    /** The backend's stock of a product in the first warehouse, in base units. */
    async function stockOf(productId) {
      const path = `/__test/stock?product_id=${productId}&warehouse_id=1`;
      return (await backendCall(app, shop, "GET", path)).body.quantity;
    }

    /** One piece in the cart and the payment form open; returns the total. */
    async function openPaymentWithOneLine(scan = true) {
      if (scan) {
        await cart.scan(pieces);
        await cart.waitForRows((found) => found.length === 1, "one line");
      }
      await form.open().catch(async (error) => {
        await saveScreenshot(app.driver, "checkout-form-not-open");
        throw error;
      });
      return form.total();
    }

    /** A dialog wait that says which dialog and keeps a screenshot. */
    async function dialog(testId, open = true) {
      await cart.waitForDialog(testId, open, 10000).catch(async (error) => {
        await saveScreenshot(app.driver, `checkout-${testId}-${open ? "open" : "closed"}`);
        const toast = await new CashierScreen(app.driver).toastText(500).catch(() => "");
        throw new Error(
          `${testId} ${open ? "not open" : "still open"}: ${error.message}; toast: ${toast}`,
        );
      });
    }

    /**
     * One piece paid with Ctrl+Enter while the next sale answer is dropped after
     * storing; resolves, with the count of sale requests before, once the form
     * can be submitted again. The form stays with everything entered.
     */
    async function checkoutWithLostAnswer() {
      const before = (await saleRequests(app, shop)).length;
      await control(app, shop, "/__test/faults", {
        path: "/go-api/pos/sales",
        method: "POST",
        mode: "drop",
      });
      await openPaymentWithOneLine();
      await form.chord(Key.CONTROL, Key.ENTER);
      await app.driver.wait(
        async () => (await saleRequests(app, shop)).length === before + 1,
        20000,
      );
      await form.waitReady();
      return before;
    }

    beforeEach(async () => {
      await app.driver.wait(async () => (await cart.rows()).length === 0, 20000);
    });

    it("stores a cash sale with change from a quick-cash press", async () => {
      const before = (await saleRequests(app, shop)).length;
      await cart.scan(pieces);
      await cart.waitForRows((found) => found.length === 1, "one line");
      await saveScreenshot(app.driver, "checkout-cashier-cart");
      const total = await openPaymentWithOneLine(false);
      assert.ok(total > 0 && total < 100000, `total ${total}`);
      assert.equal(rupiahDigits(await form.amount()), total);
      // Alt+9 is 100K: the first press replaces the pre-filled total.
      await form.chord(Key.ALT, "9");
      await app.driver.wait(async () => rupiahDigits(await form.amount()) === 100000, 5000);
      assert.match(await form.balanceLabel(), /Kelebihan/);
      await saveScreenshot(app.driver, "checkout-payment-form");
      await form.chord(Key.CONTROL, Key.ENTER);
      await form.waitOpen(false);
      await cart.waitForRows((found) => found.length === 0, "an empty cart");

      const requests = await saleRequests(app, shop);
      assert.equal(requests.length, before + 1);
      const sent = requests.at(-1);
      assert.equal(sent.status, 200);
      assert.equal(sent.form.paid, "100000");
      assert.equal(sent.form.total, String(total));
      assert.equal(sent.form.payment_status, "paid");
      const [payment] = JSON.parse(sent.form.payments);
      assert.equal(payment.balance_amount, 100000 - total);
      const key = sent.headers["Idempotency-Key"];
      assert.match(key, /^desktop-sale-[0-9a-f-]{36}$/);
      assert.equal((await storedSales(app, shop, key)).length, 1);
    });

    it("keeps the caret where a digit is typed into the middle of the grouped amount", async () => {
      const total = await openPaymentWithOneLine();
      await form.typeAmount(0, "125000");
      assert.equal(await form.amount(), "125.000");
      // Two digits typed after "125." must stay together: were the caret thrown
      // to the end after the first, the amount would read 12.500.005.
      const [field] = await app.driver.findElements(By.css('input[name="payment-amount"]'));
      await field.sendKeys(Key.ARROW_LEFT, Key.ARROW_LEFT, Key.ARROW_LEFT, "0", "5");
      await app.driver.wait(async () => (await form.amount()) === "12.505.000", 5000);
      await saveScreenshot(app.driver, "checkout-amount-caret");
      await form.typeAmount(0, String(total));
      await form.submit();
      await form.waitOpen(false);
      await cart.waitForRows((found) => found.length === 0, "an empty cart");
    });

    it("sends one request for a doubled Ctrl+Enter", async () => {
      const before = (await saleRequests(app, shop)).length;
      await openPaymentWithOneLine();
      await form.chord(Key.CONTROL, Key.ENTER, Key.ENTER);
      await form.waitOpen(false);
      await cart.waitForRows((found) => found.length === 0, "an empty cart");
      // Give a second request time to show up, were there one.
      await app.driver.sleep(1000);
      assert.equal((await saleRequests(app, shop)).length, before + 1);
    });

    it("stores one sale when the answer was lost and the cashier retries", async () => {
      const before = await checkoutWithLostAnswer();
      await form.waitOpen();
      await form.chord(Key.CONTROL, Key.ENTER);
      await form.waitOpen(false);
      await cart.waitForRows((found) => found.length === 0, "an empty cart");

      const requests = (await saleRequests(app, shop)).slice(before);
      assert.equal(requests.length, 2);
      const keys = requests.map((request) => request.headers["Idempotency-Key"]);
      assert.equal(keys[1], keys[0]);
      assert.equal(requests[0].fault, "drop");
      assert.equal((await storedSales(app, shop, keys[0])).length, 1);
    });

    it("holds the cart, loads it from Open Order and sells it with delete_id", async () => {
      const cashier = new CashierScreen(app.driver);
      await cart.scan(pieces);
      await cart.waitForRows((found) => found.length === 1, "one line");
      await cart.focusSearch();
      await cart.press(Key.F7);
      await dialog("hold-dialog");
      // Enter answers the question once its confirm button has the focus.
      await app.driver.wait(
        () =>
          app.driver.executeScript("return document.activeElement?.dataset.confirm === 'true';"),
        5000,
      );
      await cart.press(Key.ENTER);
      await cart
        .waitForRows((found) => found.length === 0, "the held cart gone")
        .catch(async (error) => {
          await saveScreenshot(app.driver, "checkout-hold-failed");
          const toast = await cashier.toastText(1000).catch(() => "");
          throw new Error(`${error.message}; toast: ${toast}`);
        });
      await cashier.waitForToast("Bill berhasil disimpan ke Open Order.");

      await cart.press(Key.F8);
      await dialog("open-orders");
      const ids = await app.driver.wait(async () => {
        const rows = await app.driver.findElements(By.css('[data-testid="open-order-row"]'));
        const found = await Promise.all(rows.map((row) => row.getAttribute("data-id")));
        return found.length > 0 ? found.map(Number) : null;
      }, 10000);
      const held = Math.max(...ids);
      await app.driver
        .findElement(By.css(`[data-testid="open-order-row"][data-id="${held}"]`))
        .click();
      await cart.waitForRows((found) => found.length === 1, "the loaded line");
      await cashier.waitForToast(`Open Order #${held} dimuat ke cart.`);

      await form.open();
      await form.chord(Key.CONTROL, Key.ENTER);
      await form.waitOpen(false);
      await cart.waitForRows((found) => found.length === 0, "an empty cart");
      const sent = (await saleRequests(app, shop)).at(-1);
      assert.equal(sent.form.delete_id, String(held));
      assert.equal(sent.status, 200);

      await cart.focusSearch();
      await cart.press(Key.F8);
      await dialog("open-orders");
      await app.driver.wait(
        async () =>
          (await app.driver.findElements(By.css('[data-testid="open-order-row"]'))).length > 0,
        10000,
      );
      assert.equal(
        (await app.driver.findElements(By.css(`[data-testid="open-order-row"][data-id="${held}"]`)))
          .length,
        0,
      );
      await cart.press(Key.F8);
      await dialog("open-orders", false);
    });

    it("stores one sale when the session was revoked between the lost answer and the retry", async () => {
      const before = await checkoutWithLostAnswer();
      await control(app, shop, "/__test/sessions/revoke", { username: "kasir" });
      await form.chord(Key.CONTROL, Key.ENTER);
      await new CashierScreen(app.driver).reauthenticate(kasir.password);
      // The cashier is still paying: the form and its key survived the re-authentication.
      await form.waitOpen();
      await form.waitReady();
      await form.submit();
      await form.waitOpen(false);
      await cart.waitForRows((found) => found.length === 0, "an empty cart");

      const requests = (await saleRequests(app, shop)).slice(before);
      const keys = new Set(requests.map((request) => request.headers["Idempotency-Key"]));
      assert.equal(keys.size, 1, JSON.stringify([...keys]));
      const [key] = keys;
      assert.equal((await storedSales(app, shop, key)).length, 1);
      assert.equal(requests.at(-1).status, 200);
    });

    it("sends a split sale with a proof as multipart after a transfer check that an edit undid", async () => {
      for (let copy = 0; copy < 2; copy += 1) {
        await control(app, shop, "/__test/bank-mutations", {
          bank: "BCA",
          amount: 2000,
          sender_name: "E2E PENGIRIM",
        });
      }
      const total = await openPaymentWithOneLine();
      await form.typeAmount(0, String(total - 2000));
      await form.addRow();
      await form.typeAmount(1, "2000");
      await form.checkTransferFrom("e2e pengirim");

      // An edited amount is another transfer: the check is needed again.
      await form.typeAmount(1, "2500");
      assert.equal(await form.mutationButton(), "Cek Mutasi");
      await form.typeAmount(1, "2000");
      assert.equal(await form.mutationButton(), "Cek Mutasi");
      await form.checkTransfer();

      await form.attachProof("bukti.png", TINY_PNG);
      await form.waitReady(10000);
      await form.submit();
      await form.waitOpen(false);
      const sent = (await saleRequests(app, shop)).at(-1);
      assert.equal(sent.status, 200);
      assert.deepEqual(
        sent.files.map((file) => [file.name, file.filename, file.content_type]),
        [["payment_attachment_1", "bukti.png", "image/png"]],
      );
      const payments = JSON.parse(sent.form.payments);
      assert.deepEqual(
        payments.map((payment) => [payment.paid_by, payment.amount, payment.balance_amount]),
        [
          ["cash", total - 2000, 0],
          ["BCA", 2000, 0],
        ],
      );
      assert.notEqual(payments[1].bank_mutation_token, "");
    });

    it("sells partly paid: checks and updates the customer's phone and sets the due date", async () => {
      const { body } = await backendCall(app, shop, "GET", "/__test/requests?limit=1");
      const since = body.last_id;
      await openPaymentWithOneLine();
      await form.typeAmount(0, "1000");
      const phone = await app.driver
        .wait(until.elementLocated(By.css('input[name="customer-phone"]')), 5000)
        .catch(async (error) => {
          await saveScreenshot(app.driver, "checkout-no-phone");
          throw error;
        });
      await phone.sendKeys("+62 812-7777-0101");
      await app.driver
        .wait(async () => (await phone.getAttribute("value")) === "081277770101", 5000)
        .catch(async (error) => {
          await saveScreenshot(app.driver, "checkout-phone");
          throw new Error(`phone shows ${await phone.getAttribute("value")}: ${error.message}`);
        });
      const dueDate = await app.driver
        .findElement(By.css('input[name="due-date"]'))
        .getAttribute("value");
      assert.match(dueDate, /^\d{4}-\d{2}-\d{2}$/);
      // Ready once the 400 ms check has answered.
      await form.waitReady(10000);
      await form.submit();
      await form.waitOpen(false);

      const after = (
        await backendCall(app, shop, "GET", `/__test/requests?since=${since}&limit=1000`)
      ).body.requests;
      const paths = after.map((request) => `${request.method} ${request.path}`);
      const checked = paths.indexOf("GET /go-api/customers/check-phone");
      const updated = paths.findIndex((path) => /^PATCH \/go-api\/customers\/\d+$/.test(path));
      const sold = paths.lastIndexOf("POST /go-api/pos/sales");
      assert.ok(checked >= 0 && checked < updated && updated < sold, paths.join("\n"));
      assert.equal(after[updated].form.phone, "081277770101");
      const sale = after[sold];
      assert.equal(sale.status, 200);
      assert.equal(sale.form.payment_status, "partial");
      assert.equal(sale.form.paid, "1000");
      assert.equal(sale.form.due_date, dueDate);
    });

    // Faults on sale requests: answers slower than the client's 30 s time-out
    // (the work done before and after the wait), a few of each spread over the
    // run; and on a seeded share, the answer dropped after storing, a 500 before
    // storing, a 500 after storing and an expired access token. The cashier
    // retries until the form closes; the backend's own records must then hold
    // exactly one sale per checkout, and the stock must have moved once for each.
    it(`stores exactly one sale for each of ${CHECKOUTS} checkouts under faults`, async () => {
      // The request log keeps the last 1000 requests of any kind, so each
      // checkout's sale requests are read as soon as it is done.
      const saleLog = async (since) =>
        (
          await backendCall(
            app,
            shop,
            "GET",
            `/__test/requests?path=/go-api/pos/sales&method=POST&since=${since}&limit=1000`,
          )
        ).body;
      let lastId = (await saleLog(0)).last_id;
      const storedBefore = (await backendCall(app, shop, "GET", "/__test/sales")).body.count;
      const stockBefore = await stockOf(PRODUCT);
      // Each slow answer costs the client's whole time-out, so they are counted
      // out rather than drawn: the n-th, 2n-th, … request reaching the rule.
      const slowHits = Math.max(1, Math.round(CHECKOUTS / 25));
      const slowEvery = CHECKOUTS <= 10 ? 2 : Math.floor((CHECKOUTS * 1.2) / slowHits);
      for (const [index, mode] of ["slow", "slow_after"].entries()) {
        await control(app, shop, "/__test/faults", {
          path: "/go-api/pos/sales",
          method: "POST",
          mode,
          delay_ms: 32000,
          every: slowEvery + index,
          count: slowHits,
        });
      }
      for (const [index, mode] of ["drop", "fail", "fail_after", "expire"].entries()) {
        await control(app, shop, "/__test/faults", {
          path: "/go-api/pos/sales",
          method: "POST",
          mode,
          share: 0.15,
          seed: SEED + index,
          count: 100000,
        });
      }
      let attemptsTotal = 0;
      let requestsTotal = 0;
      const faults = {};
      const keys = [];
      try {
        for (let checkout = 0; checkout < CHECKOUTS; checkout += 1) {
          await app.driver.wait(async () => (await cart.rows()).length === 0, 20000);
          await openPaymentWithOneLine();
          let attempts = 0;
          while (await form.isOpen()) {
            assert.ok(attempts < MAX_ATTEMPTS, `checkout ${checkout} never went through`);
            await form.waitReady(30000);
            await form.submit();
            attempts += 1;
            // The attempt is over when the form has closed or can be submitted
            // again (a slow answer only after the client's 30 s time-out).
            await app.driver.wait(
              async () => !(await form.isOpen()) || (await form.submitEnabled()),
              60000,
            );
            await app.driver.sleep(200);
          }
          attemptsTotal += attempts;
          const log = await saleLog(lastId);
          lastId = log.last_id;
          requestsTotal += log.requests.length;
          for (const request of log.requests) {
            const fault = request.fault || "none";
            faults[fault] = (faults[fault] ?? 0) + 1;
          }
          const mine = new Set(log.requests.map((request) => request.headers["Idempotency-Key"]));
          // Every attempt of one checkout carries the same key, and it is a new one.
          assert.equal(mine.size, 1, `checkout ${checkout} sent keys ${[...mine]}`);
          const [key] = mine;
          assert.ok(!keys.includes(key), `checkout ${checkout} reused ${key}`);
          keys.push(key);
        }
      } finally {
        await backendCall(app, shop, "DELETE", "/__test/faults");
      }

      const { body } = await backendCall(app, shop, "GET", "/__test/sales");
      const perKey = new Map();
      for (const sale of body.sales) {
        perKey.set(sale.idempotency_key, (perKey.get(sale.idempotency_key) ?? 0) + 1);
      }
      const stockMoved = stockBefore - (await stockOf(PRODUCT));
      console.log(
        `campaign: ${CHECKOUTS} checkouts, ${attemptsTotal} attempts, ${requestsTotal} requests, ` +
          `faults ${JSON.stringify(faults)}, ${keys.length} keys, ` +
          `${body.count - storedBefore} sales stored, stock moved ${stockMoved}`,
      );
      // One stored sale per checkout: none lost, none doubled.
      assert.equal(body.count - storedBefore, CHECKOUTS);
      for (const key of keys) assert.equal(perKey.get(key), 1, `sales for ${key}`);
      // One piece per checkout left the shelf, once.
      assert.equal(stockBefore - (await stockOf(PRODUCT)), CHECKOUTS);
    });
  },
);
