import { ChevronDown, ChevronRight, Plus, RefreshCw, X } from "lucide-react";
import { formatDecimal } from "../../core/format/amount";
import { formatDateTime } from "../../core/format/dateTime";
import { txnKindLabel } from "../../core/format/txnKind";
import { closePanel } from "../../core/frame/windowChrome";
import type { RegisterMethodRow, RegisterSummary } from "../../core/records/register";
import { cashCalcRows, expectedCash, isOpen, panelNonCash, rupiah } from "../registerModel";
import {
  loadRegisterPanel,
  openAddCash,
  startCloseRegister,
  toggleMethodHistory,
  useRegister,
} from "../registerState";
import * as T from "../texts";

const CALC_LABELS = {
  opening: T.ROW_OPENING,
  cashSales: T.ROW_CASH_SALES,
  refunds: T.ROW_CASH_REFUNDS,
  returns: T.ROW_CUSTOMER_RETURNS,
  expenses: T.ROW_EXPENSES,
  purchases: T.ROW_PURCHASES,
  withdrawals: T.ROW_WITHDRAWALS,
};

const signClass = (value: number, positive = false) =>
  value < 0 ? "negative" : positive && value > 0 ? "positive" : "";

function withDetail(date: string, detail: string): string {
  const when = formatDateTime(date);
  return detail !== "" ? `${when} · ${detail}` : when;
}

function MethodHistory({ code }: { code: string }) {
  const rows = useRegister((state) => state.histories[code]);
  const error = useRegister((state) => state.historyErrors[code]);
  const loading = useRegister((state) => state.loadingCode === code);
  if (loading && !rows) return <p className="muted">{T.HISTORY_LOADING}</p>;
  if (error) return <p className="error-text">{error}</p>;
  if (!rows) return null;
  if (rows.length === 0) return <p className="muted">{T.HISTORY_EMPTY}</p>;
  return (
    <ul className="register-history">
      {rows.map((row, index) => {
        const who = row.customer || row.sale_reference || row.payment_reference || "-";
        const reference = row.sale_reference || row.payment_reference;
        const type = row.entry_type;
        const paid = row.paid;
        return (
          <li key={row.id || index}>
            <div>
              <strong>{who}</strong>
              <span className="muted">{withDetail(row.date, reference)}</span>
              <span className="muted">{T.ENTRY_TYPES[type] ?? (type || "-")}</span>
            </div>
            <span className={signClass(paid, true)}>{rupiah(paid)}</span>
          </li>
        );
      })}
    </ul>
  );
}

function MethodRow({ method }: { method: RegisterMethodRow }) {
  const expanded = useRegister((state) => state.expanded.includes(method.code));
  return (
    <li className="register-method">
      <button
        type="button"
        className="register-method-row"
        aria-expanded={expanded}
        onClick={() => void toggleMethodHistory(method.code)}
      >
        <span>{method.name || method.code}</span>
        <span className="register-method-amount">
          {rupiah(method.amount)}
          {expanded ? <ChevronDown size={16} /> : <ChevronRight size={16} />}
        </span>
      </button>
      {expanded && <MethodHistory code={method.code} />}
    </li>
  );
}

