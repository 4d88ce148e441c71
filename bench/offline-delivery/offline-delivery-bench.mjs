// Queue delivery on loopback, through the real app against the demo backend: SALES cash
// sales are sold while the server is unreachable (the app talks to it through a proxy
// switched off), the server comes back and the app is told at once, and the time until
// the shop holds them all gives sales per second. Beside it the floor: the same sale
// forms posted one at a time straight to the backend from this process (keep-alive), and
// through the host's API command from the page (the app's own HTTP path without the queue).
// Run inside tests/support/with-session.sh --display (see README.md).
import { randomUUID } from "node:crypto";
import { readFileSync } from "node:fs";
import { Agent, request } from "node:https";
import { join } from "node:path";
import { CartPage, control, demoBarcode } from "../../tests/e2e/cart-support.mjs";
import { PaymentForm } from "../../tests/e2e/checkout-support.mjs";
import { CashierScreen, certificateDir, startBackend } from "../../tests/e2e/frame-support.mjs";
import { startFlakyProxy } from "../../tests/e2e/flaky-proxy.mjs";
import { startSignedIn } from "../../tests/e2e/fresh-sign-in.mjs";
import { sleep, waitFor } from "../../tests/e2e/harness.mjs";
import {
  SALES_PATH,
  sellForCash,
  turnOfflineModeOn,
  waitForPill,
} from "../../tests/e2e/offline-support.mjs";

const SALES = Number(process.env.SALES ?? 20);
const PRODUCTS = [1, 2, 3, 4, 5];

const agent = new Agent({
  keepAlive: true,
  maxSockets: 1,
  ca: readFileSync(join(certificateDir(), "ca.crt")),
});

