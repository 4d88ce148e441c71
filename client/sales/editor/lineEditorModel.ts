import { isNominalKind } from "../../core/format/txnKind";
import type { CartLine } from "../../core/records/cartLine";
import type { UnitEntry } from "../../core/records/product";
import { readBoolean, readNumber } from "../../core/records/read";
import { unitEntryFor } from "../cart/model/cartModel";
import { EXCESS_DIGITS } from "../ui/texts";

// The line editor's rules, on its copy of the line.

export function chosenUnit(line: CartLine): UnitEntry | undefined {
  return unitEntryFor(line.available_units, line.unitId);
}

export function unitLabel(entry: UnitEntry): string {
  return entry.unit_name || entry.unit_code || "pcs";
}

/** Another unit: its price when it has one (else the price stays), its konversi; costs stay. */
export function chooseUnit(line: CartLine, entry: UnitEntry): CartLine {
  const konversi = entry.konversi;
  return {
    ...line,
    unitId: entry.unit_id,
    unit: unitLabel(entry),
    salePrice: entry.price ? entry.price : line.salePrice,
    konversi: konversi !== undefined && konversi !== 0 ? konversi : 1,
  };
}

/** The previous or next entry of the unit list, clamped; nothing without units. */
export function stepUnit(line: CartLine, delta: 1 | -1): CartLine {
  const units = line.available_units;
  if (units.length === 0) return line;
  const at = Math.max(0, units.indexOf(chosenUnit(line) as UnitEntry));
  const next = Math.max(0, Math.min(units.length - 1, at + delta));
  return chooseUnit(line, units[next]);
}

function currentQty(line: CartLine): number {
  const value = line.qtyInput !== undefined ? Number(line.qtyInput) : line.qty;
  return Number.isFinite(value) && value !== 0 ? value : 1;
}

export function stepEditorQty(line: CartLine, delta: 1 | -1): CartLine {
  const qty = delta > 0 ? Math.max(1, currentQty(line)) + 1 : Math.max(1, currentQty(line) - 1);
  return { ...line, qty, qtyInput: String(qty) };
}

export function typeEditorQty(line: CartLine, typed: string): CartLine {
  const qtyInput = typed.replace(/[^0-9]/g, "");
  return { ...line, qtyInput, qty: qtyInput === "" ? 0 : Number(qtyInput) };
}

export type SaveCheck = { ok: true; line: CartLine } | { ok: false; error: string };

/** The line to store, or the excess-digit refusal (a price 4× the unit's list price or more). */
export function checkLineForSave(line: CartLine): SaveCheck {
  const typed = line.qtyInput !== undefined ? Number(line.qtyInput) : line.qty;
  const qty = Number.isFinite(typed) && typed >= 1 ? typed : 1;
  const saved: CartLine = { ...line, qty };
  delete saved.qtyInput;
  const listPrice = chosenUnit(line)?.price ?? 0;
  if (!isNominalKind(line) && listPrice > 0 && line.salePrice >= 4 * listPrice) {
    return { ok: false, error: EXCESS_DIGITS };
  }
  return { ok: true, line: saved };
}

// What the information pills show.

function alertLevel(line: CartLine): number {
  return readNumber(line.alert_quantity, readNumber(line.alert_qty, 0)) || 0;
}

export interface StockPill {
  /** Whole chosen units in stock. */
  units: number;
  low: boolean;
}

export function stockPill(line: CartLine): StockPill {
  const stock = line.available_stock ?? readNumber(line.quantity, 0);
  const konversi = line.konversi || 1;
  const available = line.available_stock;
  return {
    units: Math.floor(stock / konversi),
    // Without a stock figure there is nothing to warn about.
    low:
      available !== undefined &&
      available !== null &&
      available / konversi < alertLevel(line) / konversi,
  };
}

export function isPromoActive(line: CartLine): boolean {
  const entry = chosenUnit(line);
  if (entry && readBoolean(entry.promo_active)) return true;
  return readBoolean(line.promotion);
}

export interface PriceComparison {
  regular: number;
  /** Null shows "-". */
  promo: number | null;
}

export function priceComparison(line: CartLine): PriceComparison | null {
  if (isNominalKind(line)) return null;
  const entry = chosenUnit(line);
  const regular = entry?.regular_price ?? readNumber(line.regular_price, 0);
  if (!(regular > 0)) return null;
  const unitPrice = entry?.price ?? line.salePrice;
  const promo = isPromoActive(line) && unitPrice > 0 && unitPrice !== regular ? unitPrice : null;
  return { regular, promo };
}
