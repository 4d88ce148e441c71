// The catalogue list: ranked and ordered once per load, filtered per keystroke
// on lower-cased text kept with each row.

/** One catalogue row as the panel keeps it: the backend's record and what sorting and filtering read. */
export interface CatalogEntry {
  /** The row exactly as the backend listed it (and as it is cached). */
  row: Record<string, unknown>;
  id: number;
  rank: number;
  views: number;
  /** Name, product name, code and product code, lower-cased, one per line. */
  search: string;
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

export function prepareEntry(row: Record<string, unknown>): CatalogEntry {
  return {
    row,
    id: numberOf(row.id),
    rank: rankOf(row),
    views: numberOf(row.views),
    search: [row.name, row.product_name, row.code, row.product_code]
      .map((value) => textOf(value).toLowerCase())
      .join("\n"),
  };
}

/** Higher rank first; the most viewed first among unranked rows; then the newest id. */
export function compareEntries(a: CatalogEntry, b: CatalogEntry): number {
  if (a.rank !== b.rank) return b.rank - a.rank;
  if (a.rank === 0 && a.views !== b.views) return b.views - a.views;
  return b.id - a.id;
}

function isRecordValue(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The rows of one load in the order they are shown. */
export function prepareCatalog(rows: readonly unknown[]): CatalogEntry[] {
  const entries: CatalogEntry[] = [];
  for (const row of rows) if (isRecordValue(row)) entries.push(prepareEntry(row));
  return entries.sort(compareEntries);
}

/** The rows whose name or code contains the trimmed, lower-cased filter text. */
export function filterCatalog(entries: readonly CatalogEntry[], filter: string): CatalogEntry[] {
  const q = filter.trim().toLowerCase();
  if (q === "") return entries as CatalogEntry[];
  // A row's four texts are joined by newlines, which a filter never contains
  // after trimming only its ends; a match cannot span two fields unless the
  // filter itself has a newline.
  return entries.filter((entry) => entry.search.includes(q));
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

/** The backend's record of a cached row. Read rows through this, not `entry.row`. */
export function catalogRow(entry: CatalogEntry): Record<string, unknown> {
  return entry.row;
}

/** The row's name, product name, code and product code, lower-cased, one per line. */
export function catalogText(entry: CatalogEntry): string {
  return entry.search;
}

/**
 * The one product whose unit barcode or product code is exactly `code`, or
 * null when none or several are: a scan the catalogue already knows.
 */
export function productWithCode(entries: readonly CatalogEntry[], code: string): number | null {
  const term = code.trim();
  if (term === "") return null;
  let found: number | null = null;
  for (const entry of entries) {
    const { barcode, code: productCode } = catalogRow(entry);
    if (String(barcode ?? "") !== term && String(productCode ?? "") !== term) continue;
    if (found !== null && found !== entry.id) return null;
    found = entry.id;
  }
  return found;
}
