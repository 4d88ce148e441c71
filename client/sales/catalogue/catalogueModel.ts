// The catalogue list: ranked and ordered once per load, packed in blocks of
// rows (see rowBlock.ts), filtered per keystroke on the lower-cased text kept
// in each block.
import { RowBlock } from "./rowBlock";

type Row = Record<string, unknown>;

/** Rows per packed block of a sorted list. */
export const BLOCK_ROWS = 1024;

/** One catalogue row: its place in a packed block. */
export class CatalogEntry {
  constructor(
    readonly block: RowBlock,
    readonly index: number,
  ) {}

  /** The row exactly as the backend listed it (and as it is cached), built anew on each read. */
  get row(): Row {
    return this.block.row(this.index);
  }

  /** Name, product name, code and product code, lower-cased, one per line. */
  get search(): string {
    return this.block.text(this.index);
  }

  get id(): number {
    return numberOf(this.block.field(this.index, "id"));
  }
}

function numberOf(value: unknown): number {
  const number = typeof value === "number" ? value : Number(value);
  return Number.isFinite(number) ? number : 0;
}

function textOf(value: unknown): string {
  return value === undefined || value === null ? "" : String(value);
}

/** 2 featured, 1 promoted, 0 the rest. */
export function rankOf(row: Record<string, unknown>): number {
  if (numberOf(row.featured) > 0) return 2;
  if (numberOf(row.promotion) > 0) return 1;
  return 0;
}

/** Rows already in shown order, packed; one entry per row. */
export function packEntries(rows: readonly Row[]): CatalogEntry[] {
  const entries: CatalogEntry[] = [];
  for (let start = 0; start < rows.length; start += BLOCK_ROWS) {
    const block = new RowBlock(rows.slice(start, start + BLOCK_ROWS));
    for (let index = 0; index < block.size; index += 1)
      entries.push(new CatalogEntry(block, index));
  }
  return entries;
}

export function prepareEntry(row: Row): CatalogEntry {
  return packEntries([row])[0];
}

function isRecordValue(value: unknown): value is Row {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The rows of one load in the order they are shown. */
export function prepareCatalog(rows: readonly unknown[]): CatalogEntry[] {
  const records = rows.filter(isRecordValue);
  const ids = records.map((row) => numberOf(row.id));
  const ranks = records.map(rankOf);
  const views = records.map((row) => numberOf(row.views));
  // Higher rank first; the most viewed first among unranked rows; then the newest id.
  const order = records.map((_, at) => at);
  order.sort((a, b) => {
    if (ranks[a] !== ranks[b]) return ranks[b] - ranks[a];
    if (ranks[a] === 0 && views[a] !== views[b]) return views[b] - views[a];
    return ids[b] - ids[a];
  });
  return packEntries(order.map((at) => records[at]));
}

/** The rows whose name or code contains the trimmed, lower-cased filter text. */
export function filterCatalog(entries: readonly CatalogEntry[], filter: string): CatalogEntry[] {
  const q = filter.trim().toLowerCase();
  if (q === "") return entries as CatalogEntry[];
  return entries.filter((entry) => entryMatches(entry, q));
}

/**
 * Whether the row's filter text contains `q`. A row's four texts are joined by
 * newlines, which a filter never contains after trimming only its ends; a
 * match cannot span two fields unless the filter itself has a newline.
 */
export function entryMatches(entry: CatalogEntry, q: string): boolean {
  return entry.block.textHas(entry.index, q);
}

/** How many cards share the first card's row: the tops of the cards in order. */
export function countColumns(tops: readonly number[]): number {
  if (tops.length === 0) return 1;
  let count = 0;
  for (const top of tops) {
    if (Math.abs(top - tops[0]) > 0.5) break;
    count += 1;
  }
  return Math.max(1, count);
}

export type GridKey = "ArrowLeft" | "ArrowRight" | "ArrowUp" | "ArrowDown";

/** The selected card after an arrow key, clamped to the first and last card. */
export function moveInGrid(index: number, key: GridKey, columns: number, count: number): number {
  if (count <= 0) return 0;
  const step = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -columns, ArrowDown: columns }[key];
  return Math.max(0, Math.min(count - 1, index + step));
}

/** The first letter of the name on a card without a picture. */
export function cardLetter(row: Record<string, unknown>): string {
  const name = textOf(row.name) || textOf(row.product_name) || "P";
  return name.charAt(0).toUpperCase();
}

/** The backend's record of a cached row (a new object each time). */
export function catalogRow(entry: CatalogEntry): Record<string, unknown> {
  return entry.row;
}

/** The row's name, product name, code and product code, lower-cased, one per line. */
export function catalogText(entry: CatalogEntry): string {
  return entry.block.text(entry.index);
}

/** One member of a cached row, read without building the row. */
export function catalogField(entry: CatalogEntry, key: string): unknown {
  return entry.block.field(entry.index, key);
}

/** Whether `text(member)` is exactly `term`, read without building the row. */
export function catalogFieldIs(
  entry: CatalogEntry,
  key: string,
  term: string,
  text: (value: unknown) => string,
): boolean {
  return entry.block.fieldIs(entry.index, key, term, text);
}

/**
 * The one product whose unit barcode or product code is exactly `code`, or
 * null when none or several are: a scan the catalogue already knows.
 */
export function productWithCode(entries: readonly CatalogEntry[], code: string): number | null {
  const term = code.trim();
  if (term === "") return null;
  let found: number | null = null;
  const text = (value: unknown) => String(value ?? "");
  for (const entry of entries) {
    if (
      !catalogFieldIs(entry, "barcode", term, text) &&
      !catalogFieldIs(entry, "code", term, text)
    ) {
      continue;
    }
    if (found !== null && found !== entry.id) return null;
    found = entry.id;
  }
  return found;
}
