import { useEffect, useRef, type KeyboardEvent } from "react";
import { formatAmount } from "../../core/format/amount";
import { localDateString } from "../../core/format/dateTime";
import { showToast } from "../../core/state/chrome";
import { Modal } from "../../core/ui/Modal";
import { OutsideWorkArea } from "../../core/ui/OutsideWorkArea";
import { PROOF_MAX_BYTES } from "../checkout/paymentModel";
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
import { customerDebt, needsMutation, needsProof } from "./paymentForm";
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
  PAID_LABEL,
  PAY_BALANCE,
  PAYMENT_REF_LABEL,
  PROOF_LABEL,
  PROOF_PICK,
  PROOF_READ_FAILED,
  PROOF_REFUSED,
  REFERENCE_LABEL,
  SAVE,
  SAVING,
  SENDER_LABEL,
  TOTAL_LABEL,
} from "./texts";

const rp = (value: number) => `Rp${formatAmount(value)}`;

function readProof(file: File): void {
  if (!file.type.startsWith("image/") || file.size > PROOF_MAX_BYTES) {
    showToast(PROOF_REFUSED);
    return;
  }
  const reader = new FileReader();
  reader.onerror = () => showToast(PROOF_READ_FAILED);
  reader.onload = () => {
    const url = String(reader.result ?? "");
    const comma = url.indexOf(",");
    if (comma < 0) {
      showToast(PROOF_READ_FAILED);
      return;
    }
    setProof({
      name: file.name,
      mime: file.type || "image/jpeg",
      dataBase64: url.slice(comma + 1),
    });
  };
  reader.readAsDataURL(file);
}

function AllocationCard() {
  const entries = useLaterPayment((state) => state.entries);
  const amount = useLaterPayment((state) => amountOf(state));
  const balance = useLaterPayment((state) => state.form?.sale.balance ?? 0);
  return (
    <section className="allocation-card" data-testid="allocation-card">
      <h3>{ALLOCATION_TITLE}</h3>
      <p>{overpaymentText(formatAmount(amount - balance))}</p>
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
                <small>Sisa {rp(entry.balance)}</small>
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

function MutationCard() {
  const mutation = useLaterPayment((state) => state.mutation);
  const canBypass = useLaterPayment((state) => state.form?.bankMutation.can_bypass ?? false);
  return (
    <section className="mutation-card" data-testid="mutation-card">
      <h3>{MUTATION_TITLE}</h3>
      <p className="hint">{MUTATION_HINT}</p>
      {canBypass && (
        <label className="check">
          <input
            type="checkbox"
            checked={mutation.bypass}
            onChange={(event) => setBypass(event.target.checked)}
          />
          {BYPASS_LABEL}
        </label>
      )}
      {mutation.bypass ? (
        <input
          name="bypass-reason"
          placeholder={BYPASS_REASON_PLACEHOLDER}
          value={mutation.bypassReason}
          onChange={(event) => setBypassReason(event.target.value)}
        />
      ) : (
        <div className="mutation-fields">
          <label>
            {SENDER_LABEL}
            <input
              name="mutation-sender"
              value={mutation.senderName}
              onChange={(event) => setSender(event.target.value)}
            />
          </label>
          <label>
            {MUTATION_DATE_LABEL}
            <input
              type="date"
              name="mutation-date"
              min={localDateString(-1)}
              max={localDateString()}
              value={mutation.date}
              onChange={(event) => setMutationDate(event.target.value)}
            />
          </label>
          <button
            type="button"
            className="secondary"
            disabled={mutation.checking || mutation.token !== ""}
            onClick={() => void checkSaleMutation()}
          >
            {mutation.checking ? CHECKING : mutation.token !== "" ? MUTATION_FOUND : CHECK_MUTATION}
          </button>
        </div>
      )}
      {mutation.message && <p className="warning">{mutation.message}</p>}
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
    if (needsMutation(form, method)) void checkSaleMutation();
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
  const amountRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (open && form) amountRef.current?.focus();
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
        <div className="modal-body" onKeyDown={onDialogKeyDown}>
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
                  <strong>{rp(sale.grand_total)}</strong>
                </div>
                <div className="detail-field">
                  <span>{PAID_LABEL}</span>
                  <strong>{rp(sale.paid)}</strong>
                </div>
                <div className="detail-field">
                  <span>{BALANCE_LABEL}</span>
                  <strong data-testid="later-balance">{rp(sale.balance)}</strong>
                </div>
                <div className="detail-field">
                  <span>{CUSTOMER_DEBT_LABEL}</span>
                  <strong>{rp(customerDebt(form))}</strong>
                </div>
              </div>
              <label className="field">
                {AMOUNT_LABEL}
                <div className="inline">
                  <input
                    ref={amountRef}
                    name="later-amount"
                    inputMode="numeric"
                    autoComplete="off"
                    value={amountText}
                    onChange={(event) => setAmountText(event.target.value)}
                  />
                  <button type="button" className="secondary" onClick={payBalance}>
                    {PAY_BALANCE}
                  </button>
                </div>
              </label>
              <label className="field">
                {METHOD_LABEL}
                <select
                  name="later-method"
                  value={method}
                  onChange={(event) => setMethod(event.target.value)}
                >
                  {form.methods.map((entry) => (
                    <option key={entry.value} value={entry.value}>
                      {entry.label || entry.value}
                    </option>
                  ))}
                </select>
              </label>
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
              {amount > sale.balance && <AllocationCard />}
              {needsMutation(form, method) && <MutationCard />}
              {needsProof(method) && (
                <label className="field proof-block">
                  {PROOF_LABEL}
                  <span>{proof ? proof.name : PROOF_PICK}</span>
                  <input
                    type="file"
                    name="later-proof"
                    accept="image/*"
                    onChange={(event) => {
                      const file = event.target.files?.[0];
                      event.target.value = "";
                      if (file) readProof(file);
                    }}
                  />
                </label>
              )}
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
