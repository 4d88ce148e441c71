import { formatAmount } from "../../../core/format/amount";
import { isNominalKind, isNonStockKind } from "../../../core/format/txnKind";
import type { CartLine } from "../../../core/records/cartLine";
import type { StockCheckRow, UnitEntry } from "../../../core/records/product";
import { readText, sameId } from "../../../core/records/read";

// The cart's arithmetic, problem flags, merging and quantity rules. Nothing is
// rounded here: amounts are whole rupiah because their inputs are.

export interface LineStatus {
  danger: boolean;
  warning: boolean;
  invalid: boolean;
  exceed: boolean;
  belowCost: boolean;
}

function positiveOr1(value: number): number {
  return Number.isFinite(value) && value !== 0 ? value : 1;
}

export function lineSubtotal(line: CartLine): number {
  const tax = line.item_tax ?? 0;
  if (isNominalKind(line))
    return line.qty * positiveOr1(line.konversi) + line.fee + line.admin + tax;
  return line.salePrice * line.qty - line.discount * line.qty + tax;
}

/** Price of one chosen unit after its discount. */
export function netUnitPrice(line: CartLine): number {
  return line.salePrice - line.discount;
}

export function lineStatus(line: CartLine): LineStatus {
  const nominal = isNominalKind(line);
  // A discount above the price would sell the line for less than nothing.
  const negative = !nominal && netUnitPrice(line) < 0;
  const invalid = !(line.qty > 0) || line.correctionMissing === true || negative;
  const stock = line.available_stock;
  const exceed =
    !isNonStockKind(line) &&
    stock !== undefined &&
    stock !== null &&
    line.qty * positiveOr1(line.konversi) > stock;
  const net = netUnitPrice(line);
  const belowCost =
    !nominal &&
    ((line.cost_price > 0 && net < line.cost_price) || (line.avg_hpp > 0 && net < line.avg_hpp));
  const danger = invalid || exceed;
  return { danger, warning: belowCost && !danger, invalid, exceed, belowCost };
}

export function isProblem(status: LineStatus): boolean {
  return status.danger || status.warning;
}

function unitKey(line: CartLine): string {
  for (const value of [line.unitId, line.product_unit_id, line.unit]) {
    if (value !== undefined && value !== null && readText(value) !== "") return readText(value);
  }
  return "";
}

export function isSameCartLine(a: CartLine, b: CartLine): boolean {
  return sameId(a.id, b.id) && unitKey(a) === unitKey(b);
}

/**
 * The cart with `added` in it: quantity added to the same line, which moves to
 * the top with the new line's stock and cost facts; otherwise `added` on top.
 */
export function mergeCartLine(lines: readonly CartLine[], added: CartLine): CartLine[] {
  const index = lines.findIndex((line) => isSameCartLine(line, added));
  if (index < 0) return [added, ...lines];
  const old = lines[index];
  const merged: CartLine = {
    ...old,
    qty: old.qty + added.qty,
    available_stock: added.available_stock ?? old.available_stock,
    cost_price: added.cost_price ?? old.cost_price,
    avg_hpp: added.avg_hpp ?? old.avg_hpp,
    available_units: added.available_units ?? old.available_units,
    correctionMissing: added.correctionMissing,
  };
  if (merged.correctionMissing === undefined) delete merged.correctionMissing;
  return [merged, ...lines.slice(0, index), ...lines.slice(index + 1)];
}

export interface CartTotals {
  total: number;
  lineCount: number;
  quantitySum: number;
  problemCount: number;
}

export function cartTotals(lines: readonly CartLine[]): CartTotals {
  let total = 0;
  let quantitySum = 0;
  let problemCount = 0;
  for (const line of lines) {
    total += lineSubtotal(line);
    quantitySum += line.qty;
    if (isProblem(lineStatus(line))) problemCount += 1;
  }
  return { total, lineCount: lines.length, quantitySum, problemCount };
}

