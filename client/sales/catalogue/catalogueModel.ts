// The catalogue list: ranked and ordered once per load, packed in blocks of
// rows (see catalogList.ts), filtered per keystroke on the lower-cased text
// kept in each block.
import { CatalogList, RowNumbers, RowSelection } from "./catalogList";

type Row = Record<string, unknown>;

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

function isRecordValue(value: unknown): value is Row {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The rows of one load in the order they are shown. */
export function prepareCatalog(rows: readonly unknown[]): CatalogList {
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
  return new CatalogList(order.map((at) => records[at]));
}

/** The rows whose name or code contains the trimmed, lower-cased filter text. */
export function filterCatalog(list: CatalogList, filter: string): RowSelection {
  const q = filter.trim().toLowerCase();
  if (q === "") return RowSelection.all(list);
  const found = new RowNumbers();
  for (let row = 0; list.has(row); row = list.next(row)) {
    if (list.matches(row, q)) found.push(row);
  }
  return RowSelection.of(list, found.view());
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

/**
 * The one product whose unit barcode or product code is exactly `code`, or
 * null when none or several are: a scan the catalogue already knows.
 */
export function productWithCode(list: CatalogList, code: string): number | null {
  const term = code.trim();
  if (term === "") return null;
  let found: number | null = null;
  const text = (value: unknown) => String(value ?? "");
  for (let row = 0; list.has(row); row = list.next(row)) {
    if (!list.fieldIs(row, "barcode", term, text) && !list.fieldIs(row, "code", term, text)) {
      continue;
    }
    const id = list.id(row);
    if (found !== null && found !== id) return null;
    found = id;
  }
  return found;
}
