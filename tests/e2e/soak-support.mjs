// A day's work at the till through the real window: sales of three scanned products paid in
// cash (with a receipt when a printer is chosen), a hold and recall now and then, catalogue
// searches, and at intervals a sample of memory, DOM size and one scan-to-line time.
import { readFileSync } from "node:fs";
import { By, Key } from "selenium-webdriver";
import { CartPage, control, demoBarcode } from "./cart-support.mjs";
import { PaymentForm } from "./checkout-support.mjs";
import { processTree } from "./harness.mjs";

export const SOAK_PRODUCTS = [1, 2, 3, 4, 5, 6, 7, 8];

// In the page: the time of the last typed character and of the frame after a cart row appears.
const INSTALL_PROBE = `
  if (!window.__soak) {
    const probe = (window.__soak = { lastKey: 0, lineAt: 0, rows: 0 });
    window.addEventListener('input', () => (probe.lastKey = performance.now()), true);
    new MutationObserver(() => {
      const rows = document.querySelectorAll('.cart-row').length;
      if (rows > probe.rows) requestAnimationFrame(() => (probe.lineAt = performance.now()));
      probe.rows = rows;
    }).observe(document.body, { childList: true, subtree: true });
  }`;

const PAGE_FIGURES = `return {
  nodes: document.getElementsByTagName('*').length,
  frames: document.querySelectorAll('iframe').length,
  layers: document.querySelectorAll('.modal-layer').length,
  heap: (performance.memory && performance.memory.usedJSHeapSize) || 0,
};`;

/**
 * PSS, USS (Private_Clean + Private_Dirty) and Private_Dirty of one process in KiB. PSS
 * splits a shared page among every process mapping it, so it moves with what else runs on
 * the machine; USS counts only the pages this process alone holds, which still takes in a
 * library page no other program maps at the moment; Private_Dirty is what the process
 * itself wrote (its heaps, mostly), whatever else runs.
 */
export function processMemoryKiB(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    const field = (name) =>
      Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(rollup)?.[1] ?? 0);
    const dirty = field("Private_Dirty");
    return { pss: field("Pss"), uss: field("Private_Clean") + dirty, dirty };
  } catch {
    return { pss: 0, uss: 0, dirty: 0 };
  }
}

/** Which of the host's processes `entry` is: "host", "web", "network" or null. */
function processKind(entry, hostPid) {
  if (entry.pid === hostPid) return "host";
  const command = entry.cmdline.join(" ");
  if (command.includes("WebKitWebProcess")) return "web";
  if (command.includes("WebKitNetworkProcess")) return "network";
  return null;
}

/** familyMemory's shape with every figure 0: no process measured. */
export function noMemory() {
  return {
    host: 0,
    web: 0,
    network: 0,
    uss: { host: 0, web: 0, network: 0 },
    dirty: { host: 0, web: 0, network: 0 },
  };
}

/**
 * PSS, USS and Private_Dirty in MiB of `hostPid` and of WebKit's web and network processes
 * under it, e.g. `{ host: 91.4, web: 142.1, network: 26.7, uss: { host: 60.2, ... },
 * dirty: { host: 40.1, ... } }`. The pids
 * seen are added to `pids`, for a caller that waits for them to end.
 */
export function familyMemory(hostPid, pids = []) {
  const memory = noMemory();
  for (const entry of processTree(hostPid)) {
    pids.push(entry.pid);
    const kind = processKind(entry, hostPid);
    if (!kind) continue;
    const { pss, uss, dirty } = processMemoryKiB(entry.pid);
    memory[kind] += pss / 1024;
    memory.uss[kind] += uss / 1024;
    memory.dirty[kind] += dirty / 1024;
  }
  return memory;
}

/**
 * The memory of this app's host and its web engine's processes (see familyMemory):
 * only this app's, found under its own driver, as other apps may be running.
 */
export function appMemory(app) {
  const host = processTree(app.driverPid).find(
    (entry) =>
      entry.cmdline[0]?.endsWith("ruvel-pos-desktop") && entry.cmdline.includes("--automation"),
  );
  return host ? familyMemory(host.pid) : null;
}

export class TillDay {
  constructor(app, backend) {
    this.app = app;
    this.backend = backend;
    this.driver = app.driver;
    this.cart = new CartPage(app.driver);
    this.form = new PaymentForm(app.driver);
    this.sold = 0;
  }

  /** `printer`: the receipt printer every sale prints to (none: no receipts). */
  async prepare({ printer = "" } = {}) {
    if (printer) {
      await this.driver.executeScript(
        "localStorage.setItem('ruvel-printer', arguments[0]);",
        printer,
      );
    }
    for (const id of SOAK_PRODUCTS) {
      await control(this.app, this.backend, "/__test/stock", {
        product_id: id,
        warehouse_id: 1,
        quantity: 1000000,
      });
    }
    await this.driver.executeScript(INSTALL_PROBE);
  }

  /** Scans one product and resolves to the scan-to-line time in ms. */
  async scanOne(id) {
    const before = await this.driver.executeScript("return window.__soak.rows;");
    await this.cart.focusSearch();
    await this.cart.scan(demoBarcode("8991", id));
    const probe = await this.driver.wait(async () => {
      const seen = await this.driver.executeScript("return window.__soak;");
      return seen.rows > before && seen.lineAt > seen.lastKey ? seen : null;
    }, 20000);
    return probe.lineAt - probe.lastKey;
  }

  async pay() {
    await this.cart.focusSearch();
    await this.cart.press(Key.F10);
    await this.form.waitOpen(true, 20000);
    await this.form.chord(Key.CONTROL, Key.ENTER);
    await this.form.waitOpen(false, 30000);
    await this.cart.waitForRows((rows) => rows.length === 0, "an empty cart", 30000);
    this.sold += 1;
  }

  async holdAndRecall() {
    await this.cart.focusSearch();
    await this.cart.press(Key.F7);
    await this.driver.wait(
      () => this.driver.executeScript("return document.activeElement?.dataset.confirm === 'true';"),
      10000,
    );
    await this.cart.press(Key.ENTER);
    await this.cart.waitForRows((rows) => rows.length === 0, "the held cart gone", 20000);
    await this.cart.press(Key.F8);
    const row = await this.driver.wait(async () => {
      const rows = await this.driver.findElements(By.css('[data-testid="open-order-row"]'));
      return rows.length > 0 ? rows[0] : null;
    }, 10000);
    await row.click();
    await this.cart.waitForRows((rows) => rows.length > 0, "the recalled cart", 20000);
  }

  async searchCatalogue(text) {
    const field = await this.driver.findElements(By.css('input[name="catalog-search"]'));
    if (field.length === 0) return;
    await field[0].sendKeys(text);
    await field[0].sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
  }

  /** One customer: three products, sometimes parked and recalled, paid in cash. */
  async sale(index) {
    let scanToLine = 0;
    for (let i = 0; i < 3; i += 1) {
      const took = await this.scanOne(SOAK_PRODUCTS[(index + i) % SOAK_PRODUCTS.length]);
      if (i === 0) scanToLine = took;
    }
    if (index % 7 === 3) await this.holdAndRecall();
    if (index % 5 === 1) await this.searchCatalogue("indo");
    await this.pay();
    return scanToLine;
  }

  async sample(sale, scanToLine) {
    const page = await this.driver.executeScript(PAGE_FIGURES);
    return { sale, at: Date.now(), scanToLine, ...page, memory: appMemory(this.app) };
  }
}
