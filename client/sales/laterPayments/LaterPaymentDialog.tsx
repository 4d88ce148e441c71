import { useEffect, useRef, type KeyboardEvent } from "react";
import { formatRupiah } from "../../core/format/rupiah";
import { showToast } from "../../core/state/chrome";
import { Modal } from "../../core/ui/Modal";
import { OutsideWorkArea } from "../../core/ui/OutsideWorkArea";
import {
  PaymentFields,
  type PaymentFieldNames,
  type PaymentFieldTexts,
} from "../payments/PaymentFields";
import { needsTransferCheck } from "../payments/paymentRules";
import { readProofFile } from "../payments/proofFile";
import {
  checkSaleMutation,
  closeSalePayment,
  payBalance,
  saveSalePayment,
  setAllocationAmount,
  setAmountText,
  setBypass,
  setBypassReason,
  setMethod,
  setMutationDate,
  setNote,
  setProof,
  setReference,
  setSender,
  tickAllocation,
} from "./laterPaymentActions";
import {
  amountFromText,
  amountOf,
  LATER_PAYMENT_LAYER,
  useLaterPayment,
} from "./laterPaymentState";
import { customerDebt } from "./paymentForm";
import {
  ALLOCATION_TITLE,
  AMOUNT_LABEL,
  BALANCE_LABEL,
  BYPASS_LABEL,
  BYPASS_REASON_PLACEHOLDER,
  CANCEL,
  CHECK_MUTATION,
  CHECKING,
  CUSTOMER_DEBT_LABEL,
  DIALOG_TITLE,
  FORM_LOADING,
  METHOD_LABEL,
  MUTATION_DATE_LABEL,
  MUTATION_FOUND,
  MUTATION_HINT,
  MUTATION_TITLE,
  NO_OTHER_SALES,
  NOTE_LABEL,
  overpaymentText,
  proofProblemText,
  PAID_LABEL,
  PAY_BALANCE,
  PAYMENT_REF_LABEL,
  PROOF_LABEL,
  PROOF_PICK,
  REFERENCE_LABEL,
  SAVE,
  SAVING,
  SENDER_LABEL,
  TOTAL_LABEL,
} from "./texts";

const FIELD_TEXTS: PaymentFieldTexts = {
  amount: AMOUNT_LABEL,
  method: METHOD_LABEL,
  transferTitle: MUTATION_TITLE,
  transferHint: MUTATION_HINT,
  bypass: BYPASS_LABEL,
  bypassReason: BYPASS_REASON_PLACEHOLDER,
  sender: SENDER_LABEL,
  date: MUTATION_DATE_LABEL,
  checking: CHECKING,
  found: MUTATION_FOUND,
  check: CHECK_MUTATION,
  proof: { title: PROOF_LABEL, attached: (name) => name, pick: PROOF_PICK },
};

const FIELD_NAMES: PaymentFieldNames = {
  amount: "later-amount",
  method: "later-method",
  proof: "later-proof",
  bypassReason: "bypass-reason",
};

async function attachProof(file: File): Promise<void> {
  const read = await readProofFile(file);
  if (read.ok) setProof(read.attachment);
  else showToast(proofProblemText(read.reason));
}

function AllocationCard() {
  const entries = useLaterPayment((state) => state.entries);
  const amount = useLaterPayment((state) => amountOf(state));
  const balance = useLaterPayment((state) => state.form?.sale.balance ?? 0);
  return (
    <section className="allocation-card" data-testid="allocation-card">
      <h3>{ALLOCATION_TITLE}</h3>
      <p>{overpaymentText(amount - balance)}</p>
      {entries.length > 1 ? (
        <ul className="allocation-list">
          {entries.map((entry, index) => (
            <li key={String(entry.sale_id)} className="allocation-row">
              <label>
                <input
                  type="checkbox"
                  checked={entry.selected}
                  onChange={(event) => tickAllocation(index, event.target.checked)}
                />
                <span>{entry.reference_no}</span>
                <small>Sisa {formatRupiah(entry.balance)}</small>
              </label>
              <input
                type="number"
                min={0}
                max={entry.balance}
                disabled={!entry.selected}
                aria-label={`Alokasi ${entry.reference_no}`}
                value={entry.amount}
                onChange={(event) => setAllocationAmount(index, Number(event.target.value))}
              />
            </li>
          ))}
        </ul>
      ) : (
        <p className="warning">{NO_OTHER_SALES}</p>
      )}
    </section>
  );
}

