import { create } from "zustand";
import { isCashMethod, newPaymentEntry, type PaymentEntry } from "../../core/records/payment";
import { useConfigStore } from "../../core/state/config";
import { useWorkStore } from "../../core/state/work";
import { decodeCustomer } from "../../core/records/customer";
import { localDateString } from "../../core/format/dateTime";
import { cartTotals } from "../cart/model/cartModel";
import {
  defaultDueDate,
  firstCashRow,
  isMutationMissing,
  isProofMissing,
  isReady,
  pressQuickCash,
  QUICK_CASH,
  remainingOf,
  resetTargetRow,
  type QuickCashCounts,
} from "./paymentModel";
import { normalizePhone } from "../customers/phone";
import { dropReservation, KEEP_STALE_RESERVATION } from "../payments/transferCheck";
import { restoredForm } from "./pendingSale";

// The payment form's state. Rows are replaced, never mutated, so an answer
// that arrives for a row object that is no longer there belongs to an edit the
// cashier has since made and is ignored.

export interface CheckoutState {
  open: boolean;
  rows: PaymentEntry[];
  /** Per row: quick-cash presses by denomination. */
  counts: QuickCashCounts[];
  phone: string;
  phoneEdited: boolean;
  phoneError: string;
  phoneChecking: boolean;
  dueDate: string;
  saving: boolean;
  /** A submission runs, from the first check to the end of printing. */
  submitting: boolean;
  /** The stock check before payment or the cart correction runs. */
  stockChecking: boolean;
  /** Changes at every opening and closing, so late answers of an older form are dropped. */
  generation: number;
}

export const PAYMENT_LAYER = "payment-form";

export const useCheckout = create<CheckoutState>()(() => ({
  open: false,
  rows: [newPaymentEntry("CASH")],
  counts: [{}],
  phone: "",
  phoneEdited: false,
  phoneError: "",
  phoneChecking: false,
  dueDate: "",
  saving: false,
  submitting: false,
  stockChecking: false,
  generation: 0,
}));

export function cartTotal(): number {
  return cartTotals(useWorkStore.getState().cart).total;
}

export function chosenCustomer() {
  return decodeCustomer(useWorkStore.getState().customer);
}

/** The phone the sale would use: the typed one, else the customer's. */
export function effectivePhone(state: CheckoutState = useCheckout.getState()): string {
  return state.phone !== "" ? state.phone : normalizePhone(chosenCustomer()?.phone ?? "");
}

export function checkoutReady(state: CheckoutState = useCheckout.getState()): boolean {
  const { cart } = useWorkStore.getState();
  const totals = cartTotals(cart);
  const settings = useConfigStore.getState().config?.bank_mutation;
  return isReady({
    saving: state.saving,
    phoneChecking: state.phoneChecking,
    phoneError: state.phoneError,
    phone: effectivePhone(state),
    hasCustomer: chosenCustomer() !== null,
    hasWarehouse: useConfigStore.getState().warehouseId !== "",
    proofMissing: isProofMissing(state.rows),
    mutationMissing: isMutationMissing(state.rows, settings),
    problemLines: totals.problemCount,
    remaining: remainingOf(totals.total, state.rows),
    dueDate: state.dueDate,
  });
}

/** The rows and counters of a freshly opened form: one row holding the total. */
export function resetForm(): void {
  const methods = useConfigStore.getState().paymentMethods;
  const customer = chosenCustomer();
  // After a restart with a sale sent but never answered, the form shows what
  // was sent, so the unchanged retry carries the same key.
  const sent = restoredForm();
  useCheckout.setState((state) => ({
    rows: sent ? sent.rows : [newPaymentEntry(methods[0]?.value || "CASH", cartTotal())],
    counts: sent ? sent.rows.map(() => ({})) : [{}],
    phone: normalizePhone(customer?.phone ?? ""),
    phoneEdited: false,
    phoneError: "",
    phoneChecking: false,
    dueDate: sent?.dueDate || defaultDueDate(customer?.payment_term),
    open: true,
    generation: state.generation + 1,
  }));
}

