// The catalogue panel on a large assortment: a warehouse of PRODUCTS products
// (default 100 000) from the demo backend's generator. Reports the backend's
// start with that seed, the first paint of the panel from the local cache
// after a restart (the backend's rows held back), one filter keystroke until
// the grid has been redrawn, and the web process's memory with the panel open,
// beside the same with the demo assortment (about 300 products).
// Run inside tests/support/with-session.sh --display (see bench/README.md).
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { processTree, repoRoot, sleep, startApp } from "../../tests/e2e/harness.mjs";
import { CashierScreen, certificateDir } from "../../tests/e2e/frame-support.mjs";
import { freshSignIn } from "../../tests/e2e/fresh-sign-in.mjs";
import { control } from "../../tests/e2e/cart-support.mjs";

const buildDir = join(repoRoot, process.env.BUILD_DIR ?? "build");
const large = Number(process.env.PRODUCTS ?? 100000);
const runs = Number(process.env.RUNS ?? 1);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function startShop(products) {
  const data = mkdtempSync(join(tmpdir(), "ruvel-catalogue-bench-"));
  const certs = certificateDir();
  execFileSync(join(repoRoot, "tools", "test-ca.sh"), [certs], { stdio: "ignore" });
  const args = ["--port", "0", "--data", data, "--cert", join(certs, "server.crt")];
  args.push("--key", join(certs, "server.key"), "--test-controls");
  if (products > 0) args.push("--seed-products", String(products));
  const started = performance.now();
  const child = spawn(join(buildDir, "ruvel-demo-backend"), args, {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const url = await new Promise((done, fail) => {
    child.once("exit", (code) => fail(new Error(`backend exited with ${code}`)));
    createInterface({ input: child.stdout }).once("line", (line) => done(line.trim()));
  });
  return {
    url,
    startMs: performance.now() - started,
    async stop() {
      const gone = new Promise((done) => child.once("exit", done));
      child.kill("SIGTERM");
      await gone;
      rmSync(data, { recursive: true, force: true });
    },
  };
}

/**
 * Memory of this app's web content processes, in MiB: only those under our
 * own driver, as other apps may run on the machine at the same time. RSS and
 * PSS count shared library pages (PSS shares them with every other WebKit
 * program running); USS, the pages only these processes hold, is the figure
 * to compare two builds by.
 */
function webProcessMiB(app) {
  const kib = { rss: 0, pss: 0, uss: 0 };
  for (const proc of processTree(app.driverPid)) {
    if (!proc.cmdline.some((part) => part.includes("WebKitWebProcess"))) continue;
    const rollup = readFileSync(`/proc/${proc.pid}/smaps_rollup`, "utf8");
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(rollup)?.[1] ?? 0);
    kib.rss += field("Rss");
    kib.pss += field("Pss");
    kib.uss += field("Private_Clean") + field("Private_Dirty");
  }
  return { rss: kib.rss / 1024, pss: kib.pss / 1024, uss: kib.uss / 1024 };
}

const cardCount = (driver) =>
  driver.executeScript("return document.querySelectorAll('.catalog-card').length;");

async function waitForCards(driver, timeout) {
  const started = Date.now();
  while (Date.now() - started < timeout) {
    if ((await cardCount(driver)) > 0) return;
    await sleep(50);
  }
  throw new Error("no catalogue cards");
}

/** Waits until the shown product count has stayed the same for two seconds. */
async function waitForSteadyCount(driver, timeout) {
  const count = () =>
    driver.executeScript("return document.querySelector('.catalog-count')?.textContent ?? '';");
  const started = Date.now();
  let last = await count();
  while (Date.now() - started < timeout) {
    await sleep(2000);
    const now = await count();
    if (now === last) return;
    last = now;
  }
  throw new Error("the catalogue kept growing");
}

/**
 * Waits until the catalogue's rows are stored in pages, written to the end, by
 * this run (an earlier shop's complete pages in the same profile do not count).
 */
async function waitForStoredPages(app, since, timeout) {
  const started = Date.now();
  const loaded = await app.invoke("sql:load", { db: "sqlite:ruvel-pos.db" });
  while (Date.now() - started < timeout) {
    const answer = await app.invoke("sql:select", {
      db: loaded.value,
      query:
        "SELECT complete FROM pos_product_catalog_pages WHERE complete = 1 AND updated_at >= $1",
      values: [since],
    });
    if (answer.ok && answer.value.length > 0) return;
    await sleep(500);
  }
  throw new Error("the catalogue's pages were never stored");
}

// In the page: one character into the filter field. "shown" is the start of
// the frame that shows the redrawn grid (the first change under the panel's
// list, then the next animation frame); "settled" is the task after the frame
// after the keystroke, which also counts the filter's later slices that run
// before it.
const KEYSTROKE = `
  const [character, done] = arguments;
  const field = document.querySelector('input[name="catalog-search"]');
  const list = document.querySelector('.catalog-scroll');
  field.focus();
  const result = { shown: null, settled: null };
  const finish = () => result.shown !== null && result.settled !== null && done(result);
  const observer = new MutationObserver(() => {
    observer.disconnect();
    requestAnimationFrame(() => {
      result.shown = performance.now() - started;
      finish();
    });
  });
  observer.observe(list, { childList: true, subtree: true, characterData: true, attributes: true });
  // The same cards as before: nothing to redraw, nothing to time.
  setTimeout(() => {
    if (result.shown !== null) return;
    observer.disconnect();
    result.shown = -1;
    finish();
  }, 2000);
  const started = performance.now();
  document.execCommand('insertText', false, character);
  requestAnimationFrame(() => setTimeout(() => {
    result.settled = performance.now() - started;
    finish();
  }, 0));`;

async function measure(products) {
  const shop = await startShop(products);
  const since = Date.now();
  let app = await startApp();
  try {
    await freshSignIn(app, shop, 120000);
    await waitForCards(app.driver, 180000);
    // Until the backend's rows are in and written to the cache.
    await app.driver.wait(
      () => app.driver.executeScript("return !document.querySelector('.catalog-refreshing');"),
      180000,
    );
    // Until the rows are stored page by page as well, which a restart reads first.
    await waitForStoredPages(app, since, 180000);

    await control(app, shop, "/__test/faults", {
      path: "/go-api/pos/desktop/products",
      method: "GET",
      mode: "slow",
      delay_ms: 60000,
      count: 1,
    });
    await app.stop();
    app = await startApp();
    await new CashierScreen(app.driver).waitUntilShown(120000);
    await waitForCards(app.driver, 120000);
    // The paint mark is set in the task after the frame that showed the cards.
    await app.driver.wait(
      () =>
        app.driver.executeScript(
          "return performance.getEntriesByName('ruvel-catalog-cache-painted').length > 0;",
        ),
      20000,
    );
    const firstPaint = await app.driver.executeScript(`
      const load = performance.getEntriesByName('ruvel-catalog-load')[0];
      const painted = performance.getEntriesByName('ruvel-catalog-cache-painted')[0];
      return load && painted ? painted.startTime - load.startTime : null;`);

    // Keystrokes while the rest of the cached rows is still being read, then
    // again once all of them are in.
    const typeFilter = async () => {
      const times = [];
      for (const character of ["e", "d", "i", "s", "i"]) {
        times.push(await app.driver.executeAsyncScript(KEYSTROKE, character));
        await sleep(150);
      }
      for (let index = 0; index < 5; index += 1) {
        await app.driver.executeScript(
          "document.querySelector('input[name=\"catalog-search\"]').focus(); document.execCommand('delete');",
        );
      }
      // A delete can be lost while the page is busy reading the cache: the
      // filter is emptied again until it reads empty, so every run measures
      // the whole list shown.
      for (let tries = 0; tries < 20; tries += 1) {
        await sleep(200);
        const left = await app.driver.executeScript(
          "const field = document.querySelector('input[name=\"catalog-search\"]'); return field.value;",
        );
        if (left === "") break;
        console.error(`the filter still held ${JSON.stringify(left)} after the deletes`);
        await app.driver.executeScript(
          "const field = document.querySelector('input[name=\"catalog-search\"]'); field.focus(); field.select(); document.execCommand('delete');",
        );
      }
      return times;
    };
    const keystrokesWhileReading = await typeFilter();
    await waitForSteadyCount(app.driver, 180000);
    const keystrokes = await typeFilter();
    await sleep(1000);
    const memory = webProcessMiB(app);
    const count = await app.driver.executeScript(
      "return document.querySelector('.catalog-count').textContent;",
    );
    return {
      shopStartMs: shop.startMs,
      firstPaint,
      keystrokesWhileReading,
      keystrokes,
      memory,
      count,
    };
  } finally {
    await app.stop();
    await shop.stop();
  }
}

const shownOf = (times) => median(times.map((time) => time.shown).filter((time) => time >= 0));
const settledOf = (times) => median(times.map((time) => time.settled));
const line = (label, result) =>
  `${label.padEnd(24)} ${result.count.padStart(16)}  backend start ${result.shopStartMs.toFixed(0)} ms` +
  `  first paint from cache ${result.firstPaint?.toFixed(1)} ms` +
  `  keystroke to the grid shown ${shownOf(result.keystrokes).toFixed(1)} ms` +
  ` (max ${Math.max(...result.keystrokes.map((time) => time.shown)).toFixed(1)};` +
  ` settled ${settledOf(result.keystrokes).toFixed(1)} ms;` +
  ` while the cache is still read ${shownOf(result.keystrokesWhileReading).toFixed(1)} ms)` +
  `  web process RSS ${result.memory.rss.toFixed(0)} MiB` +
  ` (PSS ${result.memory.pss.toFixed(0)}, USS ${result.memory.uss.toFixed(0)} MiB)`;
/** Each figure the median over the runs (a keystroke's over every keystroke of them). */
function medianOf(results) {
  const of = (pick) => median(results.map(pick));
  return {
    count: results.at(-1).count,
    shopStartMs: of((result) => result.shopStartMs),
    firstPaint: of((result) => result.firstPaint),
    keystrokes: results.flatMap((result) => result.keystrokes),
    keystrokesWhileReading: results.flatMap((result) => result.keystrokesWhileReading),
    memory: {
      rss: of((result) => result.memory.rss),
      pss: of((result) => result.memory.pss),
      uss: of((result) => result.memory.uss),
    },
  };
}

for (const [label, products] of [
  ["demo assortment", 0],
  [`${large} products`, large],
]) {
  const results = [];
  for (let run = 0; run < runs; run += 1) {
    results.push(await measure(products));
    if (runs > 1) console.log(line(`${label} #${run + 1}`, results.at(-1)));
  }
  console.log(line(runs > 1 ? `${label} median` : label, medianOf(results)));
}