/** Keys the dialog answers itself (the dispatcher leaves keys alone while a dialog is open). */
function onDialogKeyDown(event: KeyboardEvent<HTMLDivElement>): void {
  const state = useLaterPayment.getState();
  if (state.loading || state.saving) return;
  const target = event.target as HTMLElement;
  if (event.key === "Escape") {
    event.preventDefault();
    closeSalePayment();
    return;
  }
  if (event.key.toLowerCase() === "m" && event.ctrlKey && !event.altKey && !event.metaKey) {
    event.preventDefault();
    const { mutation, form, method } = state;
    if (event.repeat || mutation.checking || mutation.token !== "" || mutation.bypass) return;
    if (needsTransferCheck(form?.bankMutation, method, amountOf(state))) void checkSaleMutation();
    return;
  }
  if (event.key !== "Enter" || event.repeat || event.nativeEvent.isComposing) return;
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  const tag = target.tagName;
  const fileInput = tag === "INPUT" && (target as HTMLInputElement).type === "file";
  if (tag === "BUTTON" || tag === "SELECT" || tag === "TEXTAREA" || fileInput) return;
  event.preventDefault();
  void saveSalePayment();
}

/** "Tambah Pembayaran": a later payment on an open sale. */
export function LaterPaymentDialog() {
  const open = useLaterPayment((state) => state.open);
  const loading = useLaterPayment((state) => state.loading);
  const saving = useLaterPayment((state) => state.saving);
  const form = useLaterPayment((state) => state.form);
  const listed = useLaterPayment((state) => state.listed);
  const amountText = useLaterPayment((state) => state.amountText);
  const method = useLaterPayment((state) => state.method);
  const reference = useLaterPayment((state) => state.reference);
  const note = useLaterPayment((state) => state.note);
  const proof = useLaterPayment((state) => state.proof);
  const mutation = useLaterPayment((state) => state.mutation);
  const body = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (open && form)
      body.current?.querySelector<HTMLInputElement>(`input[name="${FIELD_NAMES.amount}"]`)?.focus();
  }, [open, form]);

  if (!open) return null;
  const sale = form?.sale;
  const amount = amountFromText(amountText);

  return (
    <OutsideWorkArea>
      <Modal
        title={DIALOG_TITLE}
        name={LATER_PAYMENT_LAYER}
        testId="later-payment"
        className="later-payment"
        onClose={closeSalePayment}
        closeDisabled={loading || saving}
        backdropCloses={!loading}
      >
        <div className="modal-body" ref={body} onKeyDown={onDialogKeyDown}>
          {loading || !form || !sale ? (
            <p>{FORM_LOADING}</p>
          ) : (
            <>
              <div className="detail-grid">
                <div className="detail-field">
                  <span>{REFERENCE_LABEL}</span>
                  <strong>{sale.reference_no || listed?.reference_no || "-"}</strong>
                </div>
                <div className="detail-field">
                  <span>{TOTAL_LABEL}</span>
                  <strong>{formatRupiah(sale.grand_total)}</strong>
                </div>
                <div className="detail-field">
                  <span>{PAID_LABEL}</span>
                  <strong>{formatRupiah(sale.paid)}</strong>
                </div>
                <div className="detail-field">
                  <span>{BALANCE_LABEL}</span>
                  <strong data-testid="later-balance">{formatRupiah(sale.balance)}</strong>
                </div>
                <div className="detail-field">
                  <span>{CUSTOMER_DEBT_LABEL}</span>
                  <strong>{formatRupiah(customerDebt(form))}</strong>
                </div>
              </div>
              <PaymentFields
                texts={FIELD_TEXTS}
                names={FIELD_NAMES}
                card
                amount={amount}
                showZero
                grouped={false}
                onAmount={(_amount, text) => setAmountText(text)}
                amountAside={
                  <button type="button" className="secondary" onClick={payBalance}>
                    {PAY_BALANCE}
                  </button>
                }
                method={method}
                methods={form.methods}
                onMethod={setMethod}
                moreFields={
                  <>
                    <label className="field">
                      {PAYMENT_REF_LABEL}
                      <input
                        name="later-reference"
                        value={reference}
                        onChange={(event) => setReference(event.target.value)}
                      />
                    </label>
                    <label className="field wide">
                      {NOTE_LABEL}
                      <input
                        name="later-note"
                        value={note}
                        onChange={(event) => setNote(event.target.value)}
                      />
                    </label>
                  </>
                }
                beforeChecks={amount > sale.balance && <AllocationCard />}
                transfer={needsTransferCheck(form.bankMutation, method, amount) ? mutation : null}
                canBypass={form.bankMutation.can_bypass}
                onBypass={setBypass}
                onBypassReason={setBypassReason}
                onSender={setSender}
                onDate={setMutationDate}
                onCheck={() => void checkSaleMutation()}
                proofName={proof?.name ?? null}
                onProofFile={(file) => void attachProof(file)}
              />
            </>
          )}
          <div className="modal-actions">
            <button type="button" className="secondary" onClick={closeSalePayment}>
              {CANCEL}
            </button>
            <button
              type="button"
              className="primary"
              disabled={saving || loading || !form}
              onClick={() => void saveSalePayment()}
            >
              {saving ? SAVING : SAVE}
            </button>
          </div>
        </div>
      </Modal>
    </OutsideWorkArea>
  );
}
