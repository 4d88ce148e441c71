import { addSalePayment, getSalePaymentForm } from "../../core/api/history";
import { releaseBankMutation, verifySaleBankMutation } from "../../core/api/bankMutations";
import type { Id } from "../../core/api/encodings";
import { KEY_PREFIX } from "../../core/api/idempotency";
import type { PaymentAttachment } from "../../core/api/attachments";
import { digitsOnly } from "../../core/format/rupiahInput";
import { onSessionReset } from "../../core/frame/sessionReset";
import { isCashMethod } from "../../core/records/payment";
import { readRecord } from "../../core/records/read";
import { showToast } from "../../core/state/chrome";
import { currentSession } from "../../core/state/currentSession";
import { KeptKey } from "../../core/api/keptKey";
import {
  allocate,
  allocationProblem,
  selectedAllocations,
  tickEntry,
  typeEntryAmount,
} from "./allocation";
import { decodePaymentForm, initialAmount, listedBalance, type ListedSale } from "./paymentForm";
import { needsTransferCheck, paymentProblem, type PaymentProblem } from "../payments/paymentRules";
import {
  dropReservation,
  runTransferCheck,
  transferCheckRequest,
  type StaleReservation,
} from "../payments/transferCheck";
import {
  amountOf,
  freshLaterPayment,
  freshMutation,
  useLaterPayment,
  type MutationRecord,
} from "./laterPaymentState";
import {
  ALLOCATION_SUM_MISMATCH,
  ALREADY_PAID,
  AMOUNT_NOT_POSITIVE,
  BYPASS_REASON_REQUIRED,
  CHECK_FIELDS_MISSING,
  FORM_FAILED,
  MUTATION_REQUIRED,
  PROOF_REQUIRED,
  RELEASE_FAILED,
  RELEASE_FAILED_PREFIX,
  SAVE_FAILED,
  SAVED,
  TWO_SALES_REQUIRED,
} from "./texts";
import { offlineRefusal } from "../../core/status/offline";
import { failureText, refusalText } from "../../core/api/failure";

export const laterPaymentDeps = {
  getSalePaymentForm,
  addSalePayment,
  verifySaleBankMutation,
  releaseBankMutation,
};

/** The payment's key, kept while the same payment is retried; dropped once stored. */
export const paymentKey = new KeptKey(KEY_PREFIX.salePayment, { session: "keepOnReauth" });

const savedListeners = new Set<(saleId: Id) => void>();

/** Runs after every stored payment (the sales list and detail refresh). */
export function onSalePaymentSaved(listener: (saleId: Id) => void): () => void {
  savedListeners.add(listener);
  return () => savedListeners.delete(listener);
}

// Every change a reservation depends on, every opening and every close moves
// this on; a check answer from an earlier moment is outdated.
let mutationMoment = 0;
let formLoad = 0;

function setMutation(change: Partial<MutationRecord>): void {
  useLaterPayment.setState((state) => ({ mutation: { ...state.mutation, ...change } }));
}

function formSaleId(): Id | null {
  return useLaterPayment.getState().form?.sale.id ?? null;
}

function sendRelease(saleId: Id, token: string): void {
  const session = currentSession();
  if (!session) return;
  laterPaymentDeps.releaseBankMutation(session, saleId, token).catch((failure: unknown) => {
    const text = failureText(failure, "");
    showToast(text === "" ? RELEASE_FAILED : `${RELEASE_FAILED_PREFIX}${text}`);
  });
}

/**
 * Gives the reserved mutation back, without waiting. The record forgets the
 * token first (only if it still holds it). Without a token nothing is sent.
 */
export function releaseSaleMutation(
  token: string = useLaterPayment.getState().mutation.token,
  saleId: Id | null = formSaleId(),
): void {
  if (token === "" || saleId === null) return;
  if (useLaterPayment.getState().mutation.token === token) setMutation({ token: "", message: "" });
  sendRelease(saleId, token);
}

/** A later payment is bound to its sale: what a stale check reserved goes back to it. */
function releaseStale(saleId: Id | null): StaleReservation {
  return { kind: "release", release: (token) => releaseSaleMutation(token, saleId) };
}

/** A change the reservation depends on: release it and outdate a check in flight. */
function dependentChange(): void {
  mutationMoment += 1;
  dropReservation(useLaterPayment.getState().mutation.token, releaseStale(formSaleId()));
  if (useLaterPayment.getState().mutation.checking) setMutation({ checking: false });
}

