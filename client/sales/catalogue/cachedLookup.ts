// Finding products in the local catalogue cache while the shop's server cannot
// be reached: what the backend's search would answer, from the cached rows and
// whatever product detail is cached beside them.
import type { CatalogList } from "./catalogList";

type Row = Record<string, unknown>;

/** Cached product details by product id (as text). */
export type CachedDetails = ReadonlyMap<string, Row>;

/** The backend's search asks for at most this many rows. */
export const CACHED_SEARCH_LIMIT = 10;

function textOf(value: unknown): string {
  return typeof value === "string" || typeof value === "number" ? String(value) : "";
}

function isRow(value: unknown): value is Row {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

const ROW_CODES = ["barcode", "code", "product_code", "product_unit_code", "unit_code"];
const UNIT_CODES = ["barcode", "unit_barcode", "code", "product_code", "unit_code"];

function hasCode(record: Row, members: readonly string[], term: string): boolean {
  return members.some((member) => textOf(record[member]) === term);
}

function unitsOf(row: Row, detail: Row | undefined): Row[] {
  const units = detail?.available_units ?? row.available_units;
  return Array.isArray(units) ? units.filter(isRow) : [];
}

/** The row as the search lists a unit found by its own code: priced and named for that unit. */
function rowForUnit(row: Row, unit: Row): Row {
  const price = unit.price ?? row.unit_price ?? row.price;
  return {
    ...row,
    unit: unit.unit_id,
    product_unit_id: unit.unit_id,
    product_unit_code: unit.unit_code ?? row.product_unit_code,
    unit_code: unit.unit_code ?? row.unit_code,
    unit_name: unit.unit_name ?? row.unit_name,
    unit_price: price,
    price,
    konversi: unit.konversi ?? row.konversi,
    barcode: unit.barcode ?? unit.unit_barcode ?? row.barcode,
  };
}

/**
 * The rows the backend would list for `term`: every row or cached unit whose
 * barcode, product code or unit code is exactly the trimmed term; when none
 * is, the rows whose names or codes hold every word of it. Catalogue order,
 * one row per product and unit, at most `limit`. Only one row adds the
 * product at once, as online.
 */
export function findCachedProducts(
  list: CatalogList,
  details: CachedDetails,
  text: string,
  limit = CACHED_SEARCH_LIMIT,
): Row[] {
  const term = text.trim();
  if (term === "") return [];
  const found: Row[] = [];
  const listed = new Set<string>();
  const add = (row: Row, unitId: unknown) => {
    const key = `${textOf(row.id)}|${textOf(unitId)}`;
    if (listed.has(key) || found.length >= limit) return;
    listed.add(key);
    found.push(row);
  };
  const matchCodes = (row: Row, detail: Row | undefined) => {
    if (hasCode(row, ROW_CODES, term)) add(row, row.unit ?? row.product_unit_id);
    for (const unit of unitsOf(row, detail)) {
      if (hasCode(unit, UNIT_CODES, term)) add(rowForUnit(row, unit), unit.unit_id);
    }
  };

  // Rows are packed: a row is built only when one of its codes or units could match.
  const inCatalogue = new Set<string>();
  for (let row = 0; list.has(row); row = list.next(row)) {
    const id = textOf(list.field(row, "id"));
    inCatalogue.add(id);
    const detail = details.get(id);
    const units = detail?.available_units ?? list.field(row, "available_units");
    const known =
      ROW_CODES.some((member) => list.fieldIs(row, member, term, textOf)) ||
      (Array.isArray(units) && units.length > 0);
    if (known) matchCodes(list.row(row), detail);
  }
  // A product picked before, whose warehouse list is not cached.
  const detailOnly = [...details].filter(([id]) => !inCatalogue.has(id));
  for (const [, detail] of detailOnly) matchCodes(detail, detail);
  if (found.length > 0) return found;

  const words = term
    .toLowerCase()
    .split(/[\s+]+/)
    .filter(Boolean);
  const holdsWords = (haystack: string) => words.every((word) => haystack.includes(word));
  for (let row = 0; list.has(row) && found.length < limit; row = list.next(row)) {
    if (list.matchesAll(row, words)) add(list.row(row), null);
  }
  for (const [, detail] of detailOnly) {
    const haystack = [detail.name, detail.product_name, detail.code, detail.product_code]
      .map((value) => textOf(value).toLowerCase())
      .join("\n");
    if (holdsWords(haystack)) add(detail, null);
  }
  return found;
}

/** The cached row of one product, or undefined. */
export function cachedRowOf(list: CatalogList, id: unknown): Row | undefined {
  const wanted = textOf(id);
  for (let row = 0; list.has(row); row = list.next(row)) {
    if (textOf(list.field(row, "id")) === wanted) return list.row(row);
  }
  return undefined;
}
