import { cacheThumbnail, loadThumbnails } from "./localStore";

const SRC_ATTRIBUTE = /src\s*=\s*(?:"([^"]*)"|'([^']*)')/i;
const PREFETCH_BATCH = 6;

/** The small picture of a product, always from the shop's own thumbnail folder. */
export function thumbnailUrl(product: Record<string, unknown>, host: string): string {
  try {
    const image = product.image_url ?? product.image;
    let raw = image === undefined || image === null ? "" : String(image).trim();
    if (raw === "" || !host) return "";
    if (raw.includes("src=")) {
      const match = SRC_ATTRIBUTE.exec(raw);
      if (match) raw = match[1] ?? match[2] ?? raw;
    }
    const base = host.replace(/\/+$/, "");
    const resolved = new URL(raw, `${base}/`);
    // A path ending in "/" names a folder, not a picture.
    const last = resolved.pathname.split("/").pop() ?? "";
    if (last === "") return "";
    let name = last;
    try {
      name = decodeURIComponent(last);
    } catch {
      // keep the segment as it stands
    }
    return `${base}/assets/thumbsmini/${encodeURIComponent(name)}`;
  } catch {
    return "";
  }
}

/** URL → data URL of every picture known in this process; the catalogue shows these first. */
export const thumbnailMap = new Map<string, string>();

export async function prefetchThumbnails(
  products: Array<Record<string, unknown>>,
  host: string,
): Promise<void> {
  if (!host) return;
  const cached = await loadThumbnails(host);
  for (const [url, data] of cached) thumbnailMap.set(url, data);
  const wanted: string[] = [];
  for (const product of products) {
    const url = thumbnailUrl(product, host);
    if (url !== "" && !cached.has(url) && !wanted.includes(url)) wanted.push(url);
  }
  for (let start = 0; start < wanted.length; start += PREFETCH_BATCH) {
    const batch = wanted.slice(start, start + PREFETCH_BATCH);
    const outcomes = await Promise.allSettled(batch.map((url) => cacheThumbnail(host, url)));
    outcomes.forEach((outcome, index) => {
      if (outcome.status === "fulfilled") thumbnailMap.set(batch[index], outcome.value);
    });
  }
}
