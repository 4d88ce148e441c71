import { useEffect, useRef, type KeyboardEvent, type ReactNode } from "react";
import { formatAmount } from "../../core/format/amount";
import { formatRupiah } from "../../core/format/rupiah";
import { personFullName, type SaleDetail } from "../../core/records/saleDetail";
import { Modal } from "../../core/ui/Modal";
import { OutsideWorkArea } from "../../core/ui/OutsideWorkArea";
import { openSalePaymentForm } from "../laterPayments/laterPaymentActions";
import {
  closeSaleDetail,
  detailReturnFocus,
  openPaymentProof,
  reprintSale,
  shareInvoice,
} from "./historyActions";
import { anyPrinting, DETAIL_LAYER, useAnyPrinting, useHistory } from "./historyState";
import { isPaidStatus, shownChange, shownPaymentAmount } from "./salesModel";
import {
  ADD_PAYMENT_BUTTON,
  CLOSE_ESC,
  CUSTOMER_NOTE,
  DETAIL_LOADING,
  DETAIL_TITLE,
  ITEMS_HEADING,
  NO_PAYMENTS,
  PAYMENTS_HEADING,
  PRINT_BUTTON,
  PRINTING,
  PROOF_LOADING,
  PROOF_NAME_PREFIX,
  SHARE_BUTTON,
  SHARING,
  SHOW_PROOF,
  STAFF_NOTE,
} from "./texts";

// Discounts are taken off the total, so they read "- Rp".
const DEDUCTION = { negative: "before" } as const;
const orDash = (text: string) => (text.trim() === "" ? "-" : text);

function Field({ label, value }: { label: string; value: string }) {
  return (
    <div className="detail-field">
      <span>{label}</span>
      <strong>{orDash(value)}</strong>
    </div>
  );
}

function Total({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="detail-total">
      <span>{label}</span>
      <strong>{children}</strong>
    </div>
  );
}

/** The detail's later-payment button and Ctrl+B: only while something is owed. */
export function detailTakesPayment(detail: SaleDetail): boolean {
  return detail.inv.balance > 0 && !isPaidStatus(detail.inv.payment_status);
}

function saleOfDetail(detail: SaleDetail) {
  const inv = detail.inv;
  return {
    id: inv.id ?? "",
    reference_no: inv.reference_no,
    customer: inv.customer,
    customer_name: "",
    date: inv.date,
    grand_total: inv.grand_total,
    paid: inv.paid,
    balance: inv.balance,
    payment_status: inv.payment_status,
    payment_methods: "",
    created_by: "",
    biller: inv.biller,
  };
}

function DetailBody({ detail }: { detail: SaleDetail }) {
  const proofLoading = useHistory((state) => state.proofLoading);
  const { inv } = detail;
  return (
    <>
      <div className="detail-grid">
        <Field label="Customer" value={inv.customer} />
        <Field label="Referensi" value={inv.reference_no} />
        <Field label="Tanggal" value={inv.date} />
        <Field label="Biller" value={inv.biller} />
        <Field label="Status penjualan" value={inv.sale_status} />
        <Field label="Status pembayaran" value={inv.payment_status} />
        <Field label="Dibuat oleh" value={personFullName(detail.created_by)} />
        <Field label="Diperbarui oleh" value={personFullName(detail.updated_by)} />
      </div>
      <h3>{ITEMS_HEADING}</h3>
      <ul className="detail-items">
        {detail.rows.map((row, index) => (
          <li key={`${String(row.id)}-${index}`} className="detail-item">
            <div>
              <strong>{row.product_name}</strong>
              <small>
                {formatAmount(row.quantity ?? row.unit_quantity ?? 0)} {row.product_unit_code} ×{" "}
                {formatRupiah(row.real_unit_price ?? row.unit_price)}
              </small>
              {row.item_discount > 0 && <small>Diskon {formatRupiah(row.item_discount)}</small>}
              {row.item_tax > 0 && <small>Pajak {formatRupiah(row.item_tax)}</small>}
              {(row.fee > 0 || row.admin > 0) && (
                <small>
                  Fee {formatRupiah(row.fee)} · Admin {formatRupiah(row.admin)}
                </small>
              )}
              {row.serial_no && <small>SN: {row.serial_no}</small>}
              {row.expired_product && <small>Kedaluwarsa: {row.expired_product}</small>}
            </div>
            <span className="detail-amount">{formatRupiah(row.subtotal)}</span>
          </li>
        ))}
      </ul>
      {(inv.note || inv.staff_note) && (
        <div className="detail-notes">
          {inv.note && <Field label={CUSTOMER_NOTE} value={inv.note} />}
          {inv.staff_note && <Field label={STAFF_NOTE} value={inv.staff_note} />}
        </div>
      )}
      <h3>{PAYMENTS_HEADING}</h3>
      {detail.payments.length === 0 ? (
        <p className="detail-empty">{NO_PAYMENTS}</p>
      ) : (
        <ul className="detail-payments">
          {detail.payments.map((payment, index) => {
            const receiver = personFullName(payment);
            const change = shownChange(payment);
            return (
              <li key={`${String(payment.id)}-${index}`} className="detail-payment">
                <div>
                  <strong>{orDash(payment.paid_by)}</strong>
                  <small>{orDash(payment.date)}</small>
                  {payment.reference_no && <small>Referensi: {payment.reference_no}</small>}
                  {receiver && <small>Diterima oleh: {receiver}</small>}
                  {payment.note && <small>Catatan: {payment.note}</small>}
                  {payment.attachment_url && (
                    <button
                      type="button"
                      className="secondary small"
                      disabled={proofLoading}
                      onClick={() =>
                        void openPaymentProof(
                          payment.attachment_url,
                          payment.attachment || `${PROOF_NAME_PREFIX}${payment.paid_by}`,
                        )
                      }
                    >
                      {proofLoading ? PROOF_LOADING : SHOW_PROOF}
                    </button>
                  )}
                  {change > 0 && <small>Kembalian: {formatRupiah(change)}</small>}
                </div>
                <span className="detail-amount">{formatRupiah(shownPaymentAmount(payment))}</span>
              </li>
            );
          })}
        </ul>
      )}
      <div className="detail-totals">
        <Total label="Subtotal">{formatRupiah(inv.total)}</Total>
        {inv.product_discount > 0 && (
          <Total label="Diskon produk">{formatRupiah(-inv.product_discount, DEDUCTION)}</Total>
        )}
        {inv.order_discount > 0 && (
          <Total label="Diskon transaksi">{formatRupiah(-inv.order_discount, DEDUCTION)}</Total>
        )}
        {inv.order_tax > 0 && <Total label="Pajak">{formatRupiah(inv.order_tax)}</Total>}
        {inv.shipping > 0 && <Total label="Pengiriman">{formatRupiah(inv.shipping)}</Total>}
        {inv.rounding !== 0 && <Total label="Pembulatan">{formatRupiah(inv.rounding)}</Total>}
        <Total label="Total">{formatRupiah(inv.grand_total)}</Total>
        <Total label="Dibayar">{formatRupiah(inv.paid)}</Total>
        <Total label="Sisa">{formatRupiah(inv.balance)}</Total>
        {inv.total_kurang_bayar > 0 && (
          <Total label="Total hutang customer">{formatRupiah(inv.total_kurang_bayar)}</Total>
        )}
      </div>
    </>
  );
}

