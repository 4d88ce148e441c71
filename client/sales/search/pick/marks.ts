// Performance marks of a pick, for the scan-to-line benchmark; cheap and
// harmless where the timeline is not read.
import { markLatest } from "../../../core/timing/latestMark";

export type PickMark =
  | "ruvel-search-sent"
  | "ruvel-search-arrived"
  | "ruvel-search-answered"
  | "ruvel-product-requests-sent"
  | "ruvel-product-requests-answered"
  | "ruvel-line-added";

export function markPick(name: PickMark): void {
  markLatest(name);
}
