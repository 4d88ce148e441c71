import { isRecord } from "../api/envelope";
import { decodeUnitEntries, type UnitEntry } from "./product";
import {
  overlay,
  readId,
  readIdIfPresent,
  readList,
  readNumber,
  readOptionalNumber,
  readRecord,
  readText,
  type Id,
} from "./read";

// Carts parked on the backend: the rows of the open-orders list and the
// detail that loads one back into the cart.

/** A row of the open-orders list (an element of `bills`). */
export interface OpenOrderRow {
  /** null when the row has none: it is listed but cannot be loaded. */
  id: Id | null;
  suspend_note: string;
  customer: string;
  customer_name: string;
  date: string;
  /** Already formatted by the backend; "" when not sent. */
  total_formatted: string;
  total: number;
}

export function decodeOpenOrderRow(value: unknown): OpenOrderRow | null {
  if (!isRecord(value)) return null;
  return {
    id: readId(value.id),
    suspend_note: readText(value.suspend_note),
    customer: readText(value.customer),
    customer_name: readText(value.customer_name),
    date: readText(value.date),
    total_formatted: readText(value.total_formatted),
    total: readNumber(value.total),
  };
}

export function decodeOpenOrderRows(value: unknown): OpenOrderRow[] {
  return readList(value, decodeOpenOrderRow);
}

/** The parked sale of an open-order detail. */
export interface OpenOrderSale {
  id: Id | null;
  /** As text; "" when the order names none. */
  warehouse_id: string;
  biller_id: string;
  customer_id: Id | null;
  customer: string;
  customer_name: string;
  customer_phone: string;
  payment_term: string;
  note: string;
  staff_note: string;
}

/**
 * An item of an open-order detail. Every member rides along into the cart
 * line; numbers whose absence sends a rule on to another member stay optional.
 */
export interface OpenOrderItem {
  product_id: Id | null;
  product_name: string;
  quantity?: number;
  real_unit_price?: number;
  unit_price?: number;
  product_unit_name: string;
  product_unit_code: string;
  /** Absent when not sent. */
  product_unit_id?: Id | null;
  konversi?: number;
  item_discount?: number;
  discount?: number;
  fee?: number;
  admin?: number;
  serial_no: string;
  expired_product: string;
  available_units: UnitEntry[];
  cost_price?: number;
  avg_hpp?: number;
  [member: string]: unknown;
}

export interface OpenOrderDetail {
  sale: OpenOrderSale;
  items: OpenOrderItem[];
}

export function decodeOpenOrderItem(value: unknown): OpenOrderItem | null {
  if (!isRecord(value)) return null;
  return overlay<OpenOrderItem>(value, {
    product_id: readId(value.product_id),
    product_name: readText(value.product_name),
    quantity: readOptionalNumber(value.quantity),
    real_unit_price: readOptionalNumber(value.real_unit_price),
    unit_price: readOptionalNumber(value.unit_price),
    product_unit_name: readText(value.product_unit_name),
    product_unit_code: readText(value.product_unit_code),
    product_unit_id: readIdIfPresent(value, "product_unit_id"),
    konversi: readOptionalNumber(value.konversi),
    item_discount: readOptionalNumber(value.item_discount),
    discount: readOptionalNumber(value.discount),
    fee: readOptionalNumber(value.fee),
    admin: readOptionalNumber(value.admin),
    serial_no: readText(value.serial_no),
    expired_product: readText(value.expired_product),
    available_units: decodeUnitEntries(value.available_units),
    cost_price: readOptionalNumber(value.cost_price),
    avg_hpp: readOptionalNumber(value.avg_hpp),
  });
}

export function decodeOpenOrderItems(value: unknown): OpenOrderItem[] {
  return readList(value, decodeOpenOrderItem);
}

function decodeOpenOrderSale(value: unknown): OpenOrderSale {
  const sale = readRecord(value);
  return {
    id: readId(sale.id),
    warehouse_id: readText(sale.warehouse_id),
    biller_id: readText(sale.biller_id),
    customer_id: readId(sale.customer_id),
    customer: readText(sale.customer),
    customer_name: readText(sale.customer_name),
    customer_phone: readText(sale.customer_phone),
    payment_term: readText(sale.payment_term),
    note: readText(sale.note),
    staff_note: readText(sale.staff_note),
  };
}

/** The `sale` (an empty one when missing) and `items` of an open-order detail. */
export function decodeOpenOrderDetail(value: unknown): OpenOrderDetail {
  const answer = readRecord(value);
  return { sale: decodeOpenOrderSale(answer.sale), items: decodeOpenOrderItems(answer.items) };
}
