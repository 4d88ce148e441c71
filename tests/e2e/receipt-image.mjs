// Raster receipts as the emulator received them: the GS v 0 picture read from a
// job, 1-bit PNG files for the golden images, and a comparison with masked bands.
import { deflateSync, inflateSync, crc32 } from "node:zlib";

export const DRAWER_PULSE = Buffer.from([0x1b, 0x70, 0x00, 0x19, 0xfa]);

/** { width, height, rows: Buffer[] } of the first GS v 0 picture in a job; bit 7 is the leftmost dot. */
export function rasterOf(job) {
  const at = job.indexOf(Buffer.from([0x1d, 0x76, 0x30, 0x00]));
  if (at < 0) throw new Error("no raster picture in the job");
  const bytesPerRow = job[at + 4] + job[at + 5] * 256;
  const height = job[at + 6] + job[at + 7] * 256;
  const start = at + 8;
  const rows = [];
  for (let y = 0; y < height; y += 1) {
    rows.push(job.subarray(start + y * bytesPerRow, start + (y + 1) * bytesPerRow));
  }
  return { width: bytesPerRow * 8, height, rows };
}

export const dot = (image, x, y) => (image.rows[y][x >> 3] >> (7 - (x & 7))) & 1;

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body) >>> 0);
  return Buffer.concat([length, body, crc]);
}

const SIGNATURE = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);

/** A 1-bit greyscale PNG, black dots as 0 (black) in the file. */
export function encodePng(image) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(image.width, 0);
  header.writeUInt32BE(image.height, 4);
  header[8] = 1; // bit depth
  header[9] = 0; // greyscale
  const raw = Buffer.concat(
    image.rows.flatMap((row) => [Buffer.from([0]), Buffer.from(row.map((byte) => ~byte & 0xff))]),
  );
  return Buffer.concat([
    SIGNATURE,
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

/** Reads back a PNG written by encodePng (1-bit, no row filters). */
export function decodePng(file) {
  let offset = 8;
  let width = 0;
  let height = 0;
  const data = [];
  while (offset < file.length) {
    const length = file.readUInt32BE(offset);
    const type = file.toString("latin1", offset + 4, offset + 8);
    const body = file.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
    } else if (type === "IDAT") data.push(body);
    offset += length + 12;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = Math.ceil(width / 8) + 1;
  const rows = [];
  for (let y = 0; y < height; y += 1) {
    rows.push(Buffer.from(raw.subarray(y * stride + 1, (y + 1) * stride).map((b) => ~b & 0xff)));
  }
  return { width, height, rows };
}

function inkRuns(image, y) {
  const runs = [];
  for (let x = 0; x < image.width; x += 1) {
    if (!dot(image, x, y)) continue;
    const last = runs.at(-1);
    if (last && last.end === x - 1) last.end = x;
    else runs.push({ start: x, end: x });
  }
  return runs;
}

/**
 * Rows of dashed rules: many ink runs of one length at one spacing, from edge to
 * edge of the text area (text never is). Adjacent rule rows form one band [top, bottom].
 */
export function dashedRules(image) {
  const bands = [];
  for (let y = 0; y < image.height; y += 1) {
    const runs = inkRuns(image, y);
    if (runs.length < 20) continue;
    const inner = runs.slice(1, -1).map((run) => run.end - run.start);
    const gaps = runs.slice(1).map((run, index) => run.start - runs[index].end);
    const evenly = (lengths) => Math.max(...lengths) - Math.min(...lengths) <= 1;
    const even = evenly(inner) && evenly(gaps);
    const spread = runs[0].start < 30 && runs.at(-1).end > image.width - 30;
    if (!even || !spread) continue;
    const last = bands.at(-1);
    if (last && last[1] >= y - 1) last[1] = y;
    else bands.push([y, y]);
  }
  return bands;
}

/** Text lines between two rows: runs of rows with ink, as [top, bottom]. */
export function textLines(image, top, bottom) {
  const lines = [];
  for (let y = top; y <= bottom; y += 1) {
    const inked = image.rows[y].some((byte) => byte !== 0);
    if (!inked) continue;
    const last = lines.at(-1);
    if (last && last[1] === y - 1) last[1] = y;
    else lines.push([y, y]);
  }
  return lines;
}

/** Dots that differ outside the masked boxes ({ x0, y0, x1, y1 }, inclusive). */
export function differingDots(actual, expected, masks) {
  const masked = (x, y) => masks.some((m) => x >= m.x0 && x <= m.x1 && y >= m.y0 && y <= m.y1);
  let count = 0;
  for (let y = 0; y < Math.min(actual.height, expected.height); y += 1) {
    for (let x = 0; x < Math.min(actual.width, expected.width); x += 1) {
      if (!masked(x, y) && dot(actual, x, y) !== dot(expected, x, y)) count += 1;
    }
  }
  return count;
}
