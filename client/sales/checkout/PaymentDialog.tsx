import { formatRupiah } from "../../core/format/rupiah";
import { isCashMethod } from "../../core/records/payment";
import { useConfigStore } from "../../core/state/config";
import { useWorkStore } from "../../core/state/work";
import { Modal } from "../../core/ui/Modal";
import { cartTotals } from "../cart/model/cartModel";
import { OutsideWorkArea } from "../../core/ui/OutsideWorkArea";
import { checkPaymentMutation, submitCheckout } from "./checkoutActions";
import {
  PAYMENT_LAYER,
  addRow,
  checkoutReady,
  chosenCustomer,
  closePayment,
  mutationDateOf,
  quickCash,
  removeRow,
  resetRowAmount,
  setBypass,
  setDueDate,
  setPhone,
  setRowAmount,
  setRowFields,
  setRowMethod,
  useCheckout,
} from "./checkoutState";
import {
  isProofMissing,
  paidOf,
  proofRefusalText,
  QUICK_CASH,
  quickCashLabel,
} from "./paymentModel";
import {
  PaymentFields,
  type PaymentFieldNames,
  type PaymentFieldTexts,
} from "../payments/PaymentFields";
import { needsTransferCheck } from "../payments/paymentRules";
import { readProofFile } from "../payments/proofFile";
import { isValidPhone } from "../customers/phone";
import { showToast } from "../../core/state/chrome";

const FIELD_TEXTS: PaymentFieldTexts = {
  amount: "Jumlah dibayar",
  method: "Metode",
  transferTitle: "Cek Mutasi Bank",
  bypass: " Lewati pengecekan",
  bypassReason: "Alasan bypass (wajib)",
  sender: "Nama pengirim",
  checking: "Mengecek…",
  found: "Mutasi Ditemukan",
  check: "Cek Mutasi",
  proof: {
    attached: (name) => `Bukti: ${name}`,
    pick: "Lampirkan bukti pembayaran",
    remove: "Hapus bukti",
    hint: "Gambar maksimal 5 MB",
  },
};

const FIELD_NAMES: PaymentFieldNames = {
  amount: "payment-amount",
  method: "payment-method",
  proof: "payment-proof",
  bypass: "mutation-bypass",
  bypassReason: "mutation-bypass-reason",
  check: "mutation-check",
};

async function attachProof(index: number, file: File): Promise<void> {
  const read = await readProofFile(file);
  if (read.ok) setRowFields(index, { attachment: read.attachment });
  else showToast(proofRefusalText(read.reason));
}

function QuickCash({ index }: { index: number }) {
  const counts = useCheckout((state) => state.counts[index]);
  return (
    <div className="quick-cash">
      {QUICK_CASH.map((value, position) => (
        <button
          key={value}
          type="button"
          className="secondary quick-cash-button"
          title={`Quick cash · Alt+${position + 1}`}
          onClick={() => quickCash(index, value)}
        >
          {quickCashLabel(value)}
          {(counts?.[value] ?? 0) > 0 && <span className="badge">{counts?.[value]}</span>}
        </button>
      ))}
      <button
        type="button"
        className="secondary"
        title="Reset · Alt+0"
        onClick={() => resetRowAmount(index)}
      >
        X
      </button>
    </div>
  );
}

function PaymentRow({ index, first }: { index: number; first: boolean }) {
  const row = useCheckout((state) => state.rows[index]);
  const rowCount = useCheckout((state) => state.rows.length);
  const methods = useConfigStore((state) => state.paymentMethods);
  const settings = useConfigStore((state) => state.config?.bank_mutation);
  if (!row) return null;
  const checked = needsTransferCheck(settings, row.method, row.amount);
  return (
    <div className="payment-row" data-testid="payment-row" data-method={row.method}>
      <PaymentFields
        texts={FIELD_TEXTS}
        names={FIELD_NAMES}
        fieldsClassName="payment-row-fields"
        amount={row.amount}
        amountAutofocus={first}
        onAmount={(amount) => setRowAmount(index, amount)}
        method={row.method}
        methods={methods}
        onMethod={(method) => setRowMethod(index, method)}
        moreFields={
          <label className="field">
            <span>Catatan</span>
            <input
              name="payment-note"
              placeholder="Catatan pembayaran"
              value={row.note}
              onChange={(event) => setRowFields(index, { note: event.target.value })}
            />
          </label>
        }
        beforeChecks={isCashMethod(row.method) && <QuickCash index={index} />}
        transfer={
          checked
            ? {
                senderName: row.mutationSender,
                date: mutationDateOf(row),
                token: row.mutationToken,
                bypass: row.mutationBypass,
                bypassReason: row.mutationBypassReason,
                checking: row.mutationChecking,
              }
            : null
        }
        canBypass={settings?.can_bypass === true}
        onBypass={(bypass) => setBypass(index, bypass)}
        onBypassReason={(reason) => setRowFields(index, { mutationBypassReason: reason })}
        onSender={(sender) => setRowFields(index, { mutationSender: sender })}
        onDate={(date) => setRowFields(index, { mutationDate: date })}
        onCheck={() => void checkPaymentMutation(index)}
        proofName={row.attachment?.name ?? null}
        onProofFile={(file) => void attachProof(index, file)}
        onProofRemove={() => setRowFields(index, { attachment: null })}
      />
      {rowCount > 1 && (
        <button type="button" className="secondary" onClick={() => removeRow(index)}>
          Hapus
        </button>
      )}
    </div>
  );
}

