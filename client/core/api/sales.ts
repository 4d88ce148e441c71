import { ApiError } from "./apiError";
import { filePart, type PaymentAttachment } from "./attachments";
import { callApi } from "./callApi";
import {
  FORM_CONTENT_TYPE,
  fieldMap,
  formEncode,
  isGiven,
  sumText,
  withQuery,
  type FieldValue,
  type Fields,
  type Id,
} from "./encodings";
import { asRecord, listOrEmpty, numberOr, type Answer } from "./envelope";
import { KEY_PREFIX, makeIdempotencyKey } from "./idempotency";
import { submitMultipart, type MultipartFile } from "./multipart";
import { formRequest } from "./requests";
import { isDesktopHost } from "./sendRequest";
import type { Session } from "./session";

export const SALES_PATH = "/go-api/pos/sales";

/** Members of one sale line, in the order the backend receives them. */
export const SALE_LINE_MEMBERS = [
  "product_id",
  "product_code",
  "product_name",
  "product_type",
  "txn_kind",
  "option_id",
  "quantity",
  "unit_quantity",
  "unit_price",
  "net_unit_price",
  "real_unit_price",
  "fee",
  "admin",
  "cost_price",
  "tax_rate_id",
  "discount",
  "item_discount",
  "item_tax",
  "subtotal",
  "serial_no",
  "expired_product",
  "konversi",
  "product_unit_id",
  "product_unit_code",
  "available_units",
] as const;

/** Members of one payment of a sale, in order; the attachment never travels in the JSON. */
export const SALE_PAYMENT_MEMBERS = [
  "paid_by",
  "amount",
  "payment_note",
  "balance_amount",
  "bank_mutation_token",
  "bank_mutation_bypass",
  "bank_mutation_bypass_reason",
] as const;

export type SaleLine = Partial<Record<(typeof SALE_LINE_MEMBERS)[number], unknown>>;

export interface SalePayment {
  paid_by: string;
  amount: number;
  payment_note?: string;
  balance_amount?: number;
  bank_mutation_token?: string;
  bank_mutation_bypass?: "1" | "0";
  bank_mutation_bypass_reason?: string;
  attachment?: PaymentAttachment;
}

export interface SaleSubmission {
  customerId: Id;
  warehouseId: Id;
  billerId: Id;
  products: SaleLine[];
  payments: SalePayment[];
  note?: string;
  staffNote?: string;
  /** YYYY-MM-DD, only while something remains unpaid. */
  dueDate?: string;
  /** The held open order this sale completes. */
  deleteId?: Id;
  /** Kept by checkout while the same sale is resubmitted. */
  idempotencyKey?: string;
}

export interface HoldSubmission {
  customerId: Id;
  warehouseId: Id;
  billerId: Id;
  customerName: string;
  warehouseName?: string;
  billerName?: string;
  /** The hold note: sent as `pos_note` and as `suspend_note`. */
  note: string;
  staffNote?: string;
  products: SaleLine[];
}

function ordered(record: object, members: readonly string[]): Record<string, unknown> {
  const source = record as Record<string, unknown>;
  const result: Record<string, unknown> = {};
  for (const member of members) {
    if (source[member] !== undefined) result[member] = source[member];
  }
  return result;
}

export function saleLinesJson(products: SaleLine[]): string {
  return JSON.stringify(products.map((line) => ordered(line, SALE_LINE_MEMBERS)));
}

function paymentsJson(payments: SalePayment[]): string {
  return JSON.stringify(payments.map((payment) => ordered(payment, SALE_PAYMENT_MEMBERS)));
}

function lineQuantity(line: SaleLine): number {
  const unitQuantity = numberOr(line.unit_quantity, 0);
  return unitQuantity !== 0 ? unitQuantity : numberOr(line.quantity, 0);
}

export function paymentStatusFor(paid: number, total: number): "paid" | "partial" | "due" {
  if (paid >= total) return "paid";
  return paid > 0 ? "partial" : "due";
}

/** The sale form, field by field in the order the backend expects. */
export function saleFields(sale: SaleSubmission): Fields {
  const total = sale.products.reduce((sum, line) => sum + numberOr(line.subtotal, 0), 0);
  const paid = sale.payments.reduce((sum, payment) => sum + numberOr(payment.amount, 0), 0);
  const quantity = sale.products.reduce((sum, line) => sum + lineQuantity(line), 0);
  const fields: Fields = [
    ["customer", sale.customerId],
    ["customer_id", sale.customerId],
    ["warehouse", sale.warehouseId],
    ["warehouse_id", sale.warehouseId],
    ["biller", sale.billerId],
    ["biller_id", sale.billerId],
    ["pegawai", ""],
    ["pos", "1"],
    ["pos_note", sale.note],
    ["staff_note", sale.staffNote],
    ["order_discount_id", ""],
    ["sale_status", "completed"],
    ["order_discount", "0"],
    ["order_tax", "0"],
    ["shipping", "0"],
    ["products", saleLinesJson(sale.products)],
    ["payments", paymentsJson(sale.payments)],
    ["total_items", sale.products.length],
    ["total_quantity", sumText(quantity)],
    ["total", sumText(total)],
    ["grand_total", sumText(total)],
    ["total_discount", "0"],
    ["total_tax", "0"],
    ["payment_status", paymentStatusFor(paid, total)],
    ["paid", sumText(paid)],
  ];
  if (isGiven(sale.dueDate)) fields.push(["due_date", sale.dueDate]);
  if (isGiven(sale.deleteId)) fields.push(["delete_id", sale.deleteId]);
  return fields;
}

