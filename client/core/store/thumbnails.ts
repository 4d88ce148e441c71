import { cacheThumbnail, loadThumbnails } from "./localStore";
import { onSessionReset } from "../frame/sessionReset";
import { createThumbnailStore } from "./thumbnailStore";

const SRC_ATTRIBUTE = /src\s*=\s*(?:"([^"]*)"|'([^']*)')/i;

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

/** The client's one picture store, backed by the local thumbnail cache. */
export const thumbnails = createThumbnailStore(
  { loadCached: loadThumbnails, fetchAndCache: cacheThumbnail },
  thumbnailMap,
);

// Another shop's pictures are never shown; their memory goes with the shop.
onSessionReset((reset) => {
  if (reset.kind === "shopChange") thumbnails.clear();
});

export async function prefetchThumbnails(
  products: Array<Record<string, unknown>>,
  host: string,
): Promise<void> {
  if (!host) return;
  await thumbnails.want(
    host,
    products.map((product) => thumbnailUrl(product, host)),
  );
}
