// From the last character of a wedge scan to the line visible in the cart,
// beside the same backend requests made from the page without the UI (the
// search, then detail, last prices and stock together). Reported as
// (scan-to-line − 100 ms debounce) / requests alone, idle and while product
// thumbnails are being fetched six at a time; and for a scanner with an Enter
// suffix, where no debounce stands between the scan and its line. Then the
// same scans while selling offline: the mode on, the catalogue cached, the
// server gone, every line found and built from the local cache.
// Run inside tests/support/with-session.sh --display (see bench/README.md).
import { reloadPage, sleep } from "../../tests/e2e/harness.mjs";
import { CashierScreen, startBackend } from "../../tests/e2e/frame-support.mjs";
import { startSignedIn } from "../../tests/e2e/fresh-sign-in.mjs";
import { CartPage, demoBarcode } from "../../tests/e2e/cart-support.mjs";
import { Key } from "selenium-webdriver";

const runs = Number(process.env.RUNS ?? 15);
const DEBOUNCE_MS = 100;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// In the page: the time of every character typed and of the frame after a cart row appears.
const INSTALL_PROBES = `
  const probe = (window.__scanBench = { lastKey: 0, lineAt: 0, rows: 0 });
  window.addEventListener('input', () => (probe.lastKey = performance.now()), true);
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') probe.lastKey = performance.now();
  }, true);
  probe.rows = document.querySelectorAll('.cart-row').length;
  new MutationObserver(() => {
    const rows = document.querySelectorAll('.cart-row').length;
    if (rows > probe.rows) {
      probe.rows = rows;
      requestAnimationFrame(() => (probe.lineAt = performance.now()));
    }
  }).observe(document.body, { childList: true, subtree: true });`;

// In the page, through the app's own proxy command: sign-in of a separate device,
// so the app's own session stays valid.
const SIGN_IN = `
  const [host, done] = arguments;
  window.ruvelHost.invoke('api_request', { request: {
    url: host + '/go-api/auth/login', method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded', Accept: 'application/json',
               'X-App-Secret': 'rvl-desk-01', 'X-Device-ID': 'scan-bench' },
    body: 'username=kasir&password=kasir123&app_secret=rvl-desk-01&device_id=scan-bench' } })
    .then((answer) => done(JSON.parse(answer.body).data.access_token), (error) => done('ERR ' + error));`;

// In the page: the add-a-product requests of the app, timed, without the UI.
const REQUESTS_ALONE = `
  const [host, token, code, id, done] = arguments;
  const headers = { Accept: 'application/json', Authorization: 'Bearer ' + token,
                    'X-Authorization': 'Bearer ' + token };
  const call = (path, method = 'GET', body = null) =>
    window.ruvelHost.invoke('api_request', { request: { url: host + path, method,
      headers: body ? { ...headers, 'Content-Type': 'application/json' } : headers, body } });
  const started = performance.now();
  call('/go-api/pos/products?term=' + code + '&catg=0&limit=10&warehouse_id=1&customer_id=1')
    .then(() => Promise.all([
      call('/go-api/pos/product-detail?product_id=' + id + '&include_history=0&warehouse_id=1&customer_id=1'),
      call('/go-api/pos/product-last-prices?product_id=' + id + '&customer_id=1'),
      call('/go-api/pos/cart-correction', 'POST',
           JSON.stringify({ warehouse_id: '1', items: [{ product_id: id }] })),
    ]))
    .then(() => done(performance.now() - started), (error) => done('ERR ' + error));`;

// In the page: thumbnails fetched six at a time until stopped, as the catalogue does.
const START_THUMBNAILS = `
  const [host, token, done] = arguments;
  const headers = { Accept: 'application/json', Authorization: 'Bearer ' + token,
                    'X-Authorization': 'Bearer ' + token };
  window.ruvelHost.invoke('api_request', { request: {
      url: host + '/go-api/pos/desktop/products?warehouse_id=1', method: 'GET', headers } })
    .then((answer) => {
      const files = JSON.parse(answer.body).map((row) => row.image).filter(Boolean);
      const load = (window.__thumbLoad = { on: true, fetched: 0 });
      let next = 0;
      const worker = async () => {
        while (load.on) {
          const file = files[next++ % files.length];
          await window.ruvelHost.invoke('fetch_image',
            { url: host + '/assets/thumbsmini/' + encodeURIComponent(file) }).catch(() => {});
          load.fetched += 1;
        }
      };
      for (let i = 0; i < 6; i += 1) worker();
      done(files.length);
    }, (error) => done('ERR ' + error));`;

