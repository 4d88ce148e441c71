// How a soak sample reads beside its floor: figures per process, PSS and USS, and the
// ratio of the app's whole memory to the bare window's.
import { noMemory } from "../../tests/e2e/soak-support.mjs";

const KINDS = ["host", "web", "network"];

export const CSV_HEAD =
  "sales,host_mib,web_mib,network_mib,host_uss_mib,web_uss_mib,network_uss_mib," +
  "host_dirty_mib,web_dirty_mib,network_dirty_mib,total_mib,total_uss_mib,total_dirty_mib," +
  "elements,scan_to_line_ms";

/** One CSV line: PSS, USS and Private_Dirty of each process, then each in all (MiB). */
export function csvRow(label, memory, nodes = "", scanToLine = "") {
  const m = memory ?? noMemory();
  const pss = KINDS.map((kind) => m[kind]);
  const uss = KINDS.map((kind) => m.uss[kind]);
  const dirty = KINDS.map((kind) => m.dirty[kind]);
  const sum = (list) => list.reduce((a, b) => a + b, 0);
  return [label, ...pss, ...uss, ...dirty, sum(pss), sum(uss), sum(dirty), nodes, scanToLine]
    .map((v) => (typeof v === "number" ? Number(v.toFixed(1)) : v))
    .join(",");
}

const total = (memory) => KINDS.reduce((sum, kind) => sum + memory[kind], 0);
const totalUss = (memory) => KINDS.reduce((sum, kind) => sum + memory.uss[kind], 0);
const totalDirty = (memory) => KINDS.reduce((sum, kind) => sum + memory.dirty[kind], 0);

/** "PSS host 91 web 142 network 27 = 260 MiB; USS host 60 … = 180 MiB; dirty …". */
export function formatMemory(memory) {
  if (!memory) return "memory not found";
  const part = (pick, sum) =>
    KINDS.map((kind) => `${kind} ${pick(kind).toFixed(0)}`).join(" ") + ` = ${sum.toFixed(0)} MiB`;
  return (
    `PSS ${part((kind) => memory[kind], total(memory))}; ` +
    `USS ${part((kind) => memory.uss[kind], totalUss(memory))}; ` +
    `dirty ${part((kind) => memory.dirty[kind], totalDirty(memory))}`
  );
}

/**
 * The last sample and the mean of the samples from the 50th sale on (the day's level),
 * each as a ratio to the floor, PSS, USS and Private_Dirty.
 */
export function reportFloorRatio(samples, floor) {
  const measured = samples.filter((sample) => sample.memory);
  if (measured.length === 0) return;
  const last = measured[measured.length - 1];
  const level = measured.filter((sample) => sample.sale >= 50);
  const mean = (pick) => level.reduce((sum, s) => sum + pick(s.memory), 0) / level.length;
  const ratio = (value, base) => `${value.toFixed(0)} MiB = ${(value / base).toFixed(2)}×`;
  const figures = [
    ["PSS", total],
    ["USS", totalUss],
    ["dirty", totalDirty],
  ];
  console.log(
    "floor: bare window " +
      figures.map(([name, sum]) => `${name} ${sum(floor).toFixed(0)} MiB`).join(", "),
  );
  const against = (pick) =>
    figures.map(([name, sum]) => `${name} ${ratio(pick(sum), sum(floor))}`).join(", ");
  console.log(`after ${last.sale} sales: ${against((sum) => sum(last.memory))} the floor`);
  if (level.length > 0) console.log(`mean from sale 50 on: ${against(mean)} the floor`);
}
