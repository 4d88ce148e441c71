import { isRecord } from "../api/envelope";
import {
  readBoolean,
  readId,
  readList,
  readNullableNumber,
  readNumber,
  readRecord,
  readText,
  type Id,
} from "./read";

// A sale's print data as it arrives: every number read with missing as 0, every
// missing member object or list as empty.

export interface PrintInvoice {
  reference_no: string;
  /** Printed exactly as the backend formats it. */
  date: string;
  /** "" when the sale has none. */
  due_date: string;
  grand_total: number;
  total: number;
  paid: number;
  product_discount: number;
  order_discount: number;
  product_tax: number;
  order_tax: number;
  shipping: number;
  total_kurang_bayar: number;
  note: string;
}

export interface PrintRow {
  id: Id | null;
  product_name: string;
  quantity: number;
  /** On a nominal row, the nominal amount. */
  unit_quantity: number;
  /** Preferred over `unit_price`; null when absent. */
  net_unit_price: number | null;
  unit_price: number;
  product_unit_code: string;
  fee: number;
  admin: number;
  /** Sent as true or 1. */
  is_nominal_row: boolean;
  subtotal: number;
  serial_no: string;
  expired_product: string;
}

export interface PrintPayment {
  paid_by: string;
  /** Null when absent. */
  pos_paid: number | null;
  amount: number;
  /** Change given (positive) or still short (negative). */
  pos_balance: number;
  reference_no: string;
  note: string;
  first_name: string;
  last_name: string;
}

/** The `data` of a sale's print-data answer. */
export interface SalePrintData {
  inv: PrintInvoice;
  rows: PrintRow[];
  biller: { name: string; invoice_footer: string };
  customer: { name: string };
  payments: PrintPayment[];
  points: { this_sale_points: number; customer_award_points: number };
}

function decodeInvoice(value: unknown): PrintInvoice {
  const raw = readRecord(value);
  return {
    reference_no: readText(raw.reference_no),
    date: readText(raw.date),
    due_date: readText(raw.due_date),
    grand_total: readNumber(raw.grand_total),
    total: readNumber(raw.total),
    paid: readNumber(raw.paid),
    product_discount: readNumber(raw.product_discount),
    order_discount: readNumber(raw.order_discount),
    product_tax: readNumber(raw.product_tax),
    order_tax: readNumber(raw.order_tax),
    shipping: readNumber(raw.shipping),
    total_kurang_bayar: readNumber(raw.total_kurang_bayar),
    note: readText(raw.note),
  };
}

function decodeRow(value: unknown): PrintRow | null {
  if (!isRecord(value)) return null;
  return {
    id: readId(value.id),
    product_name: readText(value.product_name),
    quantity: readNumber(value.quantity),
    unit_quantity: readNumber(value.unit_quantity),
    net_unit_price: readNullableNumber(value.net_unit_price),
    unit_price: readNumber(value.unit_price),
    product_unit_code: readText(value.product_unit_code),
    fee: readNumber(value.fee),
    admin: readNumber(value.admin),
    is_nominal_row: readBoolean(value.is_nominal_row),
    subtotal: readNumber(value.subtotal),
    serial_no: readText(value.serial_no),
    expired_product: readText(value.expired_product),
  };
}

function decodePayment(value: unknown): PrintPayment | null {
  if (!isRecord(value)) return null;
  return {
    paid_by: readText(value.paid_by),
    pos_paid: readNullableNumber(value.pos_paid),
    amount: readNumber(value.amount),
    pos_balance: readNumber(value.pos_balance),
    reference_no: readText(value.reference_no),
    note: readText(value.note),
    first_name: readText(value.first_name),
    last_name: readText(value.last_name),
  };
}

export function decodeSalePrintData(value: unknown): SalePrintData {
  const raw = readRecord(value);
  const biller = readRecord(raw.biller);
  const points = readRecord(raw.points);
  return {
    inv: decodeInvoice(raw.inv),
    rows: readList(raw.rows, decodeRow),
    biller: { name: readText(biller.name), invoice_footer: readText(biller.invoice_footer) },
    customer: { name: readText(readRecord(raw.customer).name) },
    payments: readList(raw.payments, decodePayment),
    points: {
      this_sale_points: readNumber(points.this_sale_points),
      customer_award_points: readNumber(points.customer_award_points),
    },
  };
}