/** Scans one code and waits for its new cart row: the time from the last key, and the app's marks. */
async function scanToLine(driver, cart, code, label, enterSuffix) {
  await driver.executeScript("performance.clearMarks();");
  await cart.focusSearch();
  const before = await driver.executeScript("return window.__scanBench.rows;");
  if (enterSuffix) await cart.scanCodes([`${code}\n`]);
  else await cart.scan(code);
  let probe = null;
  const timing = await driver
    .wait(async () => {
      probe = await driver.executeScript("return window.__scanBench;");
      return probe.rows > before && probe.lineAt > probe.lastKey ? probe : null;
    }, 10000)
    .catch(async () => {
      const toast = await driver.executeScript(
        "return document.querySelector('[data-testid=\"toast\"]')?.textContent ?? '';",
      );
      throw new Error(`no line for ${code}: ${JSON.stringify(probe)} ${toast}`);
    });
  if (process.env.DEBUG_MARKS)
    console.log(
      label,
      JSON.stringify(
        await driver.executeScript(
          "return performance.getEntriesByType('mark').map((m) => [m.name, Math.round(m.startTime - window.__scanBench.lastKey)]);",
        ),
      ),
    );
  const marks = await driver.executeScript(
    "return Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, m.startTime]));",
  );
  return {
    took: timing.lineAt - timing.lastKey,
    lastKey: timing.lastKey,
    lineAt: timing.lineAt,
    marks,
  };
}

async function measure(app, cart, backend, token, firstProduct, label, enterSuffix = false) {
  const { driver } = app;
  const scans = [];
  const alone = [];
  const phases = { sent: [], search: [], held: [], product: [], shown: [] };
  for (let run = 0; run < runs; run += 1) {
    const id = firstProduct + run;
    const code = demoBarcode("8991", id);
    const { took, marks, ...timing } = await scanToLine(driver, cart, code, label, enterSuffix);
    scans.push(took);
    phases.sent.push(marks["ruvel-search-sent"] - timing.lastKey);
    phases.search.push(marks["ruvel-search-arrived"] - marks["ruvel-search-sent"]);
    phases.held.push(marks["ruvel-search-answered"] - timing.lastKey);
    phases.product.push(
      marks["ruvel-product-requests-answered"] - marks["ruvel-product-requests-sent"],
    );
    phases.shown.push(timing.lineAt - marks["ruvel-line-added"]);
    await sleep(150);
    const requests = await driver.executeAsyncScript(REQUESTS_ALONE, backend.url, token, code, id);
    if (typeof requests !== "number") throw new Error(String(requests));
    alone.push(requests);
    await sleep(150);
  }
  const scan = median(scans);
  const requests = median(alone);
  const waited = enterSuffix ? 0 : DEBOUNCE_MS;
  const ratio = (scan - waited) / requests;
  const goal = enterSuffix ? "goal: scan-to-line ≤ 40 ms" : `(scan-to-line − ${DEBOUNCE_MS})`;
  console.log(
    `${label}: scan-to-line ${scan.toFixed(1)} ms, requests alone ${requests.toFixed(1)} ms, ` +
      `${goal}; (scan-to-line − ${waited}) / requests = ${ratio.toFixed(2)} ` +
      `(goal ≤ 1.3; median of ${runs})`,
  );
  console.log(
    `  in the app: search sent ${median(phases.sent).toFixed(1)} ms after the last character, ` +
      `answered in ${median(phases.search).toFixed(1)} ms, taken up at ` +
      `${median(phases.held).toFixed(1)} ms; detail/prices/stock ` +
      `${median(phases.product).toFixed(1)} ms, line added to shown ${median(phases.shown).toFixed(1)} ms`,
  );
  return ratio;
}

/**
 * Scans while selling offline, from an empty cart as the first online run: no
 * request leaves, so the figure stands alone.
 */
