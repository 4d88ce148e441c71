import { formatRupiah } from "../core/format/rupiah";
import { readNumber, readRecord, readText } from "../core/records/read";

// The register's figures as the screens and the close form read them. The
// summary is the backend's answer as it came: numbers may be text, anything
// missing counts 0.

export type RegisterSummary = Record<string, unknown>;

/** The value at a dotted path ("cash_calc.expected_total_cash"), or undefined. */
export function pick(record: unknown, path: string): unknown {
  let value: unknown = record;
  for (const part of path.split(".")) value = readRecord(value)[part];
  return value;
}

export const figure = (summary: unknown, path: string): number => readNumber(pick(summary, path));

export const isOpen = (summary: unknown): boolean => readRecord(summary).has_open_register === true;

export const expectedCash = (summary: unknown) => figure(summary, "cash_calc.expected_total_cash");

export const NON_CASH_METHODS = [
  "cc",
  "cheque",
  "gift_card",
  "ppp",
  "stripe",
  "other",
  "authorize",
] as const;

/** Sales paid by the seven non-cash methods; a method outside them counts nowhere here. */
export function nonCashSales(summary: unknown): number {
  return NON_CASH_METHODS.reduce((sum, method) => sum + figure(summary, `sales.${method}.paid`), 0);
}

/** The panel's "Non-Tunai" card: all sales minus cash, never below 0. */
export function panelNonCash(summary: unknown): number {
  return Math.max(0, figure(summary, "sales.total.paid") - figure(summary, "sales.cash.paid"));
}

export interface CashRow {
  label: string;
  value: number;
  positive?: boolean;
}

/** "Perhitungan Kas": what went into and out of the drawer, deductions always negative. */
export function cashCalcRows(
  summary: unknown,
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
  const out = (path: string) => -Math.abs(figure(summary, path));
  return [
    { label: labels.opening, value: figure(summary, "opening_cash") },
    { label: labels.cashSales, value: figure(summary, "sales.cash.paid"), positive: true },
    { label: labels.refunds, value: out("cash_refunds") },
    { label: labels.returns, value: out("cash_calc.customer_refund_returns") },
    { label: labels.expenses, value: out("expenses") },
    { label: labels.purchases, value: out("purchase_cash_payments") },
    { label: labels.withdrawals, value: out("special_cash.tarik_tunai.qty") },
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
export function closeFormFrom(summary: unknown): CloseForm {
  const whole = (path: string) => String(Math.round(figure(summary, path)));
  return {
    cash: whole("cash_calc.expected_total_cash"),
    transfer: whole("sales.cheque.paid"),
    card: whole("sales.cc.paid"),
    note: "",
  };
}

export interface CountedAmounts {
  cash: number;
  transfer: number;
  cc: number;
  note: string;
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
export const cashDifference = (counted: number, summary: unknown): number =>
  counted - expectedCash(summary);

export interface PaymentMethodRow {
  code: string;
  name: string;
  activityCount: number;
  paid: number;
  amount: number;
}

export function readMethod(row: unknown): PaymentMethodRow {
  const record = readRecord(row);
  const paid = readNumber(record.paid);
  const display = record.display_amount;
  const shown = display === undefined || display === null || display === "" ? paid : display;
  return {
    code: readText(record.code).trim(),
    name: readText(record.name),
    activityCount: readNumber(record.activity_count),
    paid,
    amount: readNumber(shown, paid),
  };
}

/** Only methods that were used in this shift, in the order received. */
export function retainMethods(rows: readonly unknown[]): PaymentMethodRow[] {
  return rows.map(readMethod).filter((method) => method.activityCount > 0 || method.paid !== 0);
}

/** The first cash method by code, or by name when it has no code. */
export function findCashMethod(methods: readonly PaymentMethodRow[]): PaymentMethodRow | null {
  return (
    methods.find((method) => {
      const key = (method.code !== "" ? method.code : method.name).trim().toLowerCase();
      return key === "cash" || key === "tunai";
    }) ?? null
  );
}
