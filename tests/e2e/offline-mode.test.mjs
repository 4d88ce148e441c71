// Selling through an outage in the real window. The app talks to the demo shop through a
// proxy that can go down; test controls go to the shop itself. With the mode off an
// unreachable server fails a sale as it always did. With the mode on the cashier sells
// and prints while the server is gone, the app is killed and comes back without it, and
// once the server answers again every sale reaches the shop exactly once, in order, under
// its own key — also when the delivery is cut at every step.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  CashierScreen,
  certificateDir,
  recordToasts,
  saveScreenshot,
  startBackend,
} from "./frame-support.mjs";
import { CartPage, control, demoBarcode, setStock } from "./cart-support.mjs";
import { startSignedIn } from "./fresh-sign-in.mjs";
import { PaymentForm, backendCall, storedSales } from "./checkout-support.mjs";
import { EMULATOR_PRINTER, emulatorJobs, startEmulator } from "./emulator-support.mjs";
import { startFlakyProxy } from "./flaky-proxy.mjs";
import { sleep, startApp, waitFor } from "./harness.mjs";
import {
  OFFLINE_CHECKBOX,
  SALES_PATH,
  dismissToast,
  jobText,
  killApp,
  queuedOnDisk,
  sellForCash,
  turnOfflineModeOn,
  waitForPill,
} from "./offline-support.mjs";

const missingCertificate = !existsSync(join(certificateDir(), "server.crt"));
const PRODUCTS = [1, 2, 3, 4, 5];
const barcode = (product) => demoBarcode("8991", product);
// The host gives an API call 30 s; a slower answer is a time-out to the app.
const ANSWER_AFTER_TIMEOUT_MS = 35000;
// The app's own health check runs every 30 s: the server's return is found by it.
const BACK_ONLINE_MS = 120000;
const DEVICE_PREFIX = "ruvel-pos-desktop-";
const NOTE_TIME = String.raw`\d{1,2} \S+ \d{4}, \d{2}\.\d{2}`;

/**
 * Each cut takes the first sale post it sees after the ones it lets through (the
 * backend counts, per rule, the posts that reach it), so with one retry after each
 * they fall on sales 1 to 4 of five, and the expiry comes with one sale still behind it:
 * a post dropped before it was stored, a post stored and its answer lost, a post stored
 * and answered after the app gave up on it, an access token refused as expired.
 */
const CUTS = [
  { mode: "drop_before", every: 1 },
  { mode: "drop", every: 2 },
  { mode: "slow_after", every: 3, delay_ms: ANSWER_AFTER_TIMEOUT_MS },
  { mode: "expire", every: 4 },
];

