import { readLocal } from "../../core/storage";

/** Receipt paper width in millimetres. Stored values outside the three lay out as 58 mm. */
export type PaperSize = "58" | "76" | "80";

export const PAPER_KEY = "ruvel-receipt-paper";
export const DEFAULT_PAPER: PaperSize = "58";

export const PAPER_CHOICES: ReadonlyArray<{ value: PaperSize; label: string }> = [
  { value: "58", label: "58 mm (32 karakter)" },
  { value: "76", label: "76 mm (42 karakter)" },
  { value: "80", label: "80 mm (48 karakter)" },
];

const COLUMNS: Record<string, number> = { "58": 32, "76": 42, "80": 48 };
// One printer dot per image pixel: 8 dots per mm on the printable width.
const PIXELS: Record<string, number> = { "58": 384, "76": 576, "80": 640 };

export function receiptColumns(paper: string): number {
  return COLUMNS[paper] ?? 32;
}

export function receiptPixelWidth(paper: string): number {
  return PIXELS[paper] ?? 384;
}

export function receiptFontSize(paper: string): number {
  return paper === "58" ? 18 : 20;
}

export function separatorLine(paper: string): string {
  return "-".repeat(receiptColumns(paper));
}

/** The stored paper size as text, "58" when nothing is stored. */
export function storedPaper(): string {
  return readLocal(PAPER_KEY) ?? DEFAULT_PAPER;
}
