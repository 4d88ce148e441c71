// From a stored sale to the last receipt byte at the ESC/POS emulator, for a
// receipt of LINES lines (default 30): print data fetch, mapping, layout,
// bitmap, PNG, host raster and send, from the app's own marks, cold (first
// print after start) and warm (median of RUNS more), beside the renderer
// alone: the same block, as the app laid it out, drawn and encoded in the page
// without the app around it. Goal: ≤ 500 ms warm.
// Run inside tests/support/with-session.sh --display (see bench/README.md).
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import { CartPage, control, demoBarcode } from "../../tests/e2e/cart-support.mjs";
import { PaymentForm } from "../../tests/e2e/checkout-support.mjs";
import {
  EMULATOR_PRINTER,
  emulatorJobs,
  startEmulator,
} from "../../tests/e2e/emulator-support.mjs";
import { startBackend } from "../../tests/e2e/frame-support.mjs";
import { startSignedIn } from "../../tests/e2e/fresh-sign-in.mjs";
import { reloadPage } from "../../tests/e2e/harness.mjs";

const LINES = Number(process.env.LINES ?? 30);
const RUNS = Number(process.env.RUNS ?? 5);
const FLOOR_RUNS = 10;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// In the page: the markup and stylesheet of every receipt block laid out.
const CAPTURE_BLOCKS = `
  window.__receiptBlocks = [];
  new MutationObserver((changes) => {
    for (const change of changes) for (const node of change.addedNodes) {
      if (node.tagName !== 'IFRAME') continue;
      const doc = node.contentDocument;
      const block = doc?.querySelector('.receipt');
      if (block) window.__receiptBlocks.push({
        html: block.outerHTML,
        css: [...doc.querySelectorAll('style')].map((s) => s.textContent).join('\\n'),
        width: block.offsetWidth,
      });
    }
  }).observe(document.body, { childList: true });`;

// In the page: the renderer alone on a captured block: SVG image, canvas, PNG.
const RENDER_ALONE = `
  const [captured, done] = arguments;
  const frame = document.createElement('iframe');
  frame.style.cssText = 'position:fixed;left:-20000px;top:0;border:0;width:' + captured.width + 'px;height:1px';
  document.body.append(frame);
  const doc = frame.contentDocument;
  doc.open(); doc.write('<!DOCTYPE html><html><head><meta charset="utf-8"></head><body style="margin:0"></body></html>'); doc.close();
  const style = doc.createElement('style'); style.textContent = captured.css; doc.head.append(style);
  const holder = doc.createElement('div'); holder.innerHTML = captured.html; doc.body.append(holder);
  const block = holder.firstElementChild;
  const width = captured.width, height = block.scrollHeight;
  const started = performance.now();
  const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="' + width + '" height="' + height + '">' +
    '<foreignObject width="100%" height="100%">' +
    '<div xmlns="http://www.w3.org/1999/xhtml" style="margin:0;width:' + width + 'px;background:#ffffff">' +
    '<style>' + captured.css.replace(/[<&]/g, (c) => (c === '<' ? '&lt;' : '&amp;')) + '</style>' +
    new XMLSerializer().serializeToString(block) + '</div></foreignObject></svg>';
  const image = new Image();
  image.onload = () => {
    const canvas = document.createElement('canvas');
    canvas.width = width; canvas.height = height;
    const context = canvas.getContext('2d');
    context.fillStyle = '#ffffff'; context.fillRect(0, 0, width, height);
    context.drawImage(image, 0, 0, width, height);
    const png = canvas.toDataURL('image/png');
    const took = performance.now() - started;
    frame.remove();
    done({ took, height, bytes: png.length });
  };
  image.onerror = () => { frame.remove(); done({ error: 'image failed' }); };
  image.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svg);`;

const MARKS = [
  ["print data fetch", "ruvel-receipt-start", "ruvel-receipt-data"],
  ["mapping", "ruvel-receipt-data", "ruvel-receipt-mapped"],
  ["layout", "ruvel-receipt-mapped", "ruvel-receipt-laid-out"],
  ["bitmap", "ruvel-receipt-laid-out", "ruvel-receipt-drawn"],
  ["PNG", "ruvel-receipt-drawn", "ruvel-receipt-encoded"],
  ["host raster + send", "ruvel-receipt-encoded", "ruvel-receipt-sent"],
];