function printDetail(detail: SaleDetail) {
  if (detail.inv.id !== null) void reprintSale(detail.inv.id);
}

function payDetail(detail: SaleDetail) {
  if (detailTakesPayment(detail)) void openSalePaymentForm(saleOfDetail(detail));
}

/** "Detail Penjualan": items, payments with their proofs, totals and the sale's actions. */
export function SaleDetailDialog() {
  const open = useHistory((state) => state.detailOpen);
  const detail = useHistory((state) => state.detail);
  const loading = useHistory((state) => state.detailLoading);
  const printing = useAnyPrinting();
  const sharing = useHistory((state) => state.sharingId !== null);
  const bodyRef = useRef<HTMLDivElement>(null);

  // Once shown, the detail takes the keyboard.
  useEffect(() => {
    if (open && !loading && detail) bodyRef.current?.focus();
  }, [open, loading, detail !== null]); // eslint-disable-line react-hooks/exhaustive-deps

  if (!open) return null;

  function onKeyDown(event: KeyboardEvent<HTMLDivElement>) {
    const state = useHistory.getState();
    const shown = state.detail;
    if (state.detailLoading || !shown) return;
    if (event.key === "Escape") {
      event.preventDefault();
      closeSaleDetail();
      return;
    }
    if (!event.ctrlKey || event.altKey || event.metaKey) return;
    const key = event.key.toLowerCase();
    if (key === "p") {
      event.preventDefault();
      if (!anyPrinting()) printDetail(shown);
    } else if (key === "s") {
      event.preventDefault();
      if (state.sharingId === null) void shareInvoice(shown.inv);
    } else if (key === "b") {
      event.preventDefault();
      payDetail(shown);
    }
  }

  return (
    <OutsideWorkArea>
      <Modal
        title={DETAIL_TITLE}
        name={DETAIL_LAYER}
        testId="sale-detail"
        className="sale-detail"
        onClose={closeSaleDetail}
        returnFocusTo={detailReturnFocus}
      >
        <div className="modal-body detail-body" ref={bodyRef} tabIndex={-1} onKeyDown={onKeyDown}>
          {loading || !detail ? (
            <p className="detail-loading">{DETAIL_LOADING}</p>
          ) : (
            <>
              <DetailBody detail={detail} />
              <div className="modal-actions">
                <button
                  type="button"
                  className="secondary"
                  disabled={printing}
                  onClick={() => printDetail(detail)}
                >
                  {printing ? PRINTING : PRINT_BUTTON}
                </button>
                <button
                  type="button"
                  className="secondary"
                  disabled={!detailTakesPayment(detail)}
                  onClick={() => payDetail(detail)}
                >
                  {ADD_PAYMENT_BUTTON}
                </button>
                <button
                  type="button"
                  className="secondary"
                  disabled={sharing}
                  onClick={() => void shareInvoice(detail.inv)}
                >
                  {sharing ? SHARING : SHARE_BUTTON}
                </button>
                <button type="button" className="primary" onClick={closeSaleDetail}>
                  {CLOSE_ESC}
                </button>
              </div>
            </>
          )}
        </div>
      </Modal>
    </OutsideWorkArea>
  );
}