function PhoneAndDueDate({ remaining }: { remaining: number }) {
  const phone = useCheckout((state) => state.phone);
  const phoneEdited = useCheckout((state) => state.phoneEdited);
  const phoneError = useCheckout((state) => state.phoneError);
  const phoneChecking = useCheckout((state) => state.phoneChecking);
  const dueDate = useCheckout((state) => state.dueDate);
  useWorkStore((state) => state.customer);
  if (remaining <= 0) return null;
  const customer = chosenCustomer();
  const showPhone = !isValidPhone(customer?.phone ?? "") || phoneEdited || phoneError !== "";
  return (
    <div className="payment-receivable">
      {showPhone && (
        <label className="field">
          <span>Nomor HP/WA customer</span>
          <input
            name="customer-phone"
            placeholder="08xxxxxxxxxx"
            value={phone}
            onChange={(event) => setPhone(event.target.value)}
          />
          <small className={phoneError !== "" ? "error" : undefined} data-testid="phone-hint">
            {phoneChecking
              ? "Memeriksa nomor…"
              : phoneError || "Wajib diawali 08 dan minimal 10 digit."}
          </small>
        </label>
      )}
      <label className="field">
        <span>Jatuh tempo</span>
        <input
          name="due-date"
          type="date"
          value={dueDate}
          onChange={(event) => setDueDate(event.target.value)}
        />
      </label>
    </div>
  );
}

/** The payment form: rows, quick cash, proofs, bank checks, receivable and submission. */
export function PaymentDialog() {
  const open = useCheckout((state) => state.open);
  const rows = useCheckout((state) => state.rows);
  const saving = useCheckout((state) => state.saving);
  const submitting = useCheckout((state) => state.submitting);
  const cart = useWorkStore((state) => state.cart);
  const customer = useWorkStore((state) => state.customer);
  useCheckout((state) => state.phoneChecking);
  useCheckout((state) => state.phoneError);
  useCheckout((state) => state.dueDate);
  if (!open) return null;
  const totals = cartTotals(cart);
  const paid = paidOf(rows);
  const remaining = totals.total - paid;
  const ready = checkoutReady();
  const close = () => {
    if (!useCheckout.getState().saving && !useCheckout.getState().submitting) closePayment();
  };
  return (
    <OutsideWorkArea>
      <Modal
        title="Pembayaran"
        name={PAYMENT_LAYER}
        onClose={close}
        testId="payment-form"
        className="payment-form"
        backdropCloses={false}
      >
        <div className="modal-body">
          <dl className="payment-summary">
            <dt>Items</dt>
            <dd>{`${totals.lineCount} (${totals.quantitySum})`}</dd>
            <dt>Subtotal</dt>
            <dd data-testid="payment-total">{formatRupiah(totals.total)}</dd>
            <dt>Dibayar</dt>
            <dd data-testid="payment-paid">{formatRupiah(paid)}</dd>
            <dt>{remaining >= 0 ? "Kekurangan" : "Kelebihan"}</dt>
            <dd data-testid="payment-balance" className={remaining > 0 ? "negative" : "positive"}>
              {formatRupiah(remaining, { negative: "absolute" })}
            </dd>
          </dl>
          <div className="payment-section-title">
            <strong>Pembayaran</strong>
            <small>
              F10 tutup · Alt+1–9 quick cash · Alt+0 reset · Alt+A tambah · Ctrl+Enter proses
            </small>
            <button type="button" className="secondary" onClick={addRow}>
              + Tambah pembayaran
            </button>
          </div>
          {rows.map((_, index) => (
            <PaymentRow key={index} index={index} first={index === 0} />
          ))}
          <PhoneAndDueDate remaining={remaining} />
          {isProofMissing(rows) && (
            <p className="warning">Bukti pembayaran wajib dilampirkan untuk metode selain cash.</p>
          )}
          {totals.problemCount > 0 && (
            <p className="warning">{`Ada ${totals.problemCount} item dengan masalah stok atau harga di bawah modal/HPP.`}</p>
          )}
          {!customer && <p className="warning">Pilih customer sebelum menyelesaikan transaksi.</p>}
          <div className="modal-actions">
            <button
              type="button"
              className="primary"
              name="submit-payment"
              disabled={!ready || submitting}
              onClick={() => void submitCheckout()}
            >
              {saving ? "Menyimpan…" : "Proses Pembayaran"}
            </button>
          </div>
        </div>
      </Modal>
    </OutsideWorkArea>
  );
}
