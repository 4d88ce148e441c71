import type { Id } from "../api/encodings";
import { isRecord } from "../api/envelope";

// The one place where backend values become typed fields. Backend answers carry
// numbers as JSON numbers or as numeric text, and fields go missing or arrive
// with the wrong type; every reader answers its fallback then and never throws.

export type { Id };
export type RawRecord = Record<string, unknown>;

// Plain decimal text only: no hex, no "Infinity", no grouped "1.500.000".
const DECIMAL = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;

/** A finite number from a number or numeric text, else undefined. */
export function readOptionalNumber(value: unknown): number | undefined {
  if (typeof value === "number") return Number.isFinite(value) ? value : undefined;
  if (typeof value === "string") {
    const text = value.trim();
    if (!DECIMAL.test(text)) return undefined;
    const parsed = Number(text);
    return Number.isFinite(parsed) ? parsed : undefined;
  }
  return undefined;
}

/** "150000.5" → 150000.5; "", "abc", null or a missing value → `fallback`. */
export function readNumber(value: unknown, fallback = 0): number {
  return readOptionalNumber(value) ?? fallback;
}

/** Like readNumber, but null (not a number) where nothing readable was sent. */
export function readNullableNumber(value: unknown): number | null {
  return readOptionalNumber(value) ?? null;
}

/** Text as sent; a number becomes its decimal text; anything else `fallback`. */
export function readText(value: unknown, fallback = ""): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return fallback;
}

/** Text when the field holds text or a number, else undefined. */
export function readOptionalText(value: unknown): string | undefined {
  return typeof value === "string" || (typeof value === "number" && Number.isFinite(value))
    ? readText(value)
    : undefined;
}

const TRUE_TEXTS = new Set(["1", "true"]);
const FALSE_TEXTS = new Set(["0", "false"]);

/** true/false, 1/0 and their texts; anything else `fallback`. */
export function readBoolean(value: unknown, fallback = false): boolean {
  if (typeof value === "boolean") return value;
  if (typeof value === "number") return value === 1 ? true : value === 0 ? false : fallback;
  if (typeof value === "string") {
    const text = value.trim().toLowerCase();
    if (TRUE_TEXTS.has(text)) return true;
    if (FALSE_TEXTS.has(text)) return false;
  }
  return fallback;
}

/** An id as sent (non-empty text or a finite number), else null. */
export function readId(value: unknown): Id | null {
  if (typeof value === "string") return value.trim() === "" ? null : value;
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  return null;
}

/** `readId` of a member that was sent; undefined when the record has no such member. */
export function readIdIfPresent(record: RawRecord, name: string): Id | null | undefined {
  return name in record ? readId(record[name]) : undefined;
}

/** A record, or an empty one for anything else (a list, text, null). */
export function readRecord(value: unknown): RawRecord {
  return isRecord(value) ? value : {};
}

/**
 * The elements of a list, each decoded; an element the decoder refuses (null)
 * is left out. Anything that is not a list is an empty list.
 */
export function readList<T>(value: unknown, decode: (element: unknown) => T | null): T[] {
  if (!Array.isArray(value)) return [];
  const result: T[] = [];
  for (const element of value) {
    const decoded = decode(element);
    if (decoded !== null) result.push(decoded);
  }
  return result;
}

/** Ids compare as text: 12 and "12" are the same product. */
export function sameId(a: unknown, b: unknown): boolean {
  const left = readId(a);
  const right = readId(b);
  return left !== null && right !== null && String(left) === String(right);
}

/**
 * The raw record with the decoded fields laid over it: unknown members ride
 * along unchanged, a decoded field replaces the raw one, and a field decoded as
 * undefined is removed so that no unreadable raw value hides behind its type.
 */
export function overlay<T extends object>(raw: RawRecord, decoded: T): T {
  const result: RawRecord = { ...raw };
  for (const [name, value] of Object.entries(decoded) as Array<[string, unknown]>) {
    if (value === undefined) delete result[name];
    else result[name] = value;
  }
  return result as T;
}
