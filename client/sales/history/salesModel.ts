import type { PaymentMethodOption } from "../../core/records/payment";
import { saleRowOutstanding, type SaleListRow } from "../../core/records/saleList";
import { localDateString } from "../../core/format/dateTime";

export const PAGE_SIZE = 25;

export interface SalesFilter {
  search: string;
  /** YYYY-MM-DD */
  startDate: string;
  endDate: string;
  paymentStatus: string;
  saleStatus: string;
}

/** The last three days up to today, every status. */
export function initialFilter(): SalesFilter {
  return {
    search: "",
    startDate: localDateString(-3),
    endDate: localDateString(),
    paymentStatus: "all",
    saleStatus: "all",
  };
}

const APPLIED_FIELDS = ["startDate", "endDate", "paymentStatus", "saleStatus"] as const;

/**
 * The bar's dates or statuses are not those the list was loaded with. The
 * search text is left out: typing filters the loaded rows at once.
 */
export function filterNotApplied(bar: SalesFilter, loaded: SalesFilter): boolean {
  return APPLIED_FIELDS.some((field) => bar[field] !== loaded[field]);
}

/** Rows whose reference, customer or cashier holds the trimmed text, ignoring case. */
export function visibleRows(rows: readonly SaleListRow[], search: string): SaleListRow[] {
  const needle = search.trim().toLowerCase();
  if (needle === "") return [...rows];
  return rows.filter((row) =>
    [row.reference_no, row.customer, row.customer_name, row.created_by].some((field) =>
      field.toLowerCase().includes(needle),
    ),
  );
}

/** A next page added to the end; a sale already listed (ids compared as text) is skipped. */
export function appendUnique(
  rows: readonly SaleListRow[],
  page: readonly SaleListRow[],
): SaleListRow[] {
  const seen = new Set(rows.map((row) => String(row.id)));
  const result = [...rows];
  for (const row of page) {
    const id = String(row.id);
    if (seen.has(id)) continue;
    seen.add(id);
    result.push(row);
  }
  return result;
}

/** A full page may be followed by another. */
export function mayHaveMore(pageLength: number): boolean {
  return pageLength >= PAGE_SIZE;
}

/** Within the visible rows; 0 when there are none. */
export function clampHighlight(index: number, count: number): number {
  if (count <= 0) return 0;
  return Math.max(0, Math.min(count - 1, index));
}

export function isPaidStatus(status: string): boolean {
  return status.trim().toLowerCase() === "paid";
}

/** Whether a later payment can be taken: something is owed and the sale is not paid. */
export function canTakePayment(row: SaleListRow): boolean {
  return saleRowOutstanding(row) > 0 && !isPaidStatus(row.payment_status);
}

/** "cash,bca" → "Tunai, BCA": each code by its method's label, matched ignoring case. */
export function paymentMethodsText(codes: string, methods: readonly PaymentMethodOption[]): string {
  return codes
    .split(",")
    .map((part) => part.trim())
    .filter((part) => part !== "")
    .map((code) => {
      const method = methods.find((entry) => entry.value.toLowerCase() === code.toLowerCase());
      return method ? method.label : code;
    })
    .join(", ");
}

export function customerOf(row: SaleListRow): string {
  return row.customer || row.customer_name || "Customer umum";
}

export function referenceOf(row: SaleListRow): string {
  return row.reference_no || `Penjualan #${row.id}`;
}

const CHANGE_METHODS = new Set(["cash", "deposit"]);

/** What a payment of the detail shows at its right: the tendered cash, else the amount. */
export function shownPaymentAmount(payment: {
  paid_by: string;
  pos_paid: number | null;
  amount: number;
}): number {
  const tendered = CHANGE_METHODS.has(payment.paid_by.toLowerCase()) && payment.pos_paid !== null;
  return tendered ? (payment.pos_paid as number) : payment.amount;
}

/** The change given back, for cash and deposit payments only; 0 when none is shown. */
export function shownChange(payment: { paid_by: string; pos_balance: number }): number {
  return CHANGE_METHODS.has(payment.paid_by.toLowerCase()) && payment.pos_balance > 0
    ? payment.pos_balance
    : 0;
}