/** The allocation entries follow the amount and the form; manual edits go. */
function reallocate(): void {
  const state = useLaterPayment.getState();
  useLaterPayment.setState({ entries: allocate(state.form?.openSales ?? [], amountOf(state)) });
}

export function isPaidSale(sale: ListedSale): boolean {
  return listedBalance(sale) <= 0 || sale.payment_status.trim().toLowerCase() === "paid";
}

/** From the sales list and the sale detail. */
export async function openSalePaymentForm(sale: ListedSale): Promise<void> {
  if (isPaidSale(sale)) {
    showToast(ALREADY_PAID);
    return;
  }
  const session = currentSession();
  if (!session || useLaterPayment.getState().open) return;
  mutationMoment += 1;
  const load = ++formLoad;
  useLaterPayment.setState(freshLaterPayment(sale));
  try {
    const answer = await laterPaymentDeps.getSalePaymentForm(session, sale.id);
    if (load !== formLoad || !useLaterPayment.getState().open) return;
    const form = decodePaymentForm(answer, sale);
    useLaterPayment.setState({
      form,
      method: form.methods[0]?.value || "cash",
      amountText: String(initialAmount(form)),
      reference: form.paymentRef,
    });
    reallocate();
  } catch (failure) {
    if (load !== formLoad) return;
    useLaterPayment.setState({ open: false, form: null, listed: null });
    showToast(failureText(failure, FORM_FAILED));
  } finally {
    if (load === formLoad) useLaterPayment.setState({ loading: false });
  }
}

/** Batal, Escape, the header button and a click beside: never while loading or saving. */
export function closeSalePayment(): void {
  const state = useLaterPayment.getState();
  if (!state.open || state.loading || state.saving) return;
  dependentChange();
  formLoad += 1;
  useLaterPayment.setState({ open: false, form: null, listed: null, proof: null, entries: [] });
}

export function setAmountText(text: string): void {
  const amountText = digitsOnly(text).replace(/^0+(?=\d)/, "");
  if (amountText === useLaterPayment.getState().amountText) return;
  dependentChange();
  useLaterPayment.setState({ amountText });
  reallocate();
}

/** "Bayar sesuai sisa". */
export function payBalance(): void {
  const form = useLaterPayment.getState().form;
  if (!form) return;
  dependentChange();
  useLaterPayment.setState({ amountText: String(Math.max(0, form.sale.balance)) });
  reallocate();
}

export function setMethod(method: string): void {
  dependentChange();
  useLaterPayment.setState((state) => ({
    method,
    proof: isCashMethod(method) ? null : state.proof,
    mutation: { ...state.mutation, token: "", message: "", bypass: false },
  }));
}

export function setReference(reference: string): void {
  useLaterPayment.setState({ reference });
}

export function setNote(note: string): void {
  useLaterPayment.setState({ note });
}

export function setProof(proof: PaymentAttachment | null): void {
  useLaterPayment.setState({ proof });
}

export function setSender(senderName: string): void {
  dependentChange();
  setMutation({ senderName, token: "", message: "" });
}

export function setMutationDate(date: string): void {
  dependentChange();
  setMutation({ date, token: "", message: "" });
}

export function setBypass(bypass: boolean): void {
  dependentChange();
  setMutation({ bypass, token: "", message: "" });
}

export function setBypassReason(bypassReason: string): void {
  setMutation({ bypassReason });
}

export function tickAllocation(index: number, selected: boolean): void {
  useLaterPayment.setState((state) => ({
    entries: tickEntry(state.entries, index, selected, amountOf(state)),
  }));
}

export function setAllocationAmount(index: number, typed: number): void {
  useLaterPayment.setState((state) => ({ entries: typeEntryAmount(state.entries, index, typed) }));
}

