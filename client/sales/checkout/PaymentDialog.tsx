import { useRef } from "react";
import { formatAmount } from "../../core/format/amount";
import { formatRupiah } from "../../core/format/rupiah";
import { localDateString } from "../../core/format/dateTime";
import { parseRupiahInput } from "../../core/format/rupiahInput";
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
  needsMutationCheck,
  paidOf,
  proofRefusal,
  QUICK_CASH,
  quickCashLabel,
} from "./paymentModel";
import { isValidPhone } from "../customers/phone";
import { showToast } from "../../core/state/chrome";

function readProof(index: number, file: File): void {
  const refusal = proofRefusal(file);
  if (refusal) {
    showToast(refusal);
    return;
  }
  const reader = new FileReader();
  reader.onerror = () => showToast("Gagal membaca bukti pembayaran.");
  reader.onload = () => {
    const url = String(reader.result ?? "");
    const comma = url.indexOf(",");
    if (comma < 0) {
      showToast("Gagal membaca bukti pembayaran.");
      return;
    }
    setRowFields(index, {
      attachment: {
        name: file.name,
        mime: file.type || "image/jpeg",
        dataBase64: url.slice(comma + 1),
      },
    });
  };
  reader.readAsDataURL(file);
}

function PaymentRow({ index, first }: { index: number; first: boolean }) {
  const row = useCheckout((state) => state.rows[index]);
  const counts = useCheckout((state) => state.counts[index]);
  const rowCount = useCheckout((state) => state.rows.length);
  const methods = useConfigStore((state) => state.paymentMethods);
  const settings = useConfigStore((state) => state.config?.bank_mutation);
  const fileRef = useRef<HTMLInputElement>(null);
  if (!row) return null;
  const cash = isCashMethod(row.method);
  const mutation = needsMutationCheck(row, settings);
  const today = localDateString();
  return (
    <div className="payment-row" data-testid="payment-row" data-method={row.method}>
      <div className="payment-row-fields">
        <label className="field">
          <span>Jumlah dibayar</span>
          <input
            name="payment-amount"
            inputMode="numeric"
            data-autofocus={first ? true : undefined}
            value={row.amount === 0 ? "" : formatAmount(row.amount)}
            onChange={(event) => setRowAmount(index, parseRupiahInput(event.target.value).value)}
          />
        </label>
        <label className="field">
          <span>Metode</span>
          <select
            name="payment-method"
            value={row.method}
            onChange={(event) => setRowMethod(index, event.target.value)}
          >
            {methods.some((entry) => entry.value === row.method) ? null : (
              <option value={row.method}>{row.method}</option>
            )}
            {methods.map((entry) => (
              <option key={entry.value} value={entry.value}>
                {entry.label}
              </option>
            ))}
          </select>
        </label>
        <label className="field">
          <span>Catatan</span>
          <input
            name="payment-note"
            placeholder="Catatan pembayaran"
            value={row.note}
            onChange={(event) => setRowFields(index, { note: event.target.value })}
          />
        </label>
      </div>
      {cash && (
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
      )}
      {mutation && (
        <div className="mutation-block" data-testid="mutation-block">
          <strong>Cek Mutasi Bank</strong>
          {settings?.can_bypass && (
            <label>
              <input
                type="checkbox"
                name="mutation-bypass"
                checked={row.mutationBypass}
                onChange={(event) => setBypass(index, event.target.checked)}
              />{" "}
              Lewati pengecekan
            </label>
          )}
          {row.mutationBypass ? (
            <input
              name="mutation-bypass-reason"
              placeholder="Alasan bypass (wajib)"
              value={row.mutationBypassReason}
              onChange={(event) =>
                setRowFields(index, { mutationBypassReason: event.target.value })
              }
            />
          ) : (
            <div className="mutation-check">
              <input
                name="mutation-sender"
                placeholder="Nama pengirim"
                value={row.mutationSender}
                onChange={(event) => setRowFields(index, { mutationSender: event.target.value })}
              />
              <input
                name="mutation-date"
                type="date"
                min={localDateString(-1)}
                max={today}
                value={mutationDateOf(row)}
                onChange={(event) => setRowFields(index, { mutationDate: event.target.value })}
              />
              <button
                type="button"
                className="secondary"
                name="mutation-check"
                disabled={row.mutationChecking || row.mutationToken !== ""}
                onClick={() => void checkPaymentMutation(index)}
              >
                {row.mutationChecking
                  ? "Mengecek…"
                  : row.mutationToken !== ""
                    ? "Mutasi Ditemukan"
                    : "Cek Mutasi"}
              </button>
            </div>
          )}
        </div>
      )}
      {!cash && (
        <div className="proof-block">
          <label className="secondary file-button">
            {row.attachment ? `Bukti: ${row.attachment.name}` : "Lampirkan bukti pembayaran"}
            <input
              ref={fileRef}
              type="file"
              name="payment-proof"
              accept="image/*"
              hidden
              onChange={(event) => {
                const file = event.target.files?.[0];
                event.target.value = "";
                if (file) readProof(index, file);
              }}
            />
          </label>
          {row.attachment && (
            <button
              type="button"
              className="secondary"
              onClick={() => setRowFields(index, { attachment: null })}
            >
              Hapus bukti
            </button>
          )}
          <small>Gambar maksimal 5 MB</small>
        </div>
      )}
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
