// A pick's answers while the shop's server cannot be reached: the detail, last
// prices and stock a line is built from, read from what is cached instead.
import { readId } from "../../../core/records/read";
import type { ProductRow } from "../../../core/records/product";

type Row = Record<string, unknown>;

/** Detail, last prices and stock, shaped as the backend answers them. */
export type PickAnswers = [unknown, unknown[], unknown[]];

function stockOf(record: Row | undefined): unknown {
  return record?.available_stock ?? record?.quantity ?? undefined;
}

/** One unit entry from a row's own unit members, for a product whose detail is not cached. */
function rowUnit(row: Row): Row[] {
  const unitId = readId(row.unit) ?? readId(row.product_unit_id);
  if (unitId === null) return [];
  return [
    {
      unit_id: unitId,
      unit_code: row.product_unit_code ?? row.unit_code,
      unit_name: row.unit_name,
      price: row.unit_price ?? row.price,
      regular_price: row.regular_price,
      konversi: row.konversi,
      promo_active: Number(row.promotion) > 0,
    },
  ];
}

/**
 * The answers a pick is built from offline: the product's cached detail (else
 * the picked row, with its own unit), no last prices (they are the
 * customer's and not kept), and the cached stock: the picked row's (a row of
 * the cached catalogue, whose stock its card shows), else the detail's. A
 * product without stock (a service) gets no stock row, as online.
 */
export function cachedPickAnswers(picked: ProductRow, cachedDetail?: Row): PickAnswers {
  const base: Row = cachedDetail ?? picked;
  const units = Array.isArray(base.available_units) ? base.available_units : [];
  const detail = units.length > 0 ? base : { ...base, available_units: rowUnit(base) };
  const stock = stockOf(picked) ?? stockOf(cachedDetail);
  const stockRows =
    stock === undefined || stock === null
      ? []
      : [{ product_id: picked.id, found: true, quantity: stock }];
  return [detail, [], stockRows];
}
