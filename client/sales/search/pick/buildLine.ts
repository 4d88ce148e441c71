import { newCartId, type CartLine } from "../../../core/records/cartLine";
import { productDisplayName } from "../../../core/format/productName";
import {
  productPrice,
  type LastPriceRow,
  type ProductDetail,
  type ProductRow,
  type StockCheckRow,
  type UnitEntry,
} from "../../../core/records/product";
import { readText, sameId, type Id } from "../../../core/records/read";
import { stockRowFor, unitEntryFor } from "../../cart/model/cartModel";

// A new cart line from a picked product, its detail, the customer's last
// prices and the stock check of this one product.

function present<T>(...values: Array<T | null | undefined>): T | undefined {
  for (const value of values) if (value !== undefined && value !== null) return value;
  return undefined;
}

function presentId(...values: Array<Id | null | undefined>): Id | undefined {
  for (const value of values)
    if (value !== undefined && value !== null && readText(value) !== "") return value;
  return undefined;
}

/** The detail's units, each with the customer's last price for it (null when none). */
export function withLastPrices(
  units: readonly UnitEntry[],
  lastPrices: readonly LastPriceRow[],
): UnitEntry[] {
  return units.map((entry) => {
    const row = lastPrices.find(
      (price) =>
        sameId(price.unit_id, entry.unit_id) ||
        (entry.unit_code !== "" && price.unit_code === entry.unit_code),
    );
    return { ...entry, last_customer_price: row ? row.last_customer_price : null };
  });
}

export function unitDisplayName(
  entry: UnitEntry | undefined,
  product: { product_unit_code?: unknown; unit_code?: unknown },
): string {
  return (
    entry?.unit_name ||
    entry?.unit_code ||
    readText(product.product_unit_code) ||
    readText(product.unit_code) ||
    "pcs"
  );
}

function validKonversi(value: number | undefined): number | undefined {
  return value === undefined || value === 0 || !Number.isFinite(value) ? undefined : value;
}

/**
 * The default unit is the one of the row the cashier picked (a carton barcode
 * finds the carton row) before the detail's sale unit.
 */
export function defaultUnitId(picked: ProductRow, detail: ProductDetail): Id | undefined {
  return presentId(picked.unit, picked.product_unit_id, detail.unit, detail.product_unit_id);
}

export interface LineSources {
  picked: ProductRow;
  detail: ProductDetail;
  lastPrices: readonly LastPriceRow[];
  stockRows: readonly StockCheckRow[];
}

export function buildCartLine({ picked, detail, lastPrices, stockRows }: LineSources): CartLine {
  const units = withLastPrices(detail.available_units, lastPrices);
  const wanted = defaultUnitId(picked, detail);
  const entry = (wanted !== undefined ? unitEntryFor(units, wanted) : undefined) ?? units[0];
  const product = { ...picked, ...detail };
  const price = entry?.price ?? productPrice(detail) ?? productPrice(picked) ?? 0;
  const konversi = validKonversi(entry?.konversi) ?? validKonversi(product.konversi) ?? 1;

  let line: CartLine = {
    ...product,
    available_units: units,
    cartId: newCartId(product.id),
    displayName: productDisplayName(detail),
    qty: 1,
    salePrice: price,
    unit: unitDisplayName(entry, product),
    unitId: entry?.unit_id ?? undefined,
    konversi,
    discount: 0,
    fee: product.fee ?? price,
    admin: product.admin ?? 0,
    serialNo: "",
    expiredProduct: "",
    // Cost of one chosen unit: the unit entry's figures are per that unit.
    cost_price: present(entry?.cost, product.cost_price) ?? 0,
    avg_hpp: present(entry?.avg_hpp, product.avg_hpp, product.avg_cost) ?? 0,
    available_stock: product.available_stock,
    txn_kind: product.txn_kind || undefined,
  };
  if (entry) {
    // The unit members sent with the sale follow the chosen unit, not the detail's sale unit.
    line.product_unit_id = entry.unit_id;
    line.product_unit_code = entry.unit_code || line.product_unit_code;
  }
  if (line.unitId === undefined) delete line.unitId;
  if (line.txn_kind === undefined) delete line.txn_kind;

  const row = stockRowFor(stockRows, product.id);
  if (row) {
    const rowEntry = unitEntryFor(row.available_units ?? [], line.unitId);
    line = {
      ...line,
      correctionMissing: row.found === false,
      available_stock: present(row.quantity, row.available_stock, line.available_stock),
      cost_price: present(rowEntry?.cost, row.cost_price, row.cost, line.cost_price) ?? 0,
      avg_hpp: present(rowEntry?.avg_hpp, row.avg_hpp, row.avg_cost, line.avg_hpp) ?? 0,
    };
  }
  return line;
}
