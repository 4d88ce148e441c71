// A whole day at the till through the real window (SALES, default 400, each with its receipt
// at the ESC/POS emulator), sampled every
// EVERY sales: memory (PSS, USS and Private_Dirty) of the host, web and network processes, the page's
// element count and one scan-to-line time, beside the floor of a bare GTK + WebKitGTK window
// measured alone before the day starts. Writes soak.csv, floor.csv and soak.svg (a small
// plot) to OUT. Run inside tests/support/with-session.sh --display (see bench/README.md).
import { mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { startBackend } from "../../tests/e2e/frame-support.mjs";
import { startSignedIn } from "../../tests/e2e/fresh-sign-in.mjs";
import { TillDay } from "../../tests/e2e/soak-support.mjs";
import {
  EMULATOR_PRINTER,
  emulatorJobs,
  startEmulator,
} from "../../tests/e2e/emulator-support.mjs";
import { bareWindowFloor } from "./bare-floor.mjs";
import { soakPlot } from "./soak-plot.mjs";
import { CSV_HEAD, csvRow, formatMemory, reportFloorRatio } from "./soak-report.mjs";

const sales = Number(process.env.SALES ?? 400);
const every = Number(process.env.EVERY ?? 20);
const out = process.env.OUT ?? "build/soak";
const build = resolve(import.meta.dirname, "../..", process.env.BUILD_DIR ?? "build");

mkdirSync(join(out, "receipts"), { recursive: true });
const floor = await bareWindowFloor(`${build}/bench/bench-bare-window`, {
  runs: Number(process.env.FLOOR_RUNS ?? 3),
});
console.log(`bare window (floor): ${formatMemory(floor)}`);
writeFileSync(join(out, "floor.csv"), [CSV_HEAD, csvRow("floor", floor)].join("\n") + "\n");
const emulator = await startEmulator(join(out, "receipts"));
const shop = await startBackend();
const app = await startSignedIn(shop, "soak-bench-sign-in");
const samples = [];
try {
  const day = new TillDay(app, shop);
  await day.prepare({ printer: EMULATOR_PRINTER });
  const started = Date.now();
  for (let index = 0; index < sales; index += 1) {
    const scanToLine = await day.sale(index);
    if ((index + 1) % every === 0 || index === 0) {
      const sample = await day.sample(index + 1, scanToLine);
      samples.push(sample);
      console.log(
        `${sample.sale} sales, ${((Date.now() - started) / 60000).toFixed(1)} min: ` +
          `${formatMemory(sample.memory)}, ` +
          `${sample.nodes} elements, scan-to-line ${scanToLine.toFixed(0)} ms`,
      );
    }
  }
} finally {
  await app.stop();
  await shop.stop();
  await emulator.stop();
  console.log(`receipts at the emulator: ${emulatorJobs(join(out, "receipts")).length}`);
  const rows = samples.map((s) => csvRow(s.sale, s.memory, s.nodes, s.scanToLine));
  writeFileSync(join(out, "soak.csv"), [CSV_HEAD, ...rows].join("\n") + "\n");
  writeFileSync(join(out, "soak.svg"), soakPlot(samples));
  console.log(`wrote ${join(out, "soak.csv")}, floor.csv and soak.svg`);
  reportLevelling(samples);
  reportFloorRatio(samples, floor);
}

/**
 * The day's second quarter against its last: a leak of even 1 MiB or one
 * element a sale shows as a rise here over hundreds of sales, while a warm-up
 * in the first quarter does not count. Sets a failing exit code on a rise.
 */
function reportLevelling(all) {
  if (all.length < 8) return;
  const quarter = Math.floor(all.length / 4);
  const mean = (list, pick) => list.reduce((sum, item) => sum + pick(item), 0) / list.length;
  const second = all.slice(quarter, 2 * quarter);
  const last = all.slice(all.length - quarter);
  const checks = [
    ["host", (item) => item.memory?.host ?? 0, "MiB", (early) => early * 0.1 + 5],
    ["web", (item) => item.memory?.web ?? 0, "MiB", (early) => early * 0.1 + 5],
    ["host USS", (item) => item.memory?.uss.host ?? 0, "MiB", (early) => early * 0.1 + 5],
    ["web USS", (item) => item.memory?.uss.web ?? 0, "MiB", (early) => early * 0.1 + 5],
    ["host dirty", (item) => item.memory?.dirty.host ?? 0, "MiB", (early) => early * 0.1 + 5],
    ["web dirty", (item) => item.memory?.dirty.web ?? 0, "MiB", (early) => early * 0.1 + 5],
    ["elements", (item) => item.nodes, "", () => 2],
    ["scan-to-line", (item) => item.scanToLine, "ms", (early) => early * 0.2],
  ];
  for (const [name, pick, unit, allowance] of checks) {
    const early = mean(second, pick);
    const late = mean(last, pick);
    const level = late <= early + allowance(early);
    console.log(
      `${name}: second quarter ${early.toFixed(1)}${unit}, last quarter ${late.toFixed(1)}${unit}` +
        ` — ${level ? "level" : "ROSE"}`,
    );
    if (!level) process.exitCode = 1;
  }
}