const out = mkdtempSync(join(tmpdir(), "ruvel-receipt-bench-"));
const emulator = await startEmulator(out);
const backend = await startBackend();
const app = await startSignedIn(backend, "receipt-bench");
try {
  const driver = app.driver;
  const cart = new CartPage(driver);
  const form = new PaymentForm(driver);
  // The printer is read when the screen starts.
  await reloadPage(
    driver,
    `localStorage.setItem('ruvel-printer', arguments[0]);
     localStorage.setItem('ruvel-receipt-paper', '58')`,
    EMULATOR_PRINTER,
  );
  await driver.wait(
    async () => (await driver.findElements(By.css('[data-testid="cashier-screen"]'))).length > 0,
    60000,
  );
  await driver.executeScript(CAPTURE_BLOCKS);

  const sellable = [];
  for (let id = 1; sellable.length < LINES + 20 && id < 200; id += 1) {
    await control(app, backend, "/__test/stock", {
      product_id: id,
      warehouse_id: 1,
      quantity: 10000,
    });
    sellable.push(id);
  }

  /** One sale of LINES products; resolves with the step times of its print. */
  async function sellAndPrint() {
    await driver.executeScript("performance.clearMarks();");
    const jobsBefore = emulatorJobs(out).length;
    const chosen = [...sellable];
    for (let line = 0; line < LINES; line += 1) {
      await cart.scan(demoBarcode("8991", chosen[line]));
      await cart.waitForRows((rows) => rows.length === line + 1, `line ${line + 1}`);
    }
    await cart.focusSearch();
    await cart.press(Key.F10);
    await form.waitOpen(true, 60000);
    // The amount is pre-filled with the total: paid exactly.
    await form.chord(Key.CONTROL, Key.ENTER);
    await form.waitOpen(false, 60000);
    await cart.waitForRows((rows) => rows.length === 0, "an empty cart");
    await driver.wait(async () => emulatorJobs(out).length > jobsBefore, 20000);
    const job = emulatorJobs(out).at(-1);
    const marks = await driver.executeScript(
      `const marks = Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, m.startTime]));
       return { marks, origin: performance.timeOrigin };`,
    );
    const steps = Object.fromEntries(
      MARKS.map(([name, from, to]) => [name, marks.marks[to] - marks.marks[from]]),
    );
    steps["to the last byte"] = job.at - (marks.origin + marks.marks["ruvel-receipt-start"]);
    return steps;
  }

  const cold = await sellAndPrint();
  const warm = [];
  for (let run = 0; run < RUNS; run += 1) warm.push(await sellAndPrint());

  const blocks = await driver.executeScript("return window.__receiptBlocks;");
  const captured = blocks.at(-1);
  const alone = [];
  let height = 0;
  for (let run = 0; run < FLOOR_RUNS; run += 1) {
    const result = await driver.executeAsyncScript(RENDER_ALONE, captured);
    if (result.error) throw new Error(result.error);
    alone.push(result.took);
    height = result.height;
  }

  const names = [...MARKS.map(([name]) => name), "to the last byte"];
  const warmMedian = Object.fromEntries(
    names.map((name) => [name, median(warm.map((s) => s[name]))]),
  );
  const total = warmMedian["to the last byte"];
  console.log(`receipt of ${LINES} lines, 58 mm: 384 × ${height} dots`);
  for (const name of names) {
    const share =
      name === "to the last byte" ? "" : ` (${((warmMedian[name] / total) * 100).toFixed(0)} %)`;
    console.log(
      `  ${name.padEnd(20)} cold ${cold[name].toFixed(1).padStart(7)} ms   warm ${warmMedian[name].toFixed(1).padStart(7)} ms${share}`,
    );
  }
  console.log(
    `renderer alone (same block, bitmap + PNG): ${median(alone).toFixed(1)} ms (median of ${FLOOR_RUNS})`,
  );
  console.log(
    `warm, stored sale to the last byte: ${total.toFixed(1)} ms (goal ≤ 500 ms; median of ${RUNS})`,
  );
} finally {
  await app.stop();
  await backend.stop();
  await emulator.stop();
  rmSync(out, { recursive: true, force: true });
}
