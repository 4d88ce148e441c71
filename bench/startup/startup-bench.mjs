// Cold start to first paint of the app beside a bare GTK + WebKitGTK window
// (the floor), and the idle memory (PSS) of all the app's processes.
// Run inside tests/support/with-session.sh --display (see bench/README.md).
import { spawn } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { resolve } from "node:path";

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

function descendants(rootPid) {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // gone
    }
  }
  const family = [rootPid];
  for (let i = 0; i < family.length; i++) {
    for (const [pid, ppid] of parents) if (ppid === family[i]) family.push(pid);
  }
  return family;
}

function pssKiB(pid) {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  return Number(/^Pss:\s+(\d+) kB/m.exec(rollup)[1]);
}

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { min: s[0], median: s[Math.floor(s.length / 2)], max: s[s.length - 1] };
};
const fmt = ({ min, median, max }) =>
  `median ${median.toFixed(0)}  (min ${min.toFixed(0)}, max ${max.toFixed(0)})`;

async function measure(binary) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const { child, painted } = startTimed(binary, { RUVEL_BENCH_FIRST_PAINT: "exit" });
    times.push(await painted);
    await new Promise((r) => child.on("exit", r));
  }
  return stats(times);
}

const floor = await measure(`${build}/bench/bench-bare-window`);
const app = await measure(`${build}/ruvel-pos-desktop`);
console.log(`first paint, bare window (floor): ${fmt(floor)} ms`);
console.log(`first paint, Ruvel POS:           ${fmt(app)} ms`);
console.log(`ratio app / floor (medians):      ${(app.median / floor.median).toFixed(2)}`);

// Idle memory: paint, then settle for a few seconds.
const { child, painted } = startTimed(`${build}/ruvel-pos-desktop`, {
  RUVEL_BENCH_FIRST_PAINT: "stay",
});
await painted;
await new Promise((r) => setTimeout(r, 5000));
const family = descendants(child.pid);
let total = 0;
for (const pid of family) total += pssKiB(pid);
console.log(`idle PSS of ${family.length} processes: ${(total / 1024).toFixed(1)} MiB`);
const floorRun = startTimed(`${build}/bench/bench-bare-window`, {
  RUVEL_BENCH_FIRST_PAINT: "stay",
});
await floorRun.painted;
await new Promise((r) => setTimeout(r, 5000));
let floorTotal = 0;
for (const pid of descendants(floorRun.child.pid)) floorTotal += pssKiB(pid);
console.log(`idle PSS, bare window (floor):    ${(floorTotal / 1024).toFixed(1)} MiB`);
child.kill();
floorRun.child.kill();