export function closePayment(): void {
  if (!useCheckout.getState().open) return;
  useCheckout.setState((state) => ({
    open: false,
    phoneChecking: false,
    generation: state.generation + 1,
  }));
}

/** An edited row's token: the payment form never releases what a check reserved. */
function droppedToken(row: PaymentEntry): "" {
  return dropReservation(row.mutationToken, KEEP_STALE_RESERVATION);
}

function updateRow(index: number, change: (row: PaymentEntry) => PaymentEntry): void {
  useCheckout.setState((state) => {
    if (!state.rows[index]) return {};
    const rows = [...state.rows];
    rows[index] = change(rows[index]);
    return { rows };
  });
}

export function addRow(): void {
  const methods = useConfigStore.getState().paymentMethods;
  const method =
    methods.find((entry) => !isCashMethod(entry.value))?.value || methods[0]?.value || "CASH";
  useCheckout.setState((state) => ({
    rows: [...state.rows, newPaymentEntry(method)],
    counts: [...state.counts, {}],
  }));
}

export function removeRow(index: number): void {
  useCheckout.setState((state) => {
    if (state.rows.length <= 1) return {};
    return {
      rows: state.rows.filter((_, i) => i !== index),
      counts: state.counts.filter((_, i) => i !== index),
    };
  });
}

export function setRowAmount(index: number, amount: number): void {
  updateRow(index, (row) => ({
    ...row,
    amount: Math.max(0, amount),
    mutationToken: droppedToken(row),
  }));
}

export function setRowMethod(index: number, method: string): void {
  updateRow(index, (row) => ({
    ...row,
    method,
    attachment: isCashMethod(method) ? null : row.attachment,
    mutationToken: droppedToken(row),
    mutationBypass: false,
    mutationBypassReason: "",
  }));
}

export function setRowFields(
  index: number,
  fields: Partial<
    Pick<
      PaymentEntry,
      "note" | "attachment" | "mutationSender" | "mutationDate" | "mutationBypassReason"
    >
  >,
): void {
  // A changed sender or date is a different transfer: the verification goes.
  const dropsToken = "mutationSender" in fields || "mutationDate" in fields;
  updateRow(index, (row) => ({
    ...row,
    ...fields,
    ...(dropsToken ? { mutationToken: droppedToken(row) } : {}),
  }));
}

export function setBypass(index: number, bypass: boolean): void {
  updateRow(index, (row) => ({ ...row, mutationBypass: bypass, mutationToken: droppedToken(row) }));
}

export function quickCash(index: number, value: number): void {
  const total = cartTotal();
  useCheckout.setState((state) => {
    const row = state.rows[index];
    if (!row) return {};
    const pressed = pressQuickCash(row.amount, state.counts[index] ?? {}, total, value);
    const rows = [...state.rows];
    rows[index] = { ...row, amount: pressed.amount, mutationToken: droppedToken(row) };
    const counts = [...state.counts];
    counts[index] = pressed.counts;
    return { rows, counts };
  });
}

export function resetRowAmount(index: number): void {
  useCheckout.setState((state) => {
    if (!state.rows[index]) return {};
    const rows = [...state.rows];
    rows[index] = { ...rows[index], amount: 0, mutationToken: droppedToken(rows[index]) };
    const counts = [...state.counts];
    counts[index] = {};
    return { rows, counts };
  });
}

/** Alt+1..9: the denomination at that position on the first cash row. */
export function quickCashChord(position: number): void {
  const index = firstCashRow(useCheckout.getState().rows);
  const value = QUICK_CASH[position - 1];
  if (index < 0 || value === undefined) return;
  quickCash(index, value);
}

/** Alt+0. */
export function resetChord(): void {
  resetRowAmount(resetTargetRow(useCheckout.getState().rows));
}

export function setPhone(text: string): void {
  useCheckout.setState({ phone: normalizePhone(text), phoneEdited: true });
}

export function setDueDate(dueDate: string): void {
  useCheckout.setState({ dueDate });
}

export function mutationDateOf(row: PaymentEntry): string {
  return row.mutationDate || localDateString();
}
