import { create } from "zustand";
import type { PaymentAttachment } from "../../core/api/attachments";
import { localDateString } from "../../core/format/dateTime";
import type { TransferFields } from "../payments/transferCheck";
import type { AllocationEntry } from "./allocation";
import type { ListedSale, PaymentForm } from "./paymentForm";

/** The later payment's transfer check; its message is always shown, "" when none. */
export type MutationRecord = TransferFields & { message: string };

export interface LaterPaymentState {
  open: boolean;
  loading: boolean;
  saving: boolean;
  listed: ListedSale | null;
  form: PaymentForm | null;
  /** Digits only. */
  amountText: string;
  method: string;
  reference: string;
  note: string;
  proof: PaymentAttachment | null;
  entries: AllocationEntry[];
  mutation: MutationRecord;
}

export const LATER_PAYMENT_LAYER = "later-payment";

export function freshMutation(): MutationRecord {
  return {
    senderName: "",
    date: localDateString(),
    token: "",
    bypass: false,
    bypassReason: "",
    checking: false,
    message: "",
  };
}

/** The dialog with nothing typed, for the sale given (none while closed). */
export function freshLaterPayment(listed: ListedSale | null = null): LaterPaymentState {
  return {
    open: listed !== null,
    loading: listed !== null,
    saving: false,
    listed,
    form: null,
    amountText: "",
    method: "cash",
    reference: "",
    note: "",
    proof: null,
    entries: [],
    mutation: freshMutation(),
  };
}

export const useLaterPayment = create<LaterPaymentState>()(() => freshLaterPayment());

/** The amount typed, as a number (0 when empty). */
export function amountOf(state: LaterPaymentState = useLaterPayment.getState()): number {
  return amountFromText(state.amountText);
}

export function amountFromText(text: string): number {
  const digits = text.replace(/[^0-9]/g, "");
  return digits === "" ? 0 : Number(digits);
}
