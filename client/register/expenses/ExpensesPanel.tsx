import { Plus, RefreshCw } from "lucide-react";
import { formatRupiah } from "../../core/format/rupiah";
import { closePanel } from "../../core/frame/windowChrome";
import { CloseButton } from "../../core/ui/CloseButton";
import { loadExpenses, openExpenseForm, setFilter, useExpenses } from "./expenseState";
import * as T from "./texts";

/** "Daftar Pengeluaran": the first 100 expenses of the filter, searched on the backend. */
export function ExpensesPanel() {
  const rows = useExpenses((state) => state.rows);
  const total = useExpenses((state) => state.totalAmount);
  const loading = useExpenses((state) => state.loading);
  const filter = useExpenses((state) => state.filter);
  return (
    <aside
      className="side-panel expenses-panel"
      aria-label={T.LIST_TITLE}
      data-testid="expenses-panel"
    >
      <header className="side-panel-header">
        <div>
          <h2>{T.LIST_TITLE}</h2>
          <small className="muted">
            {rows.length}
            {T.LIST_COUNT_SUFFIX}
          </small>
        </div>
        <CloseButton onClick={closePanel} />
      </header>
      <div className="side-panel-body">
        <div className="expenses-search">
          <input
            name="expenses-search"
            autoComplete="off"
            placeholder={T.SEARCH_HINT}
            value={filter.search}
            onChange={(event) => setFilter("search", event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") {
                event.preventDefault();
                void loadExpenses();
              }
            }}
          />
          <button
            type="button"
            className="icon-button"
            title={T.RELOAD}
            aria-label={T.RELOAD}
            disabled={loading}
            onClick={() => void loadExpenses()}
          >
            <RefreshCw size={18} aria-hidden="true" />
          </button>
        </div>
        <div className="expenses-filter">
          <input
            type="date"
            name="expenses-start"
            value={filter.startDate}
            onChange={(event) => setFilter("startDate", event.target.value)}
          />
          <input
            type="date"
            name="expenses-end"
            value={filter.endDate}
            onChange={(event) => setFilter("endDate", event.target.value)}
          />
          <button type="button" className="secondary" onClick={() => void loadExpenses()}>
            {T.APPLY}
          </button>
          <button type="button" className="primary" onClick={() => void openExpenseForm()}>
            <Plus size={16} aria-hidden="true" />
            {T.ADD}
          </button>
        </div>
        <p className="register-pair expenses-total">
          <span>{T.TOTAL}</span>
          <strong>{formatRupiah(total)}</strong>
        </p>
        {loading ? (
          <p className="muted">{T.LOADING}</p>
        ) : rows.length === 0 ? (
          <p className="muted">{T.EMPTY}</p>
        ) : (
          <ul className="register-history" data-testid="expense-rows">
            {rows.map((row, index) => {
              const date = row.date || "-";
              return (
                <li key={row.id || index}>
                  <div>
                    <strong>{row.reference || `${T.ROW_FALLBACK_PREFIX}${row.id}`}</strong>
                    <span className="muted">
                      {row.category || T.NO_CATEGORY} · {row.warehouse_name || "-"}
                    </span>
                    <span className="muted">
                      {row.note !== "" ? `${date} · ${row.note}` : date}
                    </span>
                  </div>
                  <div className="register-amounts">
                    <span>{formatRupiah(row.amount)}</span>
                    <small>{row.paid_by || "-"}</small>
                    <small>{row.user}</small>
                  </div>
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </aside>
  );
}
