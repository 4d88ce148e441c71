import { readText } from "../records/read";

// Backend dates and times as the cashier reads them, in local time, written by
// hand in the form the platform gives for Indonesian: medium date, short time
// ("13 Des 2026, 08.05"). Only ISO-style text is read, so every engine reads the
// same texts the same way.

export const MONTHS_SHORT: readonly string[] = [
  "Jan",
  "Feb",
  "Mar",
  "Apr",
  "Mei",
  "Jun",
  "Jul",
  "Agu",
  "Sep",
  "Okt",
  "Nov",
  "Des",
];

// Date, then optionally "T" (or a blank) and a time with an optional offset.
const BACKEND_DATE =
  /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?\s*(Z|[+-]\d{2}(?::?\d{2})?)?)?$/i;

function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

function offsetMinutes(zone: string): number {
  if (zone.toUpperCase() === "Z") return 0;
  const sign = zone.startsWith("-") ? -1 : 1;
  const digits = zone.slice(1).replace(":", "");
  const hours = Number(digits.slice(0, 2));
  const minutes = digits.length > 2 ? Number(digits.slice(2, 4)) : 0;
  return sign * (hours * 60 + minutes);
}

/**
 * The moment a backend date text names, or null when it cannot be read. A
 * date without a time is that day's local midnight (not midnight UTC, which
 * would show the previous day west of Greenwich); a time without an offset is
 * local; a blank between date and time counts as "T".
 */
export function parseBackendDateTime(text: string): Date | null {
  const match = BACKEND_DATE.exec(text.trim());
  if (!match) return null;
  const [, y, mo, d, h = "0", mi = "0", s = "0", fraction = "", zone] = match;
  const [year, month, day, hour, minute, second] = [y, mo, d, h, mi, s].map(Number);
  const millis = Number(fraction.padEnd(3, "0").slice(0, 3));
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  if (hour > 23 || minute > 59 || second > 59) return null;
  if (zone) {
    const utc = Date.UTC(year, month - 1, day, hour, minute, second, millis);
    return new Date(utc - offsetMinutes(zone) * 60_000);
  }
  const local = new Date(year, month - 1, day, hour, minute, second, millis);
  // Years 0–99 would be taken as 1900–1999.
  local.setFullYear(year);
  return local;
}

const pad2 = (value: number) => String(value).padStart(2, "0");

/** "13 Des 2026, 08.05" in local time. */
export function formatLocalDateTime(date: Date): string {
  const day = `${date.getDate()} ${MONTHS_SHORT[date.getMonth()]} ${date.getFullYear()}`;
  return `${day}, ${pad2(date.getHours())}.${pad2(date.getMinutes())}`;
}

/** "2026-12-13 08:05:09" in local time: how the shop writes a sale's date, e.g. on a receipt. */
export function formatBackendDateTime(date: Date): string {
  const year = String(date.getFullYear()).padStart(4, "0");
  const day = `${year}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
  return `${day} ${pad2(date.getHours())}:${pad2(date.getMinutes())}:${pad2(date.getSeconds())}`;
}

/** A backend date-time for the screen: "-" when empty, unreadable text unchanged. */
export function formatDateTime(value: unknown): string {
  const text = readText(value);
  if (text.trim() === "") return "-";
  const date = parseBackendDateTime(text);
  return date ? formatLocalDateTime(date) : text;
}

/**
 * The local calendar date `days` days from today as YYYY-MM-DD. Built from the
 * local fields: toISOString gives the UTC date, which in UTC+7 is still
 * yesterday until 07:00.
 */
export function localDateString(days = 0): string {
  const date = new Date();
  date.setDate(date.getDate() + Math.trunc(Number.isFinite(days) ? days : 0));
  const year = String(date.getFullYear()).padStart(4, "0");
  return `${year}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}
