import type { PaymentAttachment } from "../api/attachments";
import { isRecord } from "../api/envelope";
import { readList, readRecord, readText } from "./read";

export type { PaymentAttachment };

/** One payment row of the payment form. */
export interface PaymentEntry {
  /** Payment method code; "cash" in any case is a cash row. */
  method: string;
  /** Whole rupiah, never negative; 0 means the row is ignored. */
  amount: number;
  /** Sent as `payment_note`. */
  note: string;
  /** Proof image; only on non-cash rows. */
  attachment: PaymentAttachment | null;
  mutationSender: string;
  /** YYYY-MM-DD; "" means today. */
  mutationDate: string;
  mutationChecking: boolean;
  /** "" while not verified. */
  mutationToken: string;
  mutationBypass: boolean;
  mutationBypassReason: string;
}

/** An entry of the payment methods list. */
export interface PaymentMethodOption {
  value: string;
  label: string;
}

/** The list before the backend's methods arrive. */
export const DEFAULT_PAYMENT_METHODS: readonly PaymentMethodOption[] = [
  { value: "CASH", label: "Cash" },
];

export function newPaymentEntry(method: string, amount = 0, note = ""): PaymentEntry {
  return {
    method,
    amount,
    note,
    attachment: null,
    mutationSender: "",
    mutationDate: "",
    mutationChecking: false,
    mutationToken: "",
    mutationBypass: false,
    mutationBypassReason: "",
  };
}

export function isCashMethod(method: unknown): boolean {
  return readText(method).toLowerCase() === "cash";
}

function decodeMethodRow(value: unknown): PaymentMethodOption | null {
  if (!isRecord(value)) return null;
  const code = readText(value.code);
  return code === "" ? null : { value: code, label: readText(value.name) || code };
}

/**
 * The methods of a payment-methods answer (`data.rows`, each `code` and `name`),
 * or null when the answer gives none and the current list should stay.
 */
export function decodePaymentMethods(answer: unknown): PaymentMethodOption[] | null {
  const record = readRecord(answer);
  if (!record.success) return null;
  const rows = readRecord(record.data).rows;
  const methods = readList(rows, decodeMethodRow);
  return methods.length > 0 ? methods : null;
}
