// A small SVG plot of soak samples: memory per process (MiB, left axis; PSS solid, USS
// dashed) and scan-to-line (ms, right axis) against sales. No dependencies: the plot is a
// few polylines.
const WIDTH = 640;
const HEIGHT = 320;
const PAD = 48;

function line(points, colour, dashed) {
  const path = points.map(([x, y]) => `${x.toFixed(1)},${y.toFixed(1)}`).join(" ");
  const dash = dashed ? ' stroke-dasharray="6 4"' : "";
  return `<polyline fill="none" stroke="${colour}" stroke-width="2"${dash} points="${path}"/>`;
}

const KINDS = ["host", "web", "network"];

export function soakPlot(samples) {
  const lastSale = Math.max(1, ...samples.map((s) => s.sale));
  const memoryTop =
    Math.max(
      1,
      ...samples.flatMap((s) =>
        s.memory ? KINDS.flatMap((kind) => [s.memory[kind], s.memory.uss[kind]]) : [],
      ),
    ) * 1.1;
  const timeTop = Math.max(1, ...samples.map((s) => s.scanToLine)) * 1.1;
  const x = (sale) => PAD + ((WIDTH - 2 * PAD) * sale) / lastSale;
  const y = (value, top) => HEIGHT - PAD - ((HEIGHT - 2 * PAD) * value) / top;
  const series = [
    ["host", "#1b7f6b", (s) => s.memory?.host ?? 0, memoryTop],
    ["web", "#2563eb", (s) => s.memory?.web ?? 0, memoryTop],
    ["network", "#9333ea", (s) => s.memory?.network ?? 0, memoryTop],
    ["scan-to-line", "#dc2626", (s) => s.scanToLine, timeTop],
  ];
  const ussSeries = [
    ["#1b7f6b", (s) => s.memory?.uss.host ?? 0],
    ["#2563eb", (s) => s.memory?.uss.web ?? 0],
    ["#9333ea", (s) => s.memory?.uss.network ?? 0],
  ];
  const lines = [
    ...series.map(([, colour, value, top]) =>
      line(
        samples.map((s) => [x(s.sale), y(value(s), top)]),
        colour,
      ),
    ),
    ...ussSeries.map(([colour, value]) =>
      line(
        samples.map((s) => [x(s.sale), y(value(s), memoryTop)]),
        colour,
        true,
      ),
    ),
  ];
  const legend = series.map(
    ([name, colour], i) =>
      `<text x="${PAD + i * 130}" y="20" fill="${colour}" font-size="12">${name}</text>`,
  );
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${HEIGHT}" font-family="sans-serif">
<rect width="100%" height="100%" fill="white"/>
<line x1="${PAD}" y1="${HEIGHT - PAD}" x2="${WIDTH - PAD}" y2="${HEIGHT - PAD}" stroke="#999"/>
<line x1="${PAD}" y1="${PAD}" x2="${PAD}" y2="${HEIGHT - PAD}" stroke="#999"/>
<text x="${WIDTH / 2}" y="${HEIGHT - 12}" font-size="12" text-anchor="middle">sales (0–${lastSale})</text>
<text x="8" y="${PAD - 8}" font-size="11">MiB ≤ ${memoryTop.toFixed(0)}</text>
<text x="${WIDTH - PAD}" y="${PAD - 8}" font-size="11" text-anchor="end">ms ≤ ${timeTop.toFixed(0)}</text>
${legend.join("\n")}
${lines.join("\n")}
</svg>
`;
}
