// A short round of a day's work (the full day is bench/soak), each sale with its receipt at
// the emulator: after it the page holds no more elements than after the first sales,
// nothing of receipt rendering or closed dialogs is left behind, every sale was stored once
// and printed once.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { EMULATOR_PRINTER, emulatorJobs, startEmulator } from "./emulator-support.mjs";
import { storedSales } from "./checkout-support.mjs";
import { startBackend } from "./frame-support.mjs";
import { startSignedIn } from "./fresh-sign-in.mjs";
import { TillDay } from "./soak-support.mjs";

const SALES = Number(process.env.RUVEL_SOAK_SALES ?? 16);
const WARM_UP = 4;
// The first samples after the warm-up and the last ones are compared as windows of this many,
// as a toast or the catalogue's window comes and goes. Memory is not judged here: over this
// few sales the web process swings as much as a bitmap kept per sale would add (bench/soak).
const WINDOW = 4;

describe("a short day at the till", () => {
  let shop;
  let app;
  let emulator;
  let out;
  before(async () => {
    out = mkdtempSync(join(tmpdir(), "ruvel-e2e-soak-"));
    emulator = await startEmulator(out);
    shop = await startBackend();
    app = await startSignedIn(shop, "soak-sign-in");
  });
  after(async () => {
    await app?.stop();
    await shop?.stop();
    await emulator?.stop();
    if (out) rmSync(out, { recursive: true, force: true });
  });

  it(`keeps the page from growing over ${SALES} sales`, async () => {
    const day = new TillDay(app, shop);
    await day.prepare({ printer: EMULATOR_PRINTER });
    const before = (await storedSales(app, shop, "")).length;
    let warm = null;
    let last = null;
    const samples = [];
    for (let index = 0; index < SALES; index += 1) {
      const scanToLine = await day.sale(index);
      const sample = await day.sample(index + 1, scanToLine);
      if (index + 1 === WARM_UP) warm = sample;
      last = sample;
      samples.push(sample);
      console.log(
        `sale ${sample.sale}: ${sample.nodes} elements, scan-to-line ${scanToLine.toFixed(0)} ms, ` +
          `web ${sample.memory?.web.toFixed(0)} MiB`,
      );
    }
    assert.equal(last.frames, 0, "a receipt frame was left in the page");
    assert.equal(last.layers, 0, "a dialog layer was left open");
    // The same screen (empty cart, no dialog) after more sales holds the same elements,
    // give or take a toast and the catalogue's rendered window.
    assert.ok(last.nodes <= warm.nodes + 40, `elements grew from ${warm.nodes} to ${last.nodes}`);
    if (SALES >= WARM_UP - 1 + 2 * WINDOW) {
      const earlySamples = samples.slice(WARM_UP - 1, WARM_UP - 1 + WINDOW);
      const lateSamples = samples.slice(-WINDOW);
      // An element left per sale: the leanest late screen outgrows the fullest early one.
      const mostEarly = Math.max(...earlySamples.map((sample) => sample.nodes));
      const fewestLate = Math.min(...lateSamples.map((sample) => sample.nodes));
      assert.ok(fewestLate <= mostEarly + 2, `elements rose from ${mostEarly} to ${fewestLate}`);
    }
    assert.equal((await storedSales(app, shop, "")).length - before, SALES);
    assert.equal(emulatorJobs(out).length, SALES, "one receipt per sale");
  });
});