function OpenRegisterFigures({ summary }: { summary: RegisterSummary }) {
  const methods = useRegister((state) => state.methods);
  const cashHistory = useRegister((state) => state.cashHistory);
  const transactions = useRegister((state) => state.transactions);
  return (
    <>
      <div className="register-cards">
        <div className="register-card" data-testid="card-expected">
          <span>{T.CARD_EXPECTED}</span>
          <strong>{rupiah(expectedCash(summary))}</strong>
          <small>
            {T.CARD_OPENED_PREFIX}
            {formatDateTime(summary.register_open_time)}
          </small>
        </div>
        <div className="register-card" data-testid="card-total">
          <span>{T.CARD_TOTAL_SALES}</span>
          <strong>{rupiah(summary.sales_paid.total)}</strong>
        </div>
        <div className="register-card" data-testid="card-non-cash">
          <span>{T.CARD_NON_CASH}</span>
          <strong>{rupiah(panelNonCash(summary))}</strong>
        </div>
      </div>

      <section className="register-section">
        <h3>{T.CASH_CALC_TITLE}</h3>
        {cashCalcRows(summary, CALC_LABELS).map((row) => (
          <p key={row.label} className="register-pair">
            <span>{row.label}</span>
            <span className={signClass(row.value, row.positive)}>{rupiah(row.value)}</span>
          </p>
        ))}
      </section>

      <section className="register-section">
        <h3>{T.CASH_HISTORY_TITLE}</h3>
        {cashHistory.length === 0 && <p className="muted">{T.CASH_HISTORY_EMPTY}</p>}
        <ul className="register-history" data-testid="cash-history">
          {cashHistory.map((row, index) => {
            const opening = row.type === "opening";
            return (
              <li key={index}>
                <div>
                  <strong>{opening ? T.CASH_HISTORY_OPENING : T.CASH_HISTORY_ADDITION}</strong>
                  <span className="muted">{withDetail(row.date, row.note)}</span>
                </div>
                <span>{rupiah(row.amount)}</span>
              </li>
            );
          })}
        </ul>
      </section>

      <section className="register-section">
        <h3>{T.METHODS_TITLE}</h3>
        {methods.length === 0 && <p className="muted">{T.METHODS_EMPTY}</p>}
        <ul className="register-methods">
          {methods.map((method, index) => (
            <MethodRow key={method.code || `${method.name}-${index}`} method={method} />
          ))}
        </ul>
      </section>

      <section className="register-section">
        <h3>{T.TRANSACTIONS_TITLE}</h3>
        {transactions.length === 0 && <p className="muted">{T.TRANSACTIONS_EMPTY}</p>}
        <ul className="register-history">
          {transactions.map((row, index) => {
            const service = row.service_revenue;
            return (
              <li key={index}>
                <div>
                  <strong>{txnKindLabel(row.kind)}</strong>
                  <span className="muted">
                    {row.transaction_count}
                    {T.TRANSACTION_COUNT}
                    {row.item_count}
                    {T.TRANSACTION_ITEMS}
                    {formatDecimal(row.quantity, 2)}
                  </span>
                </div>
                <div className="register-amounts">
                  <span>{rupiah(row.sales_total)}</span>
                  {service !== 0 && (
                    <small>
                      {T.SERVICE_PREFIX}
                      {rupiah(service)}
                    </small>
                  )}
                </div>
              </li>
            );
          })}
        </ul>
      </section>
    </>
  );
}

/** "Ringkasan Kasir": the shift's figures, its lists, and the way to add cash or close. */
export function RegisterPanel() {
  const summary = useRegister((state) => state.summary);
  const loading = useRegister((state) => state.panelLoading);
  const open = isOpen(summary);
  return (
    <aside
      className="side-panel register-panel"
      aria-label={T.PANEL_TITLE}
      data-testid="register-panel"
    >
      <header className="side-panel-header">
        <div>
          <h2>{T.PANEL_TITLE}</h2>
          <small className="muted">{T.PANEL_SUBTITLE}</small>
        </div>
        <div className="side-panel-tools">
          <button
            type="button"
            className="icon-button"
            title={T.PANEL_RELOAD}
            aria-label={T.PANEL_RELOAD}
            disabled={loading}
            onClick={() => void loadRegisterPanel()}
          >
            <RefreshCw size={18} aria-hidden="true" />
          </button>
          <button
            type="button"
            className="icon-button"
            title={T.PANEL_CLOSE}
            aria-label={T.PANEL_CLOSE}
            onClick={closePanel}
          >
            <X size={18} aria-hidden="true" />
          </button>
        </div>
      </header>
      <div className="side-panel-body">
        {loading && !summary && <p className="muted">{T.PANEL_LOADING}</p>}
        {summary && open && <OpenRegisterFigures summary={summary} />}
        {!(loading && !summary) && !open && (
          <div className="register-closed">
            <h3>{T.NOT_OPEN_TITLE}</h3>
            <p className="muted">{T.NOT_OPEN_TEXT}</p>
          </div>
        )}
      </div>
      <footer className="side-panel-footer">
        <button
          type="button"
          className="secondary"
          disabled={loading}
          onClick={() => void loadRegisterPanel()}
        >
          <RefreshCw size={16} aria-hidden="true" />
          {T.FOOTER_RELOAD}
        </button>
        {open && (
          <>
            <button type="button" className="secondary" onClick={openAddCash}>
              <Plus size={16} aria-hidden="true" />
              {T.FOOTER_ADD_CASH}
            </button>
            <button type="button" className="danger" onClick={() => void startCloseRegister()}>
              {T.FOOTER_CLOSE}
            </button>
          </>
        )}
      </footer>
    </aside>
  );
}