/** One file part per payment carrying a proof, named by the payment's position. */
export function saleFileParts(payments: SalePayment[]): MultipartFile[] {
  const parts: MultipartFile[] = [];
  payments.forEach((payment, index) => {
    if (payment.attachment) parts.push(filePart(`payment_attachment_${index}`, payment.attachment));
  });
  return parts;
}

/**
 * Posts a sale. With proofs in host mode it is a multipart upload (whose
 * failures carry only their message); otherwise a form without the proofs.
 * Returns the answer: anything but `success` = true is a refusal.
 */
export async function submitSale(session: Session, sale: SaleSubmission): Promise<Answer> {
  const key = sale.idempotencyKey || makeIdempotencyKey(KEY_PREFIX.sale);
  const fields = saleFields(sale);
  const files = saleFileParts(sale.payments);
  if (files.length > 0 && isDesktopHost()) {
    try {
      return asRecord(await submitMultipart(session, SALES_PATH, fieldMap(fields), files, key));
    } catch (failure) {
      if (failure instanceof ApiError) throw new Error(failure.message, { cause: failure });
      throw failure;
    }
  }
  return postSaleForm(session, fields, key);
}

/** Posts a sale's URL-encoded form under its key; the answer as `submitSale` returns it. */
export async function postSaleForm(session: Session, fields: Fields, key: string): Promise<Answer> {
  const options = formRequest("POST", fields, key, `${FORM_CONTENT_TYPE}; charset=UTF-8`);
  return asRecord(await callApi(session, SALES_PATH, options));
}

/** The stored sale's id: `sale_id`, else `data.sale_id`, else `id`, else `data.id`. */
export function saleIdOf(answer: unknown): unknown {
  const record = asRecord(answer);
  const data = asRecord(record.data);
  const candidates: unknown[] = [record.sale_id, data.sale_id, record.id, data.id];
  return candidates.find((value) => value !== undefined && value !== null && value !== "");
}

export function holdFields(hold: HoldSubmission): Fields {
  const fields: Array<[string, FieldValue]> = [
    ["customer", hold.customerId],
    ["customer_id", hold.customerId],
    ["warehouse", hold.warehouseId],
    ["warehouse_id", hold.warehouseId],
    ["biller", hold.billerId],
    ["biller_id", hold.billerId],
    ["pegawai", ""],
    ["pos", "1"],
    ["customer_name", hold.customerName],
    ["warehouse_name", hold.warehouseName],
    ["biller_name", hold.billerName],
    ["pos_note", hold.note],
    ["staff_note", hold.staffNote],
    ["shipping", "0"],
    ["order_discount_id", ""],
    ["order_discount", "0"],
    ["order_tax", "0"],
    ["total_items", hold.products.length],
    ["sale_status", "completed"],
    ["suspend", "1"],
    ["suspend_note", hold.note],
    ["products", saleLinesJson(hold.products)],
  ];
  return fields;
}

/**
 * Parks the cart as an open order; a caller retrying the same hold passes its
 * key again. Anything but `success` = true is a refusal.
 */
export async function holdSale(
  session: Session,
  hold: HoldSubmission,
  key: string = makeIdempotencyKey(KEY_PREFIX.hold),
): Promise<Answer> {
  return asRecord(await callApi(session, SALES_PATH, formRequest("POST", holdFields(hold), key)));
}

export const OPEN_ORDERS_PER_PAGE = 10;

export async function listOpenOrders(session: Session, page = 1): Promise<Answer[]> {
  const query = formEncode([
    ["page", page],
    ["per_page", OPEN_ORDERS_PER_PAGE],
  ]);
  const answer = asRecord(await callApi(session, withQuery("/go-api/pos/open-orders", query)));
  return listOrEmpty<Answer>(answer.bills);
}

/** Returns the answer (`sale`, `items`); anything but `success` = true is a refusal. */
export async function getOpenOrder(session: Session, id: Id): Promise<Answer> {
  return asRecord(await callApi(session, `/go-api/pos/open-orders/${id}`));
}

/** Returns the answer; `success` = false is a refusal. */
export async function deleteOpenOrder(session: Session, id: Id): Promise<Answer> {
  const key = makeIdempotencyKey(KEY_PREFIX.openOrderDelete, id);
  return asRecord(
    await callApi(session, `/go-api/pos/open-orders/${id}`, {
      method: "DELETE",
      headers: { "Idempotency-Key": key },
    }),
  );
}