/** Ctrl+M and the check button. */
export async function checkSaleMutation(): Promise<void> {
  const state = useLaterPayment.getState();
  const session = currentSession();
  const saleId = state.form?.sale.id ?? null;
  if (!session || state.mutation.checking) return;
  const request =
    saleId === null
      ? null
      : transferCheckRequest({
          method: state.method,
          amount: amountOf(state),
          senderName: state.mutation.senderName,
          date: state.mutation.date,
        });
  if (saleId === null || !request) {
    setMutation({ message: CHECK_FIELDS_MISSING });
    return;
  }
  const moment = mutationMoment;
  setMutation({ checking: true, token: "", message: "" });
  // Reserved for a payment the cashier has since changed or left: give it back.
  const result = await runTransferCheck(
    () => laterPaymentDeps.verifySaleBankMutation(session, saleId, request),
    () => moment === mutationMoment,
    { kind: "release", release: (token) => sendRelease(saleId, token) },
  );
  if (result.outcome === "stale") return;
  setMutation({
    checking: false,
    token: result.outcome === "verified" ? result.token : "",
    message: "",
  });
  showToast(result.notice);
}

const PROBLEM_TEXT: Record<PaymentProblem, string> = {
  "transfer-unverified": MUTATION_REQUIRED,
  "bypass-reason-missing": BYPASS_REASON_REQUIRED,
  "proof-missing": PROOF_REQUIRED,
};

function validationProblem(): string | null {
  const state = useLaterPayment.getState();
  const amount = amountOf(state);
  if (!state.form || state.form.sale.id === null || amount <= 0) return AMOUNT_NOT_POSITIVE;
  const { bypass, token, bypassReason } = state.mutation;
  const problem = paymentProblem(state.form.bankMutation, {
    method: state.method,
    amount,
    hasProof: state.proof !== null,
    token,
    bypass,
    bypassReason,
  });
  return problem ? PROBLEM_TEXT[problem] : null;
}

/** "Simpan Pembayaran" and Enter. */
export async function saveSalePayment(): Promise<void> {
  const state = useLaterPayment.getState();
  const session = currentSession();
  if (!session || !state.open || state.loading || state.saving) return;
  const problem = offlineRefusal() ?? validationProblem();
  if (problem) {
    showToast(problem);
    return;
  }
  const form = state.form;
  if (!form || form.sale.id === null) return;
  const saleId = form.sale.id;
  const amount = amountOf(state);
  // Set before any await: a second Enter finds it at once.
  useLaterPayment.setState({ saving: true });
  try {
    const allocations = selectedAllocations(state.entries);
    const overpaid = amount > form.sale.balance;
    if (overpaid) {
      const wrong = allocationProblem(allocations, amount);
      if (wrong) {
        showToast(wrong === "two-sales" ? TWO_SALES_REQUIRED : ALLOCATION_SUM_MISMATCH);
        return;
      }
    }
    const needsCheck = needsTransferCheck(form.bankMutation, state.method, amount);
    const payment = {
      saleId,
      amount,
      paidBy: state.method,
      reference: state.reference,
      note: state.note,
      bankMutationToken: needsCheck && !state.mutation.bypass ? state.mutation.token : "",
      bankMutationBypass: needsCheck && state.mutation.bypass,
      bankMutationBypassReason:
        needsCheck && state.mutation.bypass ? state.mutation.bypassReason : "",
      ...(overpaid ? { allocations } : {}),
      ...(state.proof ? { attachment: state.proof } : {}),
    };
    const idempotencyKey = paymentKey.keyFor(payment);
    let answer: Record<string, unknown>;
    try {
      answer = readRecord(
        await laterPaymentDeps.addSalePayment(session, { ...payment, idempotencyKey }),
      );
    } catch (failure) {
      showToast(failureText(failure, SAVE_FAILED));
      return;
    }
    if (answer.success !== true) {
      showToast(refusalText(answer, SAVE_FAILED));
      return;
    }
    paymentKey.drop();
    // The backend consumed the reservation: forget it without a release.
    mutationMoment += 1;
    formLoad += 1;
    useLaterPayment.setState({
      open: false,
      saving: false,
      form: null,
      listed: null,
      proof: null,
      entries: [],
      mutation: freshMutation(),
    });
    showToast(SAVED);
    for (const listener of savedListeners) listener(saleId);
  } finally {
    useLaterPayment.setState({ saving: false });
  }
}

/** Another cashier or shop: the dialog and its kept key go (re-authentication keeps both). */
export function followSessionForLaterPayments(): () => void {
  const stopKey = paymentKey.followSession();
  const stopReset = onSessionReset((reset) => {
    if (reset.kind === "reauth") return;
    mutationMoment += 1;
    formLoad += 1;
    useLaterPayment.setState({ open: false, loading: false, saving: false, form: null });
  });
  return () => {
    stopKey();
    stopReset();
  };
}
