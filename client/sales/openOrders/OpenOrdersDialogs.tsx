import { Trash2 } from "lucide-react";
import { useEffect, useRef } from "react";
import { readText } from "../../core/records/read";
import { useWorkStore } from "../../core/state/work";
import { Modal } from "../../core/ui/Modal";
import { ConfirmDialog } from "../ui/ConfirmDialog";
import { OutsideWorkArea } from "../../core/ui/OutsideWorkArea";
import {
  DELETE_ORDER_LAYER,
  HOLD_LAYER,
  OPEN_ORDERS_LAYER,
  REPLACE_CART_LAYER,
  askDeleteOpenOrder,
  cancelDeleteOpenOrder,
  cancelReplace,
  chooseOpenOrder,
  closeHoldConfirm,
  closeOpenOrders,
  confirmDeleteOpenOrder,
  confirmReplace,
  holdCart,
  moveHighlight,
  rowCustomer,
  rowTitle,
  rowTotal,
  useOpenOrders,
} from "./openOrdersState";

function HoldConfirm() {
  const saving = useOpenOrders((state) => state.saving);
  const count = useWorkStore((state) => state.cart.length);
  return (
    <OutsideWorkArea>
      <Modal
        title="Hold transaksi ini?"
        name={HOLD_LAYER}
        onClose={closeHoldConfirm}
        closeButton={false}
        role="alertdialog"
        testId="hold-dialog"
      >
        <div className="modal-body">
          <p>{`Transaksi berisi ${count} produk akan disimpan ke Open Orders. Cart aktif akan dikosongkan setelah berhasil disimpan.`}</p>
          <div className="modal-actions">
            <button
              type="button"
              className="secondary"
              disabled={saving}
              onClick={closeHoldConfirm}
            >
              Batal (Esc)
            </button>
            <button
              type="button"
              className="primary"
              data-autofocus
              data-confirm="true"
              disabled={saving}
              onClick={() => void holdCart()}
            >
              {saving ? "Menyimpan…" : "Ya, Hold (Enter)"}
            </button>
          </div>
        </div>
      </Modal>
    </OutsideWorkArea>
  );
}

function OpenOrdersList() {
  const rows = useOpenOrders((state) => state.rows);
  const busy = useOpenOrders((state) => state.busy);
  const highlight = useOpenOrders((state) => state.highlight);
  const listRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const clamped = Math.max(0, Math.min(rows.length - 1, highlight));
    if (clamped !== highlight && rows.length > 0) useOpenOrders.setState({ highlight: clamped });
    listRef.current
      ?.querySelector<HTMLElement>(`[data-index="${clamped}"]`)
      ?.scrollIntoView({ block: "nearest" });
  }, [rows.length, highlight]);
  return (
    <OutsideWorkArea>
      <Modal
        title="Open Order"
        name={OPEN_ORDERS_LAYER}
        onClose={closeOpenOrders}
        testId="open-orders"
      >
        <div
          className="modal-body open-orders"
          ref={listRef}
          tabIndex={-1}
          data-autofocus
          onKeyDown={(event) => {
            if (busy || rows.length === 0) return;
            if (event.key === "ArrowUp" || event.key === "ArrowLeft") moveHighlight(-1);
            else if (event.key === "ArrowDown" || event.key === "ArrowRight") moveHighlight(1);
            else if (event.key === "Enter") chooseOpenOrder(readText(rows[highlight]?.id));
            else return;
            event.preventDefault();
          }}
        >
          {busy && rows.length === 0 ? (
            <p>Memuat Open Order…</p>
          ) : rows.length === 0 ? (
            <p>Belum ada open order.</p>
          ) : (
            rows.map((row, index) => (
              <div
                key={readText(row.id) || index}
                className={`open-order-row${index === highlight ? " active" : ""}`}
                data-index={index}
                data-testid="open-order-row"
                data-id={readText(row.id)}
                onMouseEnter={() => useOpenOrders.setState({ highlight: index })}
                onClick={() => chooseOpenOrder(readText(row.id))}
              >
                <div>
                  <strong>{rowTitle(row)}</strong>
                  <small>{`${rowCustomer(row)} · ${row.date}`}</small>
                </div>
                <span>{rowTotal(row)}</span>
                <button
                  type="button"
                  className="icon-button"
                  title="Hapus hold"
                  aria-label="Hapus hold"
                  onClick={(event) => {
                    event.stopPropagation();
                    askDeleteOpenOrder(readText(row.id));
                  }}
                >
                  <Trash2 size={16} aria-hidden="true" />
                </button>
              </div>
            ))
          )}
        </div>
      </Modal>
    </OutsideWorkArea>
  );
}

/** Hold confirmation, the open-orders list and its questions. */
export function OpenOrdersDialogs() {
  const holdConfirm = useOpenOrders((state) => state.holdConfirm);
  const listOpen = useOpenOrders((state) => state.listOpen);
  const deleteId = useOpenOrders((state) => state.deleteId);
  const replaceId = useOpenOrders((state) => state.replaceId);
  const busy = useOpenOrders((state) => state.busy);
  return (
    <>
      {holdConfirm && <HoldConfirm />}
      {listOpen && <OpenOrdersList />}
      {listOpen && deleteId !== "" && (
        <ConfirmDialog
          name={DELETE_ORDER_LAYER}
          heading="Hapus Open Order?"
          text={`Open Order #${deleteId} akan dihapus permanen.`}
          busy={busy}
          busyLabel="Menghapus…"
          onConfirm={() => void confirmDeleteOpenOrder()}
          onCancel={cancelDeleteOpenOrder}
          testId="delete-open-order-dialog"
        />
      )}
      {listOpen && replaceId !== "" && (
        <ConfirmDialog
          name={REPLACE_CART_LAYER}
          heading="Ganti isi cart?"
          text={`Cart berisi produk. Muat Open Order #${replaceId} dan ganti isi cart?`}
          onConfirm={confirmReplace}
          onCancel={cancelReplace}
          testId="replace-cart-dialog"
        />
      )}
    </>
  );
}