describe(
  "selling through an outage",
  { skip: missingCertificate && "run tools/test-ca.sh build/test-ca first" },
  () => {
    let out;
    let emulator;
    let shop;
    let proxy;
    let app;
    let page;
    // The till's four characters in a provisional number.
    let till;
    // Provisional numbers given so far on this till.
    let sequence = 0;

    const jobs = () => emulatorJobs(out).map((job) => job.bytes);
    const pageOf = (running) => ({
      driver: running.driver,
      cart: new CartPage(running.driver),
      form: new PaymentForm(running.driver),
      cashier: new CashierScreen(running.driver),
    });

    /** Sale posts the shop received after request `since`, oldest first. */
    async function salePosts(since) {
      const { body } = await backendCall(
        app,
        shop,
        "GET",
        `/__test/requests?path=${SALES_PATH}&method=POST&since=${since}&limit=1000`,
      );
      return body.requests;
    }
    const lastRequest = async () =>
      (await backendCall(app, shop, "GET", "/__test/requests?limit=1")).body.last_id;
    const allStored = async () => (await backendCall(app, shop, "GET", "/__test/sales")).body;

    async function choose(selectName, value) {
      await page.cashier.chooseOption(selectName, value);
    }

    /** The proxy stops answering and the app is told to look again, as a network change does. */
    async function serverGone() {
      await proxy.setMode("down");
      await page.cashier.recheckConnection();
      await waitForPill(page.cashier, (text) => text.startsWith("Offline"), '"Offline"', 40000);
    }

    /** One piece of `product` sold for cash while offline; its receipt must read OFFLINE. */
    async function sellOffline(product) {
      const before = jobs().length;
      const provisional = `OFF-${till}-${sequence + 1}`;
      await sellForCash(page, barcode(product), `offline-sale-${sequence + 1}`).catch((error) => {
        throw new Error(`the sale of ${provisional} was not taken offline: ${error.message}`);
      });
      sequence += 1;
      await waitFor(() => jobs().length > before, 20000, `the receipt of ${provisional}`);
      // Give a second job time to show up, were there one.
      await sleep(500);
      const printed = jobs().slice(before);
      assert.equal(printed.length, 1, `receipts printed for ${provisional}`);
      const text = jobText(printed[0]);
      assert.match(
        text,
        /OFFLINE/,
        `the receipt of ${provisional} is not headed OFFLINE:\n${text}`,
      );
      assert.ok(text.includes(provisional), `no ${provisional} on its receipt:\n${text}`);
      return provisional;
    }

    /**
     * Once the server is back, waits for the queue to empty by the app's own doing, then
     * checks the shop: each of `queued` stored once under its own key, in order, with its
     * provisional number in the staff note, and no post under any other key.
     */
    async function assertDeliveredOnce(queued, since, storedBefore, timeout) {
      await waitForPill(
        page.cashier,
        (text) => text !== "" && !text.includes("antre"),
        'no "antre"',
        timeout,
      ).catch(async (error) => {
        await saveScreenshot(page.driver, "offline-delivery");
        throw error;
      });
      await waitFor(
        async () => (await allStored()).count >= storedBefore + queued.length,
        10000,
        `${queued.length} sales stored`,
      ).catch(async () => {
        const left = queuedOnDisk().filter((sale) => sale.state !== "stored");
        throw new Error(
          `the shop holds ${(await allStored()).count - storedBefore} of ${queued.length} ` +
            `sales; on the till: ${JSON.stringify(left.map((sale) => [sale.provisional, sale.state, sale.message]))}`,
        );
      });

      const keys = queued.map((sale) => sale.key);
      const posts = await salePosts(since);
      const strangers = posts.filter((post) => !keys.includes(post.headers["Idempotency-Key"]));
      assert.deepEqual(
        strangers.map((post) => post.headers["Idempotency-Key"]),
        [],
        "a sale was posted under a key of its own",
      );
      for (const sale of queued) {
        assert.equal((await storedSales(app, shop, sale.key)).length, 1, sale.provisional);
        const note = new RegExp(`^Dijual offline ${NOTE_TIME} · ${sale.provisional}$`, "m");
        const own = posts.filter((post) => post.headers["Idempotency-Key"] === sale.key);
        for (const post of own) assert.match(post.form.staff_note ?? "", note, sale.provisional);
      }
      const all = await allStored();
      assert.equal(all.count, storedBefore + queued.length, "sales stored beside the queued ones");
      const storedOrder = all.sales
        .filter((sale) => keys.includes(sale.idempotency_key))
        .sort((a, b) => a.id - b.id)
        .map((sale) => queued.find((each) => each.key === sale.idempotency_key).provisional);
      assert.deepEqual(
        storedOrder,
        queued.map((sale) => sale.provisional),
      );
      return posts;
    }

    before(async () => {
      out = mkdtempSync(join(tmpdir(), "ruvel-e2e-offline-"));
      emulator = await startEmulator(out);
      shop = await startBackend();
      proxy = await startFlakyProxy(shop.url);
      app = await startSignedIn({ url: proxy.url }, "offline-sign-in");
      page = pageOf(app);
      await setStock(app, shop, PRODUCTS);
      const { body } = await backendCall(
        app,
        shop,
        "GET",
        "/__test/requests?path=/go-api/auth/login&method=POST",
      );
      const deviceId = body.requests
        .map((request) => request.form.device_id ?? "")
        .find((id) => id.startsWith(DEVICE_PREFIX));
      assert.ok(deviceId, "the app's sign-in names its device");
      till = deviceId.slice(DEVICE_PREFIX.length, DEVICE_PREFIX.length + 4);
      // The catalogue the till sells from while offline arrives after sign-in.
      await app.driver.wait(
        () =>
          app.driver.executeScript(
            "return document.querySelectorAll('.catalog-card').length > 0 && !document.querySelector('.catalog-refreshing');",
          ),
        60000,
        "the catalogue loaded",
      );
      await page.cashier.openSettings();
      await choose("receipt-printer", EMULATOR_PRINTER);
      await choose("receipt-paper", "58");
      await choose("receipt-kind", "text");
      await dismissToast(page.driver);
      await page.cashier.closePanel();
      await recordToasts(app.driver);
    });
    after(async () => {
      await app?.stop().catch(() => {});
      await proxy?.stop();
      await shop?.stop();
      await emulator?.stop();
      if (out) rmSync(out, { recursive: true, force: true });
    });

    it("with the mode off fails a sale to an unreachable server as before and queues nothing", async () => {
      const { driver, cart, form } = page;
      const since = await lastRequest();
      await cart.scan(barcode(1));
      await cart.waitForRows((rows) => rows.length === 1, "one line", 20000);
      await form.open();
      await form.waitReady();
      await proxy.setMode("down");
      await driver.executeScript("window.__toasts = [];");
      await form.submit();
      let toasts = [];
      await driver
        .wait(async () => {
          toasts = await driver.executeScript("return window.__toasts;");
          return toasts.length > 0 && (await form.submitEnabled());
        }, 90000)
        .catch((error) => {
          throw new Error(`no failure shown (${JSON.stringify(toasts)}): ${error.message}`);
        });
      assert.equal(toasts.length, 1, JSON.stringify(toasts));
      assert.match(toasts[0], /^Koneksi API gagal: \S/);
      assert.equal(await form.isOpen(), true, "the payment form stays open");
      assert.equal((await cart.rows()).length, 1, "the cart is kept");
      assert.doesNotMatch(await page.cashier.status(), /antre/);
      assert.deepEqual(queuedOnDisk(), [], "nothing is queued with the mode off");
      assert.deepEqual(await salePosts(since), []);

      await proxy.setMode("pass");
      await form.submit();
      await form.waitOpen(false, 60000);
      await cart.waitForRows((rows) => rows.length === 0, "an empty cart", 20000);
      const posts = await salePosts(since);
      const keys = new Set(posts.map((post) => post.headers["Idempotency-Key"]));
      assert.equal(keys.size, 1, JSON.stringify([...keys]));
      assert.equal((await storedSales(app, shop, [...keys][0])).length, 1);
      assert.deepEqual(queuedOnDisk(), []);
    });

    // Where the outage began: no sale may reach the shop before it is over.
    let outageStart = 0;
    let storedBeforeOutage = 0;

    it("with the mode on takes five scanned cash sales while the server is unreachable and prints them OFFLINE", async () => {
      const checkbox = await turnOfflineModeOn(page.driver, page.cashier);
      if (!checkbox)
        console.log(`no checkbox "${OFFLINE_CHECKBOX}": the mode was set in local storage`);
      outageStart = await lastRequest();
      storedBeforeOutage = (await allStored()).count;
      await serverGone();
      const numbers = [];
      for (const product of PRODUCTS) numbers.push(await sellOffline(product));
      await waitForPill(
        page.cashier,
        (text) => text === "Offline · 5 antre",
        '"Offline · 5 antre"',
      );

      const queued = queuedOnDisk();
      assert.deepEqual(
        queued.map((sale) => [sale.provisional, sale.state]),
        numbers.map((number) => [number, "queued"]),
      );
      assert.equal(new Set(queued.map((sale) => sale.key)).size, queued.length, "one key a sale");
      for (const sale of queued) {
        assert.match(
          sale.form.staff_note,
          new RegExp(`^Dijual offline ${NOTE_TIME} · ${sale.provisional}$`, "m"),
        );
      }
      assert.deepEqual(await salePosts(outageStart), [], "a sale reached the shop in the outage");
      assert.ok(
        checkbox,
        `the settings panel has no checkbox "${OFFLINE_CHECKBOX}"; the mode was set in local storage instead`,
      );
    });

    it("comes back to the cashier screen with the queue intact after a kill during the outage, and keeps selling", async () => {
      const before = queuedOnDisk();
      assert.equal(before.length, 5, "five sales were queued before the kill");
      await killApp(app);
      app = await startApp();
      page = pageOf(app);
      await page.cashier.waitUntilShown(90000).catch(async (error) => {
        await saveScreenshot(page.driver, "offline-restart");
        throw new Error(`no cashier screen without the server: ${error.message}`);
      });
      await waitForPill(
        page.cashier,
        (text) => text === "Offline · 5 antre",
        '"Offline · 5 antre"',
        60000,
      );
      const pick = (sale) => [sale.provisional, sale.key, sale.state, JSON.stringify(sale.form)];
      assert.deepEqual(queuedOnDisk().map(pick), before.map(pick));

      await sellOffline(1);
      await waitForPill(
        page.cashier,
        (text) => text === "Offline · 6 antre",
        '"Offline · 6 antre"',
      );
      assert.deepEqual(await salePosts(outageStart), [], "a sale reached the shop in the outage");
    });

    it("delivers each queued sale once, in order, with its provisional number, when the server answers again", async () => {
      const queued = queuedOnDisk().filter((sale) => sale.state !== "stored");
      assert.ok(queued.length > 0, "no sale was queued in the outage");
      await proxy.setMode("pass");
      await assertDeliveredOnce(queued, outageStart, storedBeforeOutage, BACK_ONLINE_MS);
    });

    it(
      "stores exactly one sale per queued sale when the delivery is cut at every step",
      { timeout: 600000 },
      async () => {
        const since = await lastRequest();
        const storedBefore = (await allStored()).count;
        await serverGone();
        for (const product of PRODUCTS) await sellOffline(product);
        await waitForPill(
          page.cashier,
          (text) => text === "Offline · 5 antre",
          '"Offline · 5 antre"',
        );
        const queued = queuedOnDisk().filter((sale) => sale.state !== "stored");
        assert.equal(queued.length, 5);

        for (const cut of CUTS) {
          await control(app, shop, "/__test/faults", { path: SALES_PATH, method: "POST", ...cut });
        }
        await proxy.setMode("pass");
        const posts = await assertDeliveredOnce(
          queued,
          since,
          storedBefore,
          2 * BACK_ONLINE_MS + ANSWER_AFTER_TIMEOUT_MS,
        );

        const { body } = await backendCall(app, shop, "GET", "/__test/faults");
        assert.deepEqual(
          body.faults.map((rule) => rule.mode),
          [],
          "cuts the delivery never reached",
        );
        const landed = posts
          .filter((post) => post.fault)
          .map((post) => {
            const sale = queued.find((each) => each.key === post.headers["Idempotency-Key"]);
            return `${post.fault} → ${sale.provisional}`;
          });
        console.log(`offline delivery cuts: ${landed.join(", ")}`);
        assert.deepEqual(
          posts.filter((post) => post.fault).map((post) => post.fault),
          CUTS.map((cut) => cut.mode),
        );
      },
    );
  },
);
