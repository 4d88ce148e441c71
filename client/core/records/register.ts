import { isRecord } from "../api/envelope";
import { readList, readNumber, readRecord, readText } from "./read";

// The register shift's figures and lists. The summary is the whole answer of
// the summary read (no `data` wrapper); its figures sit at dotted paths, come as
// numbers or numeric text, and count 0 when missing.

/** The methods whose `sales.<method>.paid` is read; `total` is all methods together. */
export const SALE_METHODS = [
  "cash",
  "cc",
  "cheque",
  "gift_card",
  "ppp",
  "stripe",
  "other",
  "authorize",
  "total",
] as const;
export type SaleMethod = (typeof SALE_METHODS)[number];

/** The non-cash methods; a method outside them counts in `total` alone. */
export const NON_CASH_METHODS = [
  "cc",
  "cheque",
  "gift_card",
  "ppp",
  "stripe",
  "other",
  "authorize",
] as const satisfies readonly SaleMethod[];

export interface RegisterSummary {
  /** Only a sent `true` is an open register. */
  has_open_register: boolean;
  /** Sent back when closing; "" when absent. */
  user_id: string;
  register_open_time: string;
  /** "" when the shift has none. */
  register_close_time: string;
  opening_cash: number;
  /** `cash_calc.expected_total_cash`: what should be in the drawer now. */
  expected_total_cash: number;
  /** `cash_calc.customer_refund_returns`. */
  customer_refund_returns: number;
  /** `sales.<method>.paid` of each method read. */
  sales_paid: Record<SaleMethod, number>;
  cash_refunds: number;
  expenses: number;
  purchase_cash_payments: number;
  /** `returns.total`. */
  returns_total: number;
  /** `special_cash.tarik_tunai.qty`: an amount, whatever the name says. */
  tarik_tunai: number;
}

function at(record: unknown, path: readonly string[]): unknown {
  let value: unknown = record;
  for (const part of path) value = readRecord(value)[part];
  return value;
}

/** The summary answer; anything unreadable counts as a closed register with no figures. */
export function decodeRegisterSummary(value: unknown): RegisterSummary {
  const record = readRecord(value);
  const figure = (...path: string[]) => readNumber(at(record, path));
  const salesPaid = {} as Record<SaleMethod, number>;
  for (const method of SALE_METHODS) salesPaid[method] = figure("sales", method, "paid");
  return {
    has_open_register: record.has_open_register === true,
    user_id: readText(record.user_id),
    register_open_time: readText(record.register_open_time),
    register_close_time: readText(record.register_close_time),
    opening_cash: figure("opening_cash"),
    expected_total_cash: figure("cash_calc", "expected_total_cash"),
    customer_refund_returns: figure("cash_calc", "customer_refund_returns"),
    sales_paid: salesPaid,
    cash_refunds: figure("cash_refunds"),
    expenses: figure("expenses"),
    purchase_cash_payments: figure("purchase_cash_payments"),
    returns_total: figure("returns", "total"),
    tarik_tunai: figure("special_cash", "tarik_tunai", "qty"),
  };
}

/** Sales paid by the seven non-cash methods. */
export function nonCashSales(summary: RegisterSummary): number {
  return NON_CASH_METHODS.reduce((sum, method) => sum + summary.sales_paid[method], 0);
}

/** A payment method of the shift. */
export interface RegisterMethodRow {
  /** Trimmed; "" when the method has none. */
  code: string;
  name: string;
  activityCount: number;
  paid: number;
  /** `display_amount`, else `paid`. */
  amount: number;
}

export function decodeRegisterMethod(value: unknown): RegisterMethodRow | null {
  if (!isRecord(value)) return null;
  const paid = readNumber(value.paid);
  const display = value.display_amount;
  const shown = display === undefined || display === null || display === "" ? paid : display;
  return {
    code: readText(value.code).trim(),
    name: readText(value.name),
    activityCount: readNumber(value.activity_count),
    paid,
    amount: readNumber(shown, paid),
  };
}

export function decodeRegisterMethods(value: unknown): RegisterMethodRow[] {
  return readList(value, decodeRegisterMethod);
}

/** A row of the cash history: the opening cash or an addition. */
export interface RegisterCashRow {
  /** "opening" for the opening cash; anything else is an addition. */
  type: string;
  date: string;
  note: string;
  amount: number;
}

export function decodeRegisterCashRow(value: unknown): RegisterCashRow | null {
  if (!isRecord(value)) return null;
  return {
    type: readText(value.type),
    date: readText(value.date),
    note: readText(value.note),
    amount: readNumber(value.amount),
  };
}

export function decodeRegisterCashRows(value: unknown): RegisterCashRow[] {
  return readList(value, decodeRegisterCashRow);
}

/** The shift's transactions of one kind. */
export interface RegisterTransactionRow {
  kind: string;
  transaction_count: number;
  item_count: number;
  quantity: number;
  sales_total: number;
  service_revenue: number;
}

export function decodeRegisterTransactionRow(value: unknown): RegisterTransactionRow | null {
  if (!isRecord(value)) return null;
  return {
    kind: readText(value.kind),
    transaction_count: readNumber(value.transaction_count),
    item_count: readNumber(value.item_count),
    quantity: readNumber(value.quantity),
    sales_total: readNumber(value.sales_total),
    service_revenue: readNumber(value.service_revenue),
  };
}

export function decodeRegisterTransactionRows(value: unknown): RegisterTransactionRow[] {
  return readList(value, decodeRegisterTransactionRow);
}

/** One payment of one method in the shift. */
export interface RegisterPaymentRow {
  /** As text; "" when absent. */
  id: string;
  /** "sale", "purchase" or "expense". */
  entry_type: string;
  customer: string;
  sale_reference: string;
  payment_reference: string;
  date: string;
  paid: number;
}

export function decodeRegisterPaymentRow(value: unknown): RegisterPaymentRow | null {
  if (!isRecord(value)) return null;
  return {
    id: readText(value.id),
    entry_type: readText(value.entry_type),
    customer: readText(value.customer),
    sale_reference: readText(value.sale_reference),
    payment_reference: readText(value.payment_reference),
    date: readText(value.date),
    paid: readNumber(value.paid),
  };
}

export function decodeRegisterPaymentRows(value: unknown): RegisterPaymentRow[] {
  return readList(value, decodeRegisterPaymentRow);
}
