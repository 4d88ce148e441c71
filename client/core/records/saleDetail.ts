import { isRecord } from "../api/envelope";
import {
  readId,
  readList,
  readNullableNumber,
  readNumber,
  readOptionalNumber,
  readRecord,
  readText,
  type Id,
} from "./read";

export interface SaleDetailInvoice {
  id: Id | null;
  customer: string;
  reference_no: string;
  date: string;
  biller: string;
  sale_status: string;
  payment_status: string;
  /** Note for the customer. */
  note: string;
  staff_note: string;
  total: number;
  product_discount: number;
  order_discount: number;
  order_tax: number;
  shipping: number;
  rounding: number;
  grand_total: number;
  paid: number;
  balance: number;
  total_kurang_bayar: number;
}

export interface PersonName {
  first_name: string;
  last_name: string;
}

export interface SaleDetailRow {
  id: Id | null;
  product_name: string;
  /** Shown when present, else `unit_quantity`. */
  quantity?: number;
  unit_quantity?: number;
  product_unit_code: string;
  /** Shown when present, else `unit_price`. */
  real_unit_price?: number;
  unit_price: number;
  item_discount: number;
  item_tax: number;
  fee: number;
  admin: number;
  serial_no: string;
  expired_product: string;
  subtotal: number;
}

export interface SaleDetailPayment {
  id: Id | null;
  paid_by: string;
  date: string;
  reference_no: string;
  first_name: string;
  last_name: string;
  note: string;
  attachment_url: string;
  /** The proof's file name. */
  attachment: string;
  /** Null when absent. */
  pos_paid: number | null;
  amount: number;
  pos_balance: number;
}

/** The `data` of a sale-detail answer. */
export interface SaleDetail {
  inv: SaleDetailInvoice;
  created_by: PersonName;
  updated_by: PersonName;
  rows: SaleDetailRow[];
  payments: SaleDetailPayment[];
}

function decodeInvoice(value: unknown): SaleDetailInvoice {
  const raw = readRecord(value);
  return {
    id: readId(raw.id),
    customer: readText(raw.customer),
    reference_no: readText(raw.reference_no),
    date: readText(raw.date),
    biller: readText(raw.biller),
    sale_status: readText(raw.sale_status),
    payment_status: readText(raw.payment_status),
    note: readText(raw.note),
    staff_note: readText(raw.staff_note),
    total: readNumber(raw.total),
    product_discount: readNumber(raw.product_discount),
    order_discount: readNumber(raw.order_discount),
    order_tax: readNumber(raw.order_tax),
    shipping: readNumber(raw.shipping),
    rounding: readNumber(raw.rounding),
    grand_total: readNumber(raw.grand_total),
    paid: readNumber(raw.paid),
    balance: readNumber(raw.balance),
    total_kurang_bayar: readNumber(raw.total_kurang_bayar),
  };
}

export function decodePersonName(value: unknown): PersonName {
  const raw = readRecord(value);
  return { first_name: readText(raw.first_name), last_name: readText(raw.last_name) };
}

/** First and last name joined by a blank, the empty ones left out. */
export function personFullName(person: PersonName): string {
  return [person.first_name, person.last_name].filter((part) => part.trim() !== "").join(" ");
}

function decodeRow(value: unknown): SaleDetailRow | null {
  if (!isRecord(value)) return null;
  const row: SaleDetailRow = {
    id: readId(value.id),
    product_name: readText(value.product_name),
    product_unit_code: readText(value.product_unit_code),
    unit_price: readNumber(value.unit_price),
    item_discount: readNumber(value.item_discount),
    item_tax: readNumber(value.item_tax),
    fee: readNumber(value.fee),
    admin: readNumber(value.admin),
    serial_no: readText(value.serial_no),
    expired_product: readText(value.expired_product),
    subtotal: readNumber(value.subtotal),
  };
  const quantity = readOptionalNumber(value.quantity);
  const unitQuantity = readOptionalNumber(value.unit_quantity);
  const realUnitPrice = readOptionalNumber(value.real_unit_price);
  if (quantity !== undefined) row.quantity = quantity;
  if (unitQuantity !== undefined) row.unit_quantity = unitQuantity;
  if (realUnitPrice !== undefined) row.real_unit_price = realUnitPrice;
  return row;
}

function decodePayment(value: unknown): SaleDetailPayment | null {
  if (!isRecord(value)) return null;
  return {
    id: readId(value.id),
    paid_by: readText(value.paid_by),
    date: readText(value.date),
    reference_no: readText(value.reference_no),
    first_name: readText(value.first_name),
    last_name: readText(value.last_name),
    note: readText(value.note),
    attachment_url: readText(value.attachment_url),
    attachment: readText(value.attachment),
    pos_paid: readNullableNumber(value.pos_paid),
    amount: readNumber(value.amount),
    pos_balance: readNumber(value.pos_balance),
  };
}

/** A sale's detail; missing parts read as empty, never as a failure. */
export function decodeSaleDetail(value: unknown): SaleDetail {
  const raw = readRecord(value);
  return {
    inv: decodeInvoice(raw.inv),
    created_by: decodePersonName(raw.created_by),
    updated_by: decodePersonName(raw.updated_by),
    rows: readList(raw.rows, decodeRow),
    payments: readList(raw.payments, decodePayment),
  };
}