/** One HTTPS call from this process; resolves to { status, body } with the body parsed. */
function call(base, method, path, { headers = {}, body } = {}) {
  return new Promise((done, fail) => {
    const req = request(new URL(path, base), { method, headers, agent }, (res) => {
      const chunks = [];
      res.on("data", (chunk) => chunks.push(chunk));
      res.on("end", () => {
        const text = Buffer.concat(chunks).toString("utf8");
        done({ status: res.statusCode, body: text ? JSON.parse(text) : null });
      });
    });
    req.on("error", fail);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

const rate = (count, ms) => (count / (ms / 1000)).toFixed(1);

const shop = await startBackend();
const proxy = await startFlakyProxy(shop.url);
const app = await startSignedIn({ url: proxy.url }, "offline-delivery-bench");
try {
  const driver = app.driver;
  const page = {
    driver,
    cart: new CartPage(driver),
    form: new PaymentForm(driver),
    cashier: new CashierScreen(driver),
  };
  for (const id of PRODUCTS) {
    await control(app, shop, "/__test/stock", { product_id: id, warehouse_id: 1, quantity: 1e6 });
  }
  await driver.wait(
    () =>
      driver.executeScript(
        "return document.querySelectorAll('.catalog-card').length > 0 && !document.querySelector('.catalog-refreshing');",
      ),
    60000,
  );
  if (!(await turnOfflineModeOn(driver, page.cashier))) {
    console.log("(no mode checkbox in the settings panel: the mode was set in local storage)");
  }
  const stored = async () => (await call(shop.url, "GET", "/__test/sales")).body.count;
  const since = (await call(shop.url, "GET", "/__test/requests?limit=1")).body.last_id;

  await proxy.setMode("down");
  await page.cashier.recheckConnection();
  await waitForPill(page.cashier, (text) => text.startsWith("Offline"), '"Offline"', 40000);
  const selling = Date.now();
  for (let index = 0; index < SALES; index += 1) {
    await sellForCash(page, demoBarcode("8991", PRODUCTS[index % PRODUCTS.length]), "bench");
  }
  const sold = Date.now() - selling;
  await waitForPill(page.cashier, (text) => text === `Offline · ${SALES} antre`, "the queue");

  const before = await stored();
  await proxy.setMode("pass");
  const started = Date.now();
  await page.cashier.recheckConnection();
  let first = 0;
  let now = before;
  // The longest wait for the next stored sale: a delivery that stops and waits shows here.
  let longest = { ms: 0, after: 0 };
  let previous = started;
  while (now < before + SALES) {
    if (Date.now() - started > 600000) throw new Error(`${now - before} of ${SALES} delivered`);
    await sleep(25);
    const count = await stored();
    if (count === now) continue;
    const at = Date.now();
    if (!first) first = at;
    if (at - previous > longest.ms) longest = { ms: at - previous, after: now - before };
    previous = at;
    now = count;
  }
  const last = Date.now();
  await waitForPill(page.cashier, (text) => !text.includes("antre"), 'no "antre"', 30000);

  // The same forms, straight to the backend under new keys.
  const posts = (
    await call(
      shop.url,
      "GET",
      `/__test/requests?path=${SALES_PATH}&method=POST&since=${since}&limit=1000`,
    )
  ).body.requests.filter((post) => post.status === 200);
  const forms = [...new Map(posts.map((post) => [post.headers["Idempotency-Key"], post])).values()];
  const sent = (
    await call(
      shop.url,
      "GET",
      `/__test/requests?path=${SALES_PATH}&method=POST&since=${since}&limit=1000`,
    )
  ).body.requests;
  const login = await call(shop.url, "POST", "/go-api/auth/login", {
    headers: {
      "Content-Type": "application/x-www-form-urlencoded",
      "X-App-Secret": "rvl-desk-01",
      "X-Device-ID": "bench-floor",
    },
    body: new URLSearchParams({
      username: "kasir",
      password: "kasir123",
      app_secret: "rvl-desk-01",
      device_id: "bench-floor",
    }).toString(),
  });
  const headers = (post) => ({
    "Content-Type": post.headers["Content-Type"],
    Authorization: `Bearer ${login.body.data.access_token}`,
    "Idempotency-Key": `bench-floor-${randomUUID()}`,
  });
  const direct = Date.now();
  for (const post of forms) {
    const answer = await call(shop.url, "POST", SALES_PATH, {
      headers: headers(post),
      body: post.body,
    });
    if (answer.status !== 200) throw new Error(`floor post: ${JSON.stringify(answer.body)}`);
  }
  const directMs = Date.now() - direct;

  const bridged = Date.now();
  for (const post of forms) {
    const reply = await app.invoke("api_request", {
      request: {
        url: `${shop.url}${SALES_PATH}`,
        method: "POST",
        headers: headers(post),
        body: post.body,
      },
    });
    if (!reply.ok || reply.value.status !== 200) {
      throw new Error(`host floor post: ${JSON.stringify(reply)}`);
    }
  }
  const bridgedMs = Date.now() - bridged;
  await waitFor(async () => (await stored()) === before + 3 * SALES, 10000, "every floor sale");

  const deliveryMs = last - started;
  console.log(`offline delivery, ${SALES} sales on loopback (sold offline in ${sold} ms)`);
  console.log(
    `  through the app: ${deliveryMs} ms from the server's return to the last stored ` +
      `(${rate(SALES, deliveryMs)} sales/s); first stored after ${first - started} ms, ` +
      `then ${rate(SALES - 1, last - first)} sales/s`,
  );
  console.log(
    `  longest wait for the next stored sale: ${longest.ms} ms, after ${longest.after}; ` +
      `${sent.length} posts for ${SALES} sales`,
  );
  console.log(
    `  floor, straight to the backend (keep-alive): ${directMs} ms (${rate(SALES, directMs)} sales/s)`,
  );
  console.log(
    `  floor, the host's API command from the page: ${bridgedMs} ms (${rate(SALES, bridgedMs)} sales/s)`,
  );
  console.log(
    `  delivery / direct floor: ${(deliveryMs / directMs).toFixed(1)}×, ` +
      `steady delivery / host floor: ${((last - first) / ((bridgedMs * (SALES - 1)) / SALES)).toFixed(1)}×`,
  );
} finally {
  await app.stop().catch(() => {});
  await proxy.stop();
  await shop.stop();
  agent.destroy();
}
