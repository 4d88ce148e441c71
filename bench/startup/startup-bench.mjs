// Cold start to first paint of the app beside a bare GTK + WebKitGTK window
// (the floor), and the idle memory (PSS and USS) of each program's processes, measured alone.
// Run inside tests/support/with-session.sh --display (see bench/README.md).
import { spawn } from "node:child_process";
import { resolve } from "node:path";
import { measureAlone } from "../soak/bare-floor.mjs";

const build = resolve(import.meta.dirname, "../..", process.env.BUILD_DIR ?? "build");
const runs = Number(process.env.RUNS ?? 5);

function startTimed(binary, env) {
  const started = process.hrtime.bigint();
  const child = spawn(binary, [], {
    env: { ...process.env, ...env },
    stdio: ["ignore", "pipe", "ignore"],
  });
  const painted = new Promise((done, fail) => {
    let out = "";
    child.stdout.on("data", (chunk) => {
      out += chunk;
      if (out.includes("first-paint")) done(Number(process.hrtime.bigint() - started) / 1e6);
    });
    child.on("exit", (code) => fail(new Error(`${binary} exited with ${code} before painting`)));
  });
  return { child, painted };
}

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { min: s[0], median: s[Math.floor(s.length / 2)], max: s[s.length - 1] };
};
const fmt = ({ min, median, max }) =>
  `median ${median.toFixed(0)}  (min ${min.toFixed(0)}, max ${max.toFixed(0)})`;

// Floor and app take turns (floor, app, floor, app…), so a machine that slows down or speeds
// up during the run moves both alike; each pair gives its own ratio, and their spread says how
// far one figure can be trusted.
async function timeOnce(binary) {
  const { child, painted } = startTimed(binary, { RUVEL_BENCH_FIRST_PAINT: "exit" });
  const ms = await painted;
  await new Promise((r) => child.on("exit", r));
  return ms;
}

// One pair first, not counted: the first start after a build reads every library from disk.
await timeOnce(`${build}/bench/bench-bare-window`);
await timeOnce(`${build}/ruvel-pos-desktop`);
const floorTimes = [];
const appTimes = [];
for (let i = 0; i < runs; i++) {
  floorTimes.push(await timeOnce(`${build}/bench/bench-bare-window`));
  appTimes.push(await timeOnce(`${build}/ruvel-pos-desktop`));
}
const floor = stats(floorTimes);
const app = stats(appTimes);
const pairRatios = stats(appTimes.map((ms, i) => ms / floorTimes[i]));
console.log(`first paint, bare window (floor): ${fmt(floor)} ms`);
console.log(`first paint, Ruvel POS:           ${fmt(app)} ms`);
console.log(`ratio app / floor (medians):      ${(app.median / floor.median).toFixed(2)}`);
console.log(
  `ratio app / floor (${runs} pairs):      median ${pairRatios.median.toFixed(2)}  ` +
    `(min ${pairRatios.min.toFixed(2)}, max ${pairRatios.max.toFixed(2)})`,
);

// Idle memory, each program alone: paint, settle, take the PSS of the host (UI) process and
// of the web engine's processes, then end them all before the other program starts, so no
// shared library page is split between the two.
const memoryRuns = Number(process.env.MEMORY_RUNS ?? 3);
const kinds = ["host", "web", "network"];
function medians(samples) {
  const out = {};
  for (const kind of kinds) out[kind] = stats(samples.map((m) => m[kind])).median;
  out.total = stats(samples.map((m) => kinds.reduce((sum, kind) => sum + m[kind], 0))).median;
  return out;
}

// Taking turns here too, each program still alone.
const appSamples = [];
const floorSamples = [];
for (let i = 0; i < memoryRuns; i++) {
  appSamples.push(await measureAlone(`${build}/ruvel-pos-desktop`));
  floorSamples.push(await measureAlone(`${build}/bench/bench-bare-window`));
}
const mib = (value) => value.toFixed(1).padStart(7);
const figures = { pss: (sample) => sample, uss: (sample) => sample.uss };
function table(title, measure) {
  const floorMemory = medians(floorSamples.map(figures[measure]));
  const appMemory = medians(appSamples.map(figures[measure]));
  console.log(`${title}, each alone (MiB, median of ${memoryRuns}):`);
  console.log("                      host      web  network    total");
  for (const [name, m] of [
    ["bare window (floor)", floorMemory],
    ["Ruvel POS", appMemory],
  ]) {
    console.log(
      `${name.padEnd(20)}${mib(m.host)}  ${mib(m.web)}  ${mib(m.network)}  ${mib(m.total)}`,
    );
  }
  const label = `ratio app / floor (total ${measure.toUpperCase()}):`.padEnd(34);
  console.log(`${label}${(appMemory.total / floorMemory.total).toFixed(2)}`);
}
table("idle PSS", "pss");
table("idle USS", "uss");
