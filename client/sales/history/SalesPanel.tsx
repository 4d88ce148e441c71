import { CreditCard, Printer, RefreshCw, Share2 } from "lucide-react";
import { useEffect, useMemo, useRef, type KeyboardEvent } from "react";
import { formatRupiah } from "../../core/format/rupiah";
import { closePanel } from "../../core/frame/windowChrome";
import type { SaleListRow } from "../../core/records/saleList";
import { useConfigStore } from "../../core/state/config";
import { CloseButton } from "../../core/ui/CloseButton";
import { openSalePaymentForm } from "../laterPayments/laterPaymentActions";
import { productSearchField } from "../search/state/focus";
import {
  applyFilter,
  loadMoreSales,
  openSaleDetail,
  reloadSales,
  reprintSale,
  shareInvoice,
} from "./historyActions";
import {
  moveHighlight,
  setFilterField,
  setHighlight,
  setSearchText,
  useAnyPrinting,
  useHistory,
} from "./historyState";
import {
  canTakePayment,
  customerOf,
  filterNotApplied,
  paymentMethodsText,
  referenceOf,
  visibleRows,
} from "./salesModel";
import {
  ADD_PAYMENT_TITLE,
  APPLY,
  COUNT_SUFFIX,
  EMPTY_LIST,
  END_DATE_LABEL,
  FILTER_NOT_APPLIED,
  LOAD_MORE,
  LOADING_LIST,
  LOADING_MORE,
  PANEL_TITLE,
  PAYMENT_STATUS_LABEL,
  PAYMENT_STATUS_OPTIONS,
  RELOAD,
  REPRINT_LABEL_PREFIX,
  REPRINT_TITLE,
  SALE_STATUS_LABEL,
  SALE_STATUS_OPTIONS,
  SEARCH_HINT,
  SHARE_TITLE,
  START_DATE_LABEL,
} from "./texts";

function SaleRow({ row, index, active }: { row: SaleListRow; index: number; active: boolean }) {
  const methods = useConfigStore((state) => state.paymentMethods);
  const printing = useAnyPrinting();
  const sharing = useHistory((state) => state.sharingId !== null);
  const methodsText = paymentMethodsText(row.payment_methods, methods);
  const status = row.payment_status.toLowerCase();
  const stop = (event: React.MouseEvent) => event.stopPropagation();
  return (
    <li
      className={`sale-row${active ? " active" : ""}`}
      data-index={index}
      data-sale-id={String(row.id)}
      aria-selected={active}
      title={methodsText || undefined}
      onMouseEnter={() => setHighlight(index)}
      onClick={() => void openSaleDetail(row.id)}
    >
      <div className="sale-row-actions" onClick={stop}>
        <button
          type="button"
          className="icon-button"
          title={REPRINT_TITLE}
          aria-label={`${REPRINT_LABEL_PREFIX}${row.reference_no || String(row.id)}`}
          disabled={printing}
          onClick={() => void reprintSale(row.id)}
        >
          <Printer size={16} aria-hidden="true" />
        </button>
        <button
          type="button"
          className="icon-button"
          title={ADD_PAYMENT_TITLE}
          aria-label={ADD_PAYMENT_TITLE}
          disabled={!canTakePayment(row)}
          onClick={() => void openSalePaymentForm(row)}
        >
          <CreditCard size={16} aria-hidden="true" />
        </button>
        <button
          type="button"
          className="icon-button"
          title={SHARE_TITLE}
          aria-label={SHARE_TITLE}
          disabled={sharing}
          onClick={() => void shareInvoice(row)}
        >
          <Share2 size={16} aria-hidden="true" />
        </button>
      </div>
      <div className="sale-row-main">
        <strong className="sale-customer">{customerOf(row)}</strong>
        <span className="sale-reference">{referenceOf(row)}</span>
        <span className="sale-date">{row.date || "-"}</span>
      </div>
      <div className="sale-row-side">
        <button
          type="button"
          className="sale-total"
          title={ADD_PAYMENT_TITLE}
          onClick={(event) => {
            stop(event);
            void openSalePaymentForm(row);
          }}
        >
          {formatRupiah(row.grand_total)}
        </button>
        <span className={`sale-status status-${status || "none"}`}>{status || "-"}</span>
        {methodsText && <span className="sale-methods">{methodsText}</span>}
        <span className="sale-cashier">{row.created_by || row.biller}</span>
      </div>
    </li>
  );
}

