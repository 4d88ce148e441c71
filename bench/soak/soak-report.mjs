// How a soak sample reads beside its floor: figures per process, PSS and USS, and the
// ratio of the app's whole memory to the bare window's.
const KINDS = ["host", "web", "network"];

export const CSV_HEAD =
  "sales,host_mib,web_mib,network_mib,host_uss_mib,web_uss_mib,network_uss_mib," +
  "total_mib,total_uss_mib,elements,scan_to_line_ms";

/** One CSV line: PSS, then USS, of each process and in all (MiB). */
export function csvRow(label, memory, nodes = "", scanToLine = "") {
  const m = memory ?? { host: 0, web: 0, network: 0, uss: { host: 0, web: 0, network: 0 } };
  const pss = KINDS.map((kind) => m[kind]);
  const uss = KINDS.map((kind) => m.uss[kind]);
  const sum = (list) => list.reduce((a, b) => a + b, 0);
  return [label, ...pss, ...uss, sum(pss), sum(uss), nodes, scanToLine]
    .map((v) => (typeof v === "number" ? Number(v.toFixed(1)) : v))
    .join(",");
}

const total = (memory) => KINDS.reduce((sum, kind) => sum + memory[kind], 0);
const totalUss = (memory) => KINDS.reduce((sum, kind) => sum + memory.uss[kind], 0);

/** "PSS host 91 web 142 network 27 = 260 MiB; USS host 60 … = 180 MiB". */
export function formatMemory(memory) {
  if (!memory) return "memory not found";
  const part = (pick, sum) =>
    KINDS.map((kind) => `${kind} ${pick(kind).toFixed(0)}`).join(" ") + ` = ${sum.toFixed(0)} MiB`;
  return (
    `PSS ${part((kind) => memory[kind], total(memory))}; ` +
    `USS ${part((kind) => memory.uss[kind], totalUss(memory))}`
  );
}

/**
 * The last sample and the mean of the samples from the 50th sale on (the day's level),
 * each as a ratio to the floor, PSS and USS.
 */
export function reportFloorRatio(samples, floor) {
  const measured = samples.filter((sample) => sample.memory);
  if (measured.length === 0) return;
  const last = measured[measured.length - 1];
  const level = measured.filter((sample) => sample.sale >= 50);
  const mean = (pick) => level.reduce((sum, s) => sum + pick(s.memory), 0) / level.length;
  const ratio = (value, base) => `${value.toFixed(0)} MiB = ${(value / base).toFixed(2)}×`;
  const pssFloor = total(floor);
  const ussFloor = totalUss(floor);
  console.log(`floor: bare window PSS ${pssFloor.toFixed(0)} MiB, USS ${ussFloor.toFixed(0)} MiB`);
  console.log(
    `after ${last.sale} sales: PSS ${ratio(total(last.memory), pssFloor)}, ` +
      `USS ${ratio(totalUss(last.memory), ussFloor)} the floor`,
  );
  if (level.length > 0) {
    console.log(
      `mean from sale 50 on: PSS ${ratio(mean(total), pssFloor)}, ` +
        `USS ${ratio(mean(totalUss), ussFloor)} the floor`,
    );
  }
}
