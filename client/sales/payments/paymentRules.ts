import { isCashMethod } from "../../core/records/payment";
import { readText } from "../../core/records/read";

// What a payment needs before it may be stored, the same at checkout and for a
// later payment on an open sale.

/** The shop's bank-transfer check settings (POS configuration or a sale's payment form). */
export interface TransferCheckSettings {
  enabled?: boolean;
  /** Method codes whose transfers are matched against the bank statement. */
  banks?: readonly unknown[];
  can_bypass?: boolean;
}

/** A payment as the rules see it; the transfer fields only matter for a checked bank. */
export interface PaymentFacts {
  method: string;
  amount: number;
  hasProof: boolean;
  /** "" while nothing is reserved. */
  token: string;
  bypass: boolean;
  bypassReason: string;
}

export type PaymentProblem = "transfer-unverified" | "bypass-reason-missing" | "proof-missing";

/** Every method but cash needs a proof image. */
export function needsProof(method: string): boolean {
  return !isCashMethod(method);
}

/** A payment of nothing is never sent, so it needs no check. */
export function needsTransferCheck(
  settings: TransferCheckSettings | null | undefined,
  method: string,
  amount: number,
): boolean {
  if (!settings?.enabled || !(amount > 0)) return false;
  const upper = method.toUpperCase();
  return (settings.banks ?? []).some((bank) => readText(bank).toUpperCase() === upper);
}

/** Why the transfer check blocks the payment, or null. */
export function transferProblem(
  settings: TransferCheckSettings | null | undefined,
  payment: PaymentFacts,
): PaymentProblem | null {
  if (!needsTransferCheck(settings, payment.method, payment.amount)) return null;
  if (payment.bypass) return payment.bypassReason.trim() === "" ? "bypass-reason-missing" : null;
  return payment.token === "" ? "transfer-unverified" : null;
}

export function isProofMissing(payment: Pick<PaymentFacts, "method" | "amount" | "hasProof">) {
  return payment.amount > 0 && needsProof(payment.method) && !payment.hasProof;
}

/** The first thing that blocks the payment: its transfer check, then its proof. */
export function paymentProblem(
  settings: TransferCheckSettings | null | undefined,
  payment: PaymentFacts,
): PaymentProblem | null {
  return transferProblem(settings, payment) ?? (isProofMissing(payment) ? "proof-missing" : null);
}
