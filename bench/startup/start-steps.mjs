// Where start-up time goes: runs the bare window and the app in turns with RUVEL_START_TRACE
// (development builds) and prints, for each step either program reports, the median
// milliseconds since it was spawned. Run inside tests/support/with-session.sh --display.
import { spawn } from "node:child_process";
import { resolve } from "node:path";

const build = resolve(import.meta.dirname, "../..", process.env.BUILD_DIR ?? "build");
const runs = Number(process.env.RUNS ?? 9);
const programs = [
  ["bare window", `${build}/bench/bench-bare-window`],
  ["Ruvel POS", `${build}/ruvel-pos-desktop`],
];

// Steps in the order they came in one run; a step seen twice in a run keeps its first time.
async function traceOnce(binary) {
  const spawned = Number(process.hrtime.bigint()) / 1e6;
  const child = spawn(binary, [], {
    env: { ...process.env, RUVEL_START_TRACE: "1", RUVEL_BENCH_FIRST_PAINT: "exit" },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let text = "";
  child.stderr.on("data", (chunk) => (text += chunk));
  await new Promise((done) => child.on("exit", done));
  const steps = new Map();
  for (const line of text.split("\n")) {
    const match = /^start ([\d.]+) ms {2}(.*)$/.exec(line);
    if (match && !steps.has(match[2])) steps.set(match[2], Number(match[1]) - spawned);
  }
  return steps;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const samples = new Map(programs.map(([name]) => [name, []]));
for (let i = 0; i < runs; i++) {
  for (const [name, binary] of programs) samples.get(name).push(await traceOnce(binary));
}
for (const [name, runsOf] of samples) {
  console.log(`${name} (median ms since spawn, ${runs} runs):`);
  for (const step of runsOf[0].keys()) {
    const times = runsOf.map((steps) => steps.get(step)).filter((t) => t !== undefined);
    console.log(`${median(times).toFixed(1).padStart(8)}  ${step}`);
  }
}
