import { formatAmount } from "./amount";

// Screens and receipts write rupiah differently ("Rp12.500" on the cashier
// screen, "Rp 12.500" on printed lines, "- Rp12.500" for a drawer that is
// short); every one of them goes through here with its own options.

export interface RupiahOptions {
  /** A blank between "Rp" and the digits: "Rp 12.500" instead of "Rp12.500". */
  gap?: boolean;
  /**
   * How a negative amount reads:
   * - "sign" (the default): the minus stays with the digits, "Rp-1.500" ("Rp -1.500" with a gap);
   * - "before": the minus comes before the currency, "- Rp1.500";
   * - "absolute": no minus at all, for places whose label already says which way ("Kelebihan").
   */
  negative?: "sign" | "before" | "absolute";
}

/** A whole-rupiah amount behind "Rp", through `formatAmount`. */
export function formatRupiah(value: number, options: RupiahOptions = {}): string {
  const { gap = false, negative = "sign" } = options;
  const prefix = gap ? "Rp " : "Rp";
  if (negative === "sign") return prefix + formatAmount(value);
  const magnitude = formatAmount(Math.abs(value));
  // A value that rounds to zero reads "Rp0", never "- Rp0".
  const minus = negative === "before" && value < 0 && magnitude !== "0";
  return (minus ? "- " : "") + prefix + magnitude;
}
