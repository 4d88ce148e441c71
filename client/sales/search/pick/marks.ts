// Performance marks of a pick, for the scan-to-line benchmark; cheap and
// harmless where the timeline is not read.
export type PickMark =
  | "ruvel-search-sent"
  | "ruvel-search-arrived"
  | "ruvel-search-answered"
  | "ruvel-product-requests-sent"
  | "ruvel-product-requests-answered"
  | "ruvel-line-added";

export function markPick(name: PickMark): void {
  try {
    globalThis.performance?.mark?.(name);
  } catch {
    // No timeline here.
  }
}