/** The sales side panel: filter, pages of sales, and each sale's actions. */
export function SalesPanel() {
  const rows = useHistory((state) => state.rows);
  const filter = useHistory((state) => state.filter);
  const applied = useHistory((state) => state.applied);
  const loading = useHistory((state) => state.loading);
  const hasMore = useHistory((state) => state.hasMore);
  const highlight = useHistory((state) => state.highlight);
  const visible = useMemo(() => visibleRows(rows, filter.search), [rows, filter.search]);
  const listRef = useRef<HTMLUListElement>(null);

  useEffect(() => {
    listRef.current
      ?.querySelector<HTMLElement>(`[data-index="${highlight}"]`)
      ?.scrollIntoView?.({ block: "nearest" });
  }, [highlight, visible]);

  function onKeyDown(event: KeyboardEvent<HTMLElement>) {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      moveHighlight(event.key === "ArrowDown" ? 1 : -1);
    } else if (event.key === "Enter" && !event.nativeEvent.isComposing) {
      const target = event.target as HTMLElement;
      // Buttons, dates and lists answer Enter themselves.
      const fromSearch = target.getAttribute("name") === "sales-search";
      const fromList = listRef.current?.contains(target) === true && target.tagName === "LI";
      if (!fromSearch && !fromList) return;
      const row = visible[highlight];
      if (!row) return;
      event.preventDefault();
      void openSaleDetail(row.id);
    }
  }

  function close() {
    closePanel();
    productSearchField()?.focus();
  }

  let body;
  if (visible.length > 0) {
    body = (
      <ul className="sale-list" ref={listRef} role="listbox" aria-label={PANEL_TITLE}>
        {visible.map((row, index) => (
          <SaleRow key={String(row.id)} row={row} index={index} active={index === highlight} />
        ))}
      </ul>
    );
  } else {
    body = <p className="sales-note">{loading && rows.length === 0 ? LOADING_LIST : EMPTY_LIST}</p>;
  }

  return (
    <aside
      className="side-panel sales-panel"
      aria-label={PANEL_TITLE}
      data-testid="sales-panel"
      onKeyDown={onKeyDown}
    >
      <header className="side-panel-header">
        <div>
          <h2>{PANEL_TITLE}</h2>
          <span className="sales-count">{`${visible.length}${COUNT_SUFFIX}`}</span>
        </div>
        <CloseButton onClick={close} />
      </header>
      <div className="sales-search">
        <input
          name="sales-search"
          type="search"
          autoComplete="off"
          spellCheck={false}
          placeholder={SEARCH_HINT}
          value={filter.search}
          onChange={(event) => setSearchText(event.target.value)}
        />
        <button
          type="button"
          className="icon-button"
          title={RELOAD}
          aria-label={RELOAD}
          disabled={loading}
          onClick={() => void reloadSales()}
        >
          <RefreshCw size={16} aria-hidden="true" />
        </button>
      </div>
      <div className="sales-filter">
        <input
          type="date"
          name="sales-start-date"
          aria-label={START_DATE_LABEL}
          value={filter.startDate}
          onChange={(event) => setFilterField("startDate", event.target.value)}
        />
        <input
          type="date"
          name="sales-end-date"
          aria-label={END_DATE_LABEL}
          value={filter.endDate}
          onChange={(event) => setFilterField("endDate", event.target.value)}
        />
        <select
          name="sales-payment-status"
          aria-label={PAYMENT_STATUS_LABEL}
          value={filter.paymentStatus}
          onChange={(event) => setFilterField("paymentStatus", event.target.value)}
        >
          {PAYMENT_STATUS_OPTIONS.map((option) => (
            <option key={option.value} value={option.value}>
              {option.label}
            </option>
          ))}
        </select>
        <select
          name="sales-sale-status"
          aria-label={SALE_STATUS_LABEL}
          value={filter.saleStatus}
          onChange={(event) => setFilterField("saleStatus", event.target.value)}
        >
          {SALE_STATUS_OPTIONS.map((option) => (
            <option key={option.value} value={option.value}>
              {option.label}
            </option>
          ))}
        </select>
        <button type="button" className="secondary" onClick={() => void applyFilter()}>
          {APPLY}
        </button>
        {filterNotApplied(filter, applied) && (
          <span className="sales-filter-pending" role="status">
            {FILTER_NOT_APPLIED}
          </span>
        )}
      </div>
      <div className="sales-scroll">
        {body}
        {hasMore && (
          <button
            type="button"
            className="secondary sales-more"
            disabled={loading}
            onClick={() => void loadMoreSales()}
          >
            {loading ? LOADING_MORE : LOAD_MORE}
          </button>
        )}
      </div>
    </aside>
  );
}
