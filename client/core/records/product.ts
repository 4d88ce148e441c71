import {
  overlay,
  readBoolean,
  readId,
  readIdIfPresent,
  readList,
  readNullableNumber,
  readNumber,
  readOptionalNumber,
  readText,
  type Id,
} from "./read";
import { isRecord } from "../api/envelope";

// Products as the backend sends them. Members the screens do not read ride
// along unchanged (a cart line copies them all). Text members read "" when
// missing, so "x, else y" chains use `||`; numbers whose absence sends a chain
// on to the next source stay optional.

/** One sale unit of a product (an element of `available_units`). */
export interface UnitEntry {
  unit_id: Id | null;
  unit_code: string;
  unit_name: string;
  /** Price of one such unit. */
  price?: number;
  regular_price?: number;
  /** Base units in one such unit. */
  konversi?: number;
  promo_active: boolean;
  cost?: number;
  /** `avg_hpp`, else `avg_cost`. */
  avg_hpp?: number;
  /** Added by the client when the product is picked: null when the customer has none. */
  last_customer_price?: number | null;
  [member: string]: unknown;
}

/** A search or catalogue row; with `available_units` filled, the product detail. */
export interface ProductRow {
  id: Id;
  name: string;
  product_name: string;
  code: string;
  product_code: string;
  unit_price?: number;
  price?: number;
  /** With `id`, the key of a result row or card: a product may be listed once per unit. */
  product_unit_code: string;
  unit_code: string;
  /** The default unit's id. */
  unit?: Id | null;
  product_unit_id?: Id | null;
  available_stock?: number;
  quantity?: number;
  featured: number;
  promotion: number;
  views: number;
  image_url: string;
  image: string;
  konversi?: number;
  fee?: number;
  admin?: number;
  item_tax?: number;
  txn_kind: string;
  cost_price?: number;
  avg_hpp?: number;
  avg_cost?: number;
  available_units: UnitEntry[];
  [member: string]: unknown;
}

/** A row's own price: `unit_price`, else `price`; undefined when it sent neither. */
export function productPrice(row: Pick<ProductRow, "unit_price" | "price">): number | undefined {
  return row.unit_price ?? row.price;
}

/** The product detail: a product row whose `available_units` the detail answer filled. */
export type ProductDetail = ProductRow;

/** A row of the customer's last prices. */
export interface LastPriceRow {
  unit_id: Id | null;
  unit_code: string;
  last_customer_price: number | null;
}

/** A row of the stock check, matched to cart lines by `product_id`. */
export interface StockCheckRow {
  /** `product_id`, else `id`. */
  product_id: Id | null;
  /** False only when the backend said the product is not found. */
  found: boolean;
  quantity?: number;
  available_stock?: number;
  cost_price?: number;
  cost?: number;
  avg_hpp?: number;
  avg_cost?: number;
  /** Absent unless the row carried a list. */
  available_units?: UnitEntry[];
}

export function decodeUnitEntry(value: unknown): UnitEntry | null {
  if (!isRecord(value)) return null;
  return overlay<UnitEntry>(value, {
    unit_id: readId(value.unit_id),
    unit_code: readText(value.unit_code),
    unit_name: readText(value.unit_name),
    price: readOptionalNumber(value.price),
    regular_price: readOptionalNumber(value.regular_price),
    konversi: readOptionalNumber(value.konversi),
    promo_active: readBoolean(value.promo_active),
    cost: readOptionalNumber(value.cost),
    avg_hpp: readOptionalNumber(value.avg_hpp) ?? readOptionalNumber(value.avg_cost),
    last_customer_price:
      "last_customer_price" in value ? readNullableNumber(value.last_customer_price) : undefined,
  });
}

export function decodeUnitEntries(value: unknown): UnitEntry[] {
  return readList(value, decodeUnitEntry);
}

/** A product row, or null when it has no id to add it by. */
export function decodeProductRow(value: unknown): ProductRow | null {
  if (!isRecord(value)) return null;
  const id = readId(value.id);
  if (id === null) return null;
  return overlay<ProductRow>(value, {
    id,
    name: readText(value.name),
    product_name: readText(value.product_name),
    code: readText(value.code),
    product_code: readText(value.product_code),
    unit_price: readOptionalNumber(value.unit_price),
    price: readOptionalNumber(value.price),
    product_unit_code: readText(value.product_unit_code),
    unit_code: readText(value.unit_code),
    unit: readIdIfPresent(value, "unit"),
    product_unit_id: readIdIfPresent(value, "product_unit_id"),
    available_stock: readOptionalNumber(value.available_stock),
    quantity: readOptionalNumber(value.quantity),
    featured: readNumber(value.featured),
    promotion: readNumber(value.promotion),
    views: readNumber(value.views),
    image_url: readText(value.image_url),
    image: readText(value.image),
    konversi: readOptionalNumber(value.konversi),
    fee: readOptionalNumber(value.fee),
    admin: readOptionalNumber(value.admin),
    item_tax: readOptionalNumber(value.item_tax),
    txn_kind: readText(value.txn_kind),
    cost_price: readOptionalNumber(value.cost_price),
    avg_hpp: readOptionalNumber(value.avg_hpp),
    avg_cost: readOptionalNumber(value.avg_cost),
    available_units: decodeUnitEntries(value.available_units),
  });
}

/** Search results and catalogue rows; rows without an id are left out. */
export function decodeProductRows(value: unknown): ProductRow[] {
  return readList(value, decodeProductRow);
}

/** The `item` of a product-detail answer. */
export const decodeProductDetail: (value: unknown) => ProductDetail | null = decodeProductRow;

export function decodeLastPriceRow(value: unknown): LastPriceRow | null {
  if (!isRecord(value)) return null;
  return {
    unit_id: readId(value.unit_id),
    unit_code: readText(value.unit_code),
    last_customer_price: readNullableNumber(value.last_customer_price),
  };
}

export function decodeLastPriceRows(value: unknown): LastPriceRow[] {
  return readList(value, decodeLastPriceRow);
}

export function decodeStockCheckRow(value: unknown): StockCheckRow | null {
  if (!isRecord(value)) return null;
  return overlay<StockCheckRow>(
    {},
    {
      product_id: readId(value.product_id) ?? readId(value.id),
      found: readBoolean(value.found, true),
      quantity: readOptionalNumber(value.quantity),
      available_stock: readOptionalNumber(value.available_stock),
      cost_price: readOptionalNumber(value.cost_price),
      cost: readOptionalNumber(value.cost),
      avg_hpp: readOptionalNumber(value.avg_hpp),
      avg_cost: readOptionalNumber(value.avg_cost),
      available_units: Array.isArray(value.available_units)
        ? decodeUnitEntries(value.available_units)
        : undefined,
    },
  );
}

export function decodeStockCheckRows(value: unknown): StockCheckRow[] {
  return readList(value, decodeStockCheckRow);
}