/** "1# 10.000 - 500 = 9.500 / pcs × 2 = 19.000", or the nominal form. */
export function lineDetailText(line: CartLine, position: number): string {
  const subtotal = formatAmount(lineSubtotal(line));
  if (isNominalKind(line)) {
    return (
      `${position}# Nominal: ${formatAmount(line.qty)} • Fee: ${formatAmount(line.fee)}` +
      ` • Admin: ${formatAmount(line.admin)} = ${subtotal}`
    );
  }
  let text = `${position}# ${formatAmount(line.salePrice)}`;
  if (line.discount !== 0) {
    text += ` - ${formatAmount(line.discount)} = ${formatAmount(netUnitPrice(line))}`;
  }
  return `${text} / ${line.unit} × ${line.qty} = ${subtotal}`;
}

// Quantities. A pending text is what the cashier typed into a line's quantity
// field and has not committed; it is dropped by the buttons and by committing.

export function stepQty(line: CartLine, delta: 1 | -1): CartLine {
  return { ...line, qty: delta > 0 ? line.qty + 1 : Math.max(1, line.qty - 1) };
}

/** The typed text reduced to digits; `qty` follows at once when it is not empty. */
export function typeQty(line: CartLine, typed: string): { line: CartLine; pending: string } {
  const pending = typed.replace(/[^0-9]/g, "");
  return { line: pending === "" ? line : { ...line, qty: Number(pending) }, pending };
}

/** Leaving the field or Enter: at least 1, from the pending text when there is one. */
export function commitQty(line: CartLine, pending: string | undefined): CartLine {
  const value = pending === undefined ? line.qty : pending === "" ? 0 : Number(pending);
  return { ...line, qty: Number.isFinite(value) && value >= 1 ? value : 1 };
}

// The stock check: fresh stock and cost per product, applied to lines by product id.

export function unitEntryFor(units: readonly UnitEntry[], unitId: unknown): UnitEntry | undefined {
  return units.find((entry) => sameId(entry.unit_id, unitId));
}

export function stockRowFor(
  rows: readonly StockCheckRow[],
  productId: unknown,
): StockCheckRow | undefined {
  return rows.find((row) => sameId(row.product_id, productId));
}

// The check knows nothing of the customer: last prices found when the product
// was added stay on the fresh unit list.
function keepLastPrices(fresh: readonly UnitEntry[], old: readonly UnitEntry[]): UnitEntry[] {
  return fresh.map((entry) => {
    if (entry.last_customer_price !== undefined) return entry;
    const known = unitEntryFor(old, entry.unit_id)?.last_customer_price;
    return known === undefined ? entry : { ...entry, last_customer_price: known };
  });
}

/**
 * One line with a stock-check row's facts. A carton line's cost and average
 * cost come from the row's entry for the line's unit before the row's own
 * figures, which are per base unit.
 */
export function applyStockRow(line: CartLine, row: StockCheckRow): CartLine {
  const units = row.available_units
    ? keepLastPrices(row.available_units, line.available_units)
    : line.available_units;
  const entry = unitEntryFor(units, line.unitId);
  return {
    ...line,
    correctionMissing: row.found === false,
    available_stock: row.quantity ?? row.available_stock ?? line.available_stock,
    available_units: units,
    cost_price: entry?.cost ?? row.cost_price ?? row.cost ?? line.cost_price ?? 0,
    avg_hpp: entry?.avg_hpp ?? row.avg_hpp ?? row.avg_cost ?? line.avg_hpp ?? 0,
  };
}

/**
 * The current cart with the check's facts applied by `cartId` to the lines that
 * were checked; lines edited, added or removed meanwhile keep those changes.
 */
export function applyStockFacts(
  current: readonly CartLine[],
  checkedCartIds: ReadonlySet<string>,
  rows: readonly StockCheckRow[],
): CartLine[] {
  return current.map((line) => {
    if (!checkedCartIds.has(line.cartId)) return line;
    const row = stockRowFor(rows, line.id);
    return row ? applyStockRow(line, row) : line;
  });
}
