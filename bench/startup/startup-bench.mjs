// Cold start to first paint of the app beside a bare GTK + WebKitGTK window
// (the floor), and the idle memory (PSS) of each program's processes, measured alone.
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

// Idle memory, each program alone: paint, settle, take the PSS of the host (UI) process and
// of the web engine's processes, then end them all before the other program starts, so no
// shared library page is split between the two.
const memoryRuns = Number(process.env.MEMORY_RUNS ?? 3);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function kindOf(pid, rootPid) {
  if (pid === rootPid) return "host";
  const cmdline = readFileSync(`/proc/${pid}/cmdline`, "utf8");
  if (cmdline.includes("WebKitWebProcess")) return "web";
  if (cmdline.includes("WebKitNetworkProcess")) return "network";
  return "other";
}

const alive = (pid) => {
  try {
    return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
  } catch {
    return false;
  }
};

async function idleMemory(binary) {
  const { child, painted } = startTimed(binary, { RUVEL_BENCH_FIRST_PAINT: "stay" });
  await painted;
  await sleep(5000);
  const family = descendants(child.pid);
  const kib = { host: 0, web: 0, network: 0, other: 0 };
  for (const pid of family) kib[kindOf(pid, child.pid)] += pssKiB(pid);
  child.kill();
  const started = Date.now();
  while (family.some(alive)) {
    if (Date.now() - started > 15000) throw new Error(`${binary}: processes outlive it`);
    await sleep(100);
  }
  return kib;
}

async function medianMemory(binary) {
  const samples = [];
  for (let i = 0; i < memoryRuns; i++) samples.push(await idleMemory(binary));
  const out = {};
  for (const kind of ["host", "web", "network", "other"]) {
    out[kind] = stats(samples.map((m) => m[kind])).median;
  }
  out.total = stats(samples.map((m) => m.host + m.web + m.network + m.other)).median;
  return out;
}

const appMemory = await medianMemory(`${build}/ruvel-pos-desktop`);
const floorMemory = await medianMemory(`${build}/bench/bench-bare-window`);
const mib = (k) => (k / 1024).toFixed(1).padStart(7);
console.log(`idle PSS, each alone (MiB, median of ${memoryRuns}):`);
console.log("                      host      web  network    other    total");
for (const [name, m] of [
  ["bare window (floor)", floorMemory],
  ["Ruvel POS", appMemory],
]) {
  console.log(
    `${name.padEnd(20)}${mib(m.host)}  ${mib(m.web)}  ${mib(m.network)}  ${mib(m.other)}  ${mib(m.total)}`,
  );
}
console.log(
  `ratio app / floor (total PSS):    ${(appMemory.total / floorMemory.total).toFixed(2)}`,
);
