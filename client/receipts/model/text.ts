import { formatAmount, formatRupiah } from "../../core/format";
import { readNumber } from "../../core/records/read";

/** A value read as a number (missing or unreadable as 0) and grouped, without a currency sign. */
export function amountText(value: unknown): string {
  return formatAmount(readNumber(value));
}

/** "Rp " and the amount text; a negative keeps its minus by the digits: "Rp -50.000". */
export function rupiahText(value: unknown): string {
  return formatRupiah(readNumber(value), { gap: true });
}

function asText(value: unknown): string {
  if (value === undefined || value === null) return "";
  return String(value);
}

/** Tags dropped, white space runs (line breaks too) made one blank, trimmed. */
export function cleanText(value: unknown): string {
  return asText(value)
    .replace(/<[^>]*>/g, "")
    .replace(/\s+/g, " ")
    .trim();
}

/** Clean text broken into one line after every full stop. */
export function sentenceLines(value: unknown): string {
  return cleanText(value).replace(/\.\s*/g, ".\n").trim();
}

const HTML_ESCAPES: Record<string, string> = {
  "&": "&amp;",
  "<": "&lt;",
  ">": "&gt;",
  '"': "&quot;",
  "'": "&#39;",
};

export function escapeHtml(value: unknown): string {
  return asText(value).replace(/[&<>"']/g, (char) => HTML_ESCAPES[char]);
}
