import type { BankMutationCheck } from "../../core/api/bankMutations";
import { readText } from "../../core/records/read";
import { failureText, unlessRefused } from "../../core/api/failure";

// Checking a bank transfer against the shop's statement. A found transfer is
// reserved for the payment; what happens to a reservation that an edit, a close
// or a late answer made stale is the owner's explicit choice.

/** What the cashier typed for a transfer check and where the check stands. */
export interface TransferFields {
  senderName: string;
  /** YYYY-MM-DD as shown. */
  date: string;
  /** "" while nothing is reserved. */
  token: string;
  bypass: boolean;
  bypassReason: string;
  checking: boolean;
  /** Shown under the check. */
  message?: string;
}

export const TRANSFER_RESERVED = "Mutasi ditemukan dan direservasi.";
export const TRANSFER_NOT_FOUND = "Mutasi belum ditemukan.";

/**
 * `keep`: only the token goes and the backend keeps the reservation (checkout).
 * `release`: the reservation is given back (a later payment, bound to its sale).
 */
export type StaleReservation = { kind: "keep" } | { kind: "release"; release(token: string): void };

export const KEEP_STALE_RESERVATION: StaleReservation = { kind: "keep" };

/** The token an edited payment holds afterwards (none), giving the old one up as the rule says. */
export function dropReservation(token: string, stale: StaleReservation): "" {
  if (token !== "" && stale.kind === "release") stale.release(token);
  return "";
}

/** The check's fields, or null when the amount, the sender or the date is missing. */
export function transferCheckRequest(fields: {
  method: string;
  amount: number;
  senderName: string;
  date: string;
}): BankMutationCheck | null {
  const senderName = fields.senderName.trim();
  if (!(fields.amount > 0) || senderName === "" || fields.date === "") return null;
  return { bank: fields.method, amount: fields.amount, senderName, date: fields.date };
}

export type TransferCheckResult =
  | { outcome: "verified"; token: string; notice: string }
  | { outcome: "not-found"; notice: string }
  /** The payment changed or went while the check ran; its answer is not applied. */
  | { outcome: "stale" };

/**
 * Runs one check. `current` tells whether the payment it was asked for is still
 * the one on screen when the answer comes.
 */
export async function runTransferCheck(
  verify: () => Promise<unknown>,
  current: () => boolean,
  stale: StaleReservation,
): Promise<TransferCheckResult> {
  try {
    const answer = unlessRefused(await verify());
    const token = readText(answer.verification_token);
    if (!current()) {
      dropReservation(token, stale);
      return { outcome: "stale" };
    }
    return { outcome: "verified", token, notice: readText(answer.message) || TRANSFER_RESERVED };
  } catch (failure) {
    if (!current()) return { outcome: "stale" };
    return { outcome: "not-found", notice: failureText(failure, TRANSFER_NOT_FOUND) };
  }
}
