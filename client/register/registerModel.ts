import { formatRupiah } from "../core/format/rupiah";
import {
  decodeRegisterMethods,
  type RegisterMethodRow,
  type RegisterSummary,
} from "../core/records/register";
import type { CountedAmounts } from "../receipts/summary/summaryFigures";

// The register's figures as the screens and the close form read them, from
// the decoded summary.

/** Only a summary that says so is an open register; none is not. */
export const isOpen = (summary: RegisterSummary | null): boolean =>
  summary?.has_open_register === true;

export const expectedCash = (summary: RegisterSummary | null): number =>
  summary?.expected_total_cash ?? 0;

/** The panel's "Non-Tunai" card: all sales minus cash, never below 0. */
export function panelNonCash(summary: RegisterSummary): number {
  return Math.max(0, summary.sales_paid.total - summary.sales_paid.cash);
}

export interface CashRow {
  label: string;
  value: number;
  positive?: boolean;
}

/** "Perhitungan Kas": what went into and out of the drawer, deductions always negative. */
export function cashCalcRows(
  summary: RegisterSummary,
  labels: {
    opening: string;
    cashSales: string;
    refunds: string;
    returns: string;
    expenses: string;
    purchases: string;
    withdrawals: string;
  },
): CashRow[] {
  const out = (value: number) => -Math.abs(value);
  return [
    { label: labels.opening, value: summary.opening_cash },
    { label: labels.cashSales, value: summary.sales_paid.cash, positive: true },
    { label: labels.refunds, value: out(summary.cash_refunds) },
    { label: labels.returns, value: out(summary.customer_refund_returns) },
    { label: labels.expenses, value: out(summary.expenses) },
    { label: labels.purchases, value: out(summary.purchase_cash_payments) },
    { label: labels.withdrawals, value: out(summary.tarik_tunai) },
  ];
}

/** How the register shows money: "Rp12.500", or "- Rp12.500" for a negative value. */
export const rupiah = (value: number): string => formatRupiah(value, { negative: "before" });

/** Amount fields keep only digits as the cashier types. */
export const keepDigits = (text: string): string => text.replace(/\D/g, "");

/**
 * The close form's counted amounts keep "-" as well: a drawer can be short, and
 * a shift whose transfer refunds outweigh its transfers has a negative total.
 */
export const keepCountedAmount = (text: string): string => text.replace(/[^\d-]/g, "");

/** The digits of a field as a whole number; none is 0. */
export function digitsAmount(text: string): number {
  const digits = keepDigits(text);
  return digits === "" ? 0 : Number(digits);
}

/** A counted amount as a number; "-", "" or anything unreadable is 0. */
export function countedAmount(text: string): number {
  const value = Number(keepCountedAmount(text));
  return Number.isFinite(value) ? value : 0;
}

export interface CloseForm {
  cash: string;
  transfer: string;
  card: string;
  note: string;
}

/** The close form starts from the figures the backend expects. */
export function closeFormFrom(summary: RegisterSummary): CloseForm {
  const whole = (value: number) => String(Math.round(value));
  return {
    cash: whole(summary.expected_total_cash),
    transfer: whole(summary.sales_paid.cheque),
    card: whole(summary.sales_paid.cc),
    note: "",
  };
}

export function countedFrom(form: CloseForm): CountedAmounts {
  return {
    cash: countedAmount(form.cash),
    transfer: countedAmount(form.transfer),
    cc: countedAmount(form.card),
    note: form.note,
  };
}

/** Counted cash minus what the system expects; negative is short. */
export const cashDifference = (counted: number, summary: RegisterSummary | null): number =>
  counted - expectedCash(summary);

/** Only methods that were used in this shift, in the order received. */
export function retainMethods(rows: readonly unknown[]): RegisterMethodRow[] {
  return decodeRegisterMethods(rows).filter(
    (method) => method.activityCount > 0 || method.paid !== 0,
  );
}

/** The first cash method by code, or by name when it has no code. */
export function findCashMethod(methods: readonly RegisterMethodRow[]): RegisterMethodRow | null {
  return (
    methods.find((method) => {
      const key = (method.code !== "" ? method.code : method.name).trim().toLowerCase();
      return key === "cash" || key === "tunai";
    }) ?? null
  );
}
