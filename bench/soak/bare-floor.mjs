// The floor of a day's memory: a bare GTK + WebKitGTK window (bench/startup/bare_window.cpp)
// measured alone, painted and settled, its processes gone before the day starts, so no
// shared page is split between it and the app.
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { familyMemory } from "../../tests/e2e/soak-support.mjs";

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const alive = (pid) => {
  try {
    return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
  } catch {
    return false;
  }
};

function painted(child, binary) {
  return new Promise((done, fail) => {
    let out = "";
    child.stdout.on("data", (chunk) => {
      out += chunk;
      if (out.includes("first-paint")) done();
    });
    child.on("exit", (code) => fail(new Error(`${binary} exited with ${code} before painting`)));
  });
}

/**
 * `binary` started alone, painted and settled: its memory as familyMemory gives it, taken
 * once every process of it has ended, so the next program measured shares no page with it.
 */
export async function measureAlone(binary, settleMs = 5000) {
  const child = spawn(binary, [], {
    env: { ...process.env, RUVEL_BENCH_FIRST_PAINT: "stay" },
    stdio: ["ignore", "pipe", "ignore"],
  });
  await painted(child, binary);
  await sleep(settleMs);
  const pids = [];
  const memory = familyMemory(child.pid, pids);
  child.kill();
  const started = Date.now();
  while (pids.some(alive)) {
    if (Date.now() - started > 15000) throw new Error(`${binary}: processes outlive it`);
    await sleep(100);
  }
  return memory;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** The bare window's memory (shaped as familyMemory's), each figure the median of `runs`. */
export async function bareWindowFloor(binary, { runs = 3, settleMs = 5000 } = {}) {
  const all = [];
  for (let i = 0; i < runs; i += 1) all.push(await measureAlone(binary, settleMs));
  const floor = { uss: {}, dirty: {} };
  for (const kind of ["host", "web", "network"]) {
    floor[kind] = median(all.map((m) => m[kind]));
    floor.uss[kind] = median(all.map((m) => m.uss[kind]));
    floor.dirty[kind] = median(all.map((m) => m.dirty[kind]));
  }
  return floor;
}
