// Performance marks of one receipt print, for the print benchmark; cheap and
// harmless where the timeline is not read.
import { markLatest } from "../../core/timing/latestMark";

export type ReceiptMark =
  | "ruvel-receipt-start"
  | "ruvel-receipt-data"
  | "ruvel-receipt-mapped"
  | "ruvel-receipt-laid-out"
  | "ruvel-receipt-drawn"
  | "ruvel-receipt-encoded"
  | "ruvel-receipt-sent";

export function markReceipt(name: ReceiptMark): void {
  markLatest(name);
}