async function measureOffline(app, cart, firstProduct, label, enterSuffix = false) {
  const { driver } = app;
  await cart.focusSearch();
  await cart.pressCtrl(Key.DELETE);
  await cart.waitForDialog("clear-cart-dialog");
  await cart.press(Key.ENTER);
  await cart.waitForRows((found) => found.length === 0, "an empty cart");
  await driver.executeScript(INSTALL_PROBES);
  const scans = [];
  const phases = { held: [], shown: [] };
  for (let run = 0; run < runs; run += 1) {
    const code = demoBarcode("8991", firstProduct + run);
    const { took, marks, ...timing } = await scanToLine(driver, cart, code, label, enterSuffix);
    scans.push(took);
    phases.held.push(marks["ruvel-search-answered"] - timing.lastKey);
    phases.shown.push(timing.lineAt - marks["ruvel-line-added"]);
    await sleep(150);
  }
  const scan = median(scans);
  const waited = enterSuffix ? 0 : DEBOUNCE_MS;
  console.log(
    `${label}: scan-to-line ${scan.toFixed(1)} ms; scan-to-line − ${waited} ms debounce = ` +
      `${(scan - waited).toFixed(1)} ms (goal ≤ 30 ms; median of ${runs})`,
  );
  console.log(
    `  in the app: found in the cache at ${median(phases.held).toFixed(1)} ms, ` +
      `line added to shown ${median(phases.shown).toFixed(1)} ms`,
  );
}

/**
 * The offline mode on and the page loaded again, so the catalogue is read and
 * cached from the server; then the server stops and the till knows it.
 */
async function goOffline(app, backend) {
  const { driver } = app;
  await reloadPage(driver, "localStorage.setItem('ruvel-offline-mode', '1')");
  const screen = await new CashierScreen(driver).waitUntilShown(60000);
  await driver.wait(
    () =>
      driver.executeScript(
        `return document.querySelectorAll('.catalog-card').length > 0 &&
           !document.querySelector('.catalog-refreshing') &&
           document.querySelector('input[name="customer-search"]').value !== '';`,
      ),
    60000,
  );
  await backend.stop();
  await driver.executeScript("window.dispatchEvent(new Event('offline'));");
  await driver.wait(
    async () => (await screen.status().catch(() => "")).startsWith("Offline"),
    20000,
  );
  await driver.executeScript(INSTALL_PROBES);
}

const backend = await startBackend();
// Signed in with an open register, so scans reach the cart.
const app = await startSignedIn(backend, "scan-to-line-bench");
try {
  await app.driver.executeScript(INSTALL_PROBES);
  const token = await app.driver.executeAsyncScript(SIGN_IN, backend.url);
  if (typeof token !== "string" || token.startsWith("ERR")) throw new Error(String(token));
  const cart = new CartPage(app.driver);

  if (process.env.DEBUG_MARKS) {
    await measure(app, cart, backend, token, 2, "idle");
    await measure(app, cart, backend, token, 2 + runs, "enter", true);
    process.exit(0);
  }
  await measure(app, cart, backend, token, 2, "idle");
  await measure(app, cart, backend, token, 2 + runs, "idle, Enter suffix", true);
  const thumbnails = await app.driver.executeAsyncScript(START_THUMBNAILS, backend.url, token);
  if (typeof thumbnails !== "number") throw new Error(String(thumbnails));
  await measure(
    app,
    cart,
    backend,
    token,
    2 + 2 * runs,
    `with thumbnails (${thumbnails} pictures, 6 at a time)`,
  );
  await measure(app, cart, backend, token, 2 + 3 * runs, "with thumbnails, Enter suffix", true);
  const fetched = await app.driver.executeScript(
    "window.__thumbLoad.on = false; return window.__thumbLoad.fetched;",
  );
  console.log(`thumbnails fetched during the second run: ${fetched}`);

  await goOffline(app, backend);
  await measureOffline(app, cart, 2 + 4 * runs, "offline, from the local cache");
  await measureOffline(
    app,
    cart,
    2 + 5 * runs,
    "offline, from the local cache, Enter suffix",
    true,
  );
} finally {
  await app.stop();
  await backend.stop();
}
