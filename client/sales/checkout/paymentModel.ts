import type { PosConfig } from "../../core/api";
import { localDateString } from "../../core/format/dateTime";
import { isCashMethod, type PaymentEntry } from "../../core/records/payment";
import { readText } from "../../core/records/read";
import { isValidPhone } from "../customers/phone";
import { type ProofRefusal } from "../payments/proofFile";
import {
  isProofMissing as isPaymentProofMissing,
  transferProblem,
  type PaymentFacts,
} from "../payments/paymentRules";

// The payment form's arithmetic and rules, free of any screen.

export function paidOf(rows: readonly PaymentEntry[]): number {
  return rows.reduce((sum, row) => sum + row.amount, 0);
}

/** Positive: still owed; negative: paid too much. */
export function remainingOf(total: number, rows: readonly PaymentEntry[]): number {
  return total - paidOf(rows);
}

/** A row as the payment rules see it. */
export function rowFacts(row: PaymentEntry): PaymentFacts {
  return {
    method: row.method,
    amount: row.amount,
    hasProof: row.attachment !== null,
    token: row.mutationToken,
    bypass: row.mutationBypass,
    bypassReason: row.mutationBypassReason,
  };
}

export function isProofMissing(rows: readonly PaymentEntry[]): boolean {
  return rows.some((row) => isPaymentProofMissing(rowFacts(row)));
}

type BankMutation = PosConfig["bank_mutation"];

export function isMutationMissing(rows: readonly PaymentEntry[], settings: BankMutation): boolean {
  return rows.some((row) => transferProblem(settings, rowFacts(row)) !== null);
}

/** Amounts above the rest of the total are change: the row that covers the rest carries the excess. */
export function changeAllocation(total: number, amounts: readonly number[]): number[] {
  let rest = total;
  return amounts.map((amount) => {
    const change = Math.max(0, amount - rest);
    rest = Math.max(0, rest - (amount - change));
    return change;
  });
}

export const QUICK_CASH = [500, 1000, 2000, 5000, 10000, 20000, 50000, 75000, 100000] as const;

export function quickCashLabel(value: number): string {
  return value >= 1000 ? `${value / 1000}K` : String(value / 1000);
}

/** Press counts per denomination of one row. */
export type QuickCashCounts = Readonly<Record<number, number>>;

/**
 * The first press on an untouched row that holds the exact total replaces it;
 * every other press adds.
 */
export function pressQuickCash(
  amount: number,
  counts: QuickCashCounts,
  total: number,
  value: number,
): { amount: number; counts: QuickCashCounts } {
  const pressed = Object.values(counts).some((count) => count > 0);
  const next = !pressed && amount === total ? value : amount + value;
  return { amount: next, counts: { ...counts, [value]: (counts[value] ?? 0) + 1 } };
}

/** The row Alt+1..9 press on: the first cash row, or none. */
export function firstCashRow(rows: readonly PaymentEntry[]): number {
  return rows.findIndex((row) => isCashMethod(row.method));
}

/** The row Alt+0 resets: the first cash row, else the first row. */
export function resetTargetRow(rows: readonly PaymentEntry[]): number {
  return Math.max(0, firstCashRow(rows));
}

/** Due date of a receivable: the customer's payment term, 7 days without one; at least 1. */
export function defaultDueDate(paymentTerm: unknown): string {
  const term = Number(readText(paymentTerm).trim() || 0);
  const days = Number.isFinite(term) && term !== 0 ? term : 7;
  return localDateString(Math.max(1, Math.trunc(days)));
}

const PROOF_REFUSED: Record<ProofRefusal | "unreadable", string> = {
  "too-large": "Bukti pembayaran maksimal 5 MB.",
  "not-image": "Bukti pembayaran harus berupa gambar.",
  unreadable: "Gagal membaca bukti pembayaran.",
};

/** The payment form's text for a proof it could not take. */
export function proofRefusalText(reason: ProofRefusal | "unreadable"): string {
  return PROOF_REFUSED[reason];
}

export interface Readiness {
  saving: boolean;
  phoneChecking: boolean;
  phoneError: string;
  /** Phone input, or the customer's phone when the input is empty. */
  phone: string;
  hasCustomer: boolean;
  hasWarehouse: boolean;
  proofMissing: boolean;
  mutationMissing: boolean;
  problemLines: number;
  remaining: number;
  dueDate: string;
}

export function isPhoneInvalid(remaining: number, phone: string): boolean {
  return remaining > 0 && !isValidPhone(phone);
}

/** Whether "Proses Pembayaran" is enabled and Ctrl+Enter submits. */
export function isReady(state: Readiness): boolean {
  return (
    !state.saving &&
    !state.phoneChecking &&
    // A phone error only counts while the phone is needed.
    (state.remaining <= 0 || state.phoneError === "") &&
    !isPhoneInvalid(state.remaining, state.phone) &&
    state.hasCustomer &&
    state.hasWarehouse &&
    !state.proofMissing &&
    !state.mutationMissing &&
    state.problemLines === 0 &&
    (state.remaining <= 0 || state.dueDate !== "")
  );
}
