import { Minus, Plus, Trash2 } from "lucide-react";
import { formatAmount } from "../../core/format/amount";
import { formatRupiah } from "../../core/format/rupiah";
import { isNominalKind, isNonStockKind } from "../../core/format/txnKind";
import type { CartLine } from "../../core/records/cartLine";
import { readText } from "../../core/records/read";
import { AmountInput } from "../../core/ui/AmountInput";
import { Modal } from "../../core/ui/Modal";
import { lineSubtotal, netUnitPrice } from "../cart/model/cartModel";
import { CATALOG_SEARCH_SELECTOR, productSearchField } from "../search/state/focus";
import {
  EDITOR_CANCEL,
  EDITOR_DELETE,
  EDITOR_SAVE,
  EDITOR_SUBTOTAL,
  FIELD_ADMIN,
  FIELD_DISCOUNT,
  FIELD_EXPIRY,
  FIELD_FEE,
  FIELD_PRICE,
  FIELD_SERIAL,
  FIELD_UNIT,
  NOMINAL_LABEL,
  PILL_AVG,
  PILL_COST,
  PILL_KIND,
  PILL_KONVERSI,
  PILL_LAST_PRICE,
  PILL_STOCK,
  PRICE_PROMO,
  PRICE_REGULAR,
  QTY_DOWN,
  QTY_LABEL,
  QTY_UP,
} from "../ui/texts";
import { OutsideWorkArea } from "../../core/ui/OutsideWorkArea";
import {
  LINE_EDITOR_LAYER,
  closeLineEditor,
  deleteEditedLine,
  editLine,
  saveLineEditor,
  useLineEditor,
} from "./editorState";
import {
  chooseUnit,
  chosenUnit,
  priceComparison,
  stepEditorQty,
  stockPill,
  typeEditorQty,
  unitLabel,
} from "./lineEditorModel";

function Pill({ children, warn }: { children: string; warn?: boolean }) {
  return <span className={`pill${warn ? " pill-warning" : ""}`}>{children}</span>;
}

function AmountField({
  label,
  name,
  value,
  onChange,
}: {
  label: string;
  name: string;
  value: number;
  onChange(value: number): void;
}) {
  return (
    <label className="field">
      <span>{label}</span>
      <AmountInput
        name={name}
        value={value}
        showZero
        selectOnFocus
        onChange={(amount) => onChange(amount)}
      />
    </label>
  );
}

function InfoPills({ line }: { line: CartLine }) {
  const nominal = isNominalKind(line);
  const stock = stockPill(line);
  const net = netUnitPrice(line);
  const last = chosenUnit(line)?.last_customer_price;
  return (
    <div className="pill-row">
      <Pill>{PILL_KIND + (readText(line.txn_kind) || "stock")}</Pill>
      <Pill>{PILL_KONVERSI + formatAmount(line.konversi)}</Pill>
      {!isNonStockKind(line) && (
        <Pill warn={stock.low}>{PILL_STOCK + formatAmount(stock.units)}</Pill>
      )}
      {!nominal && (
        <>
          <Pill>{PILL_LAST_PRICE + (last ? formatRupiah(last) : "-")}</Pill>
          <Pill warn={net < line.cost_price}>{PILL_COST + formatRupiah(line.cost_price)}</Pill>
          <Pill warn={net < line.avg_hpp}>{PILL_AVG + formatRupiah(line.avg_hpp)}</Pill>
        </>
      )}
    </div>
  );
}

function EditorBody({ line, isNew }: { line: CartLine; isNew: boolean }) {
  const error = useLineEditor((state) => state.error);
  const nominal = isNominalKind(line);
  const comparison = priceComparison(line);
  const unit = chosenUnit(line);
  return (
    <div className="modal-body">
      <InfoPills line={line} />
      {comparison && (
        <div className="price-compare">
          <div>
            <span>{PRICE_REGULAR}</span>
            <strong>{formatRupiah(comparison.regular)}</strong>
          </div>
          <div>
            <span>{PRICE_PROMO}</span>
            <strong>{comparison.promo === null ? "-" : formatRupiah(comparison.promo)}</strong>
          </div>
        </div>
      )}
      <div className="editor-grid">
        <label className="field">
          <span>{nominal ? NOMINAL_LABEL : QTY_LABEL}</span>
          <div className="qty-stepper">
            {!nominal && (
              <button
                type="button"
                className="icon-button"
                aria-label={QTY_DOWN}
                onClick={() => editLine((edited) => stepEditorQty(edited, -1))}
              >
                <Minus size={14} aria-hidden="true" />
              </button>
            )}
            <input
              name="editor-qty"
              inputMode="numeric"
              data-autofocus
              value={line.qtyInput ?? String(line.qty)}
              onFocus={(event) => event.currentTarget.select()}
              onChange={(event) => editLine((edited) => typeEditorQty(edited, event.target.value))}
            />
            {!nominal && (
              <button
                type="button"
                className="icon-button"
                aria-label={QTY_UP}
                onClick={() => editLine((edited) => stepEditorQty(edited, 1))}
              >
                <Plus size={14} aria-hidden="true" />
              </button>
            )}
          </div>
        </label>
        <label className="field">
          <span>{FIELD_UNIT}</span>
          <select
            name="editor-unit"
            value={unit ? String(unit.unit_id) : ""}
            onChange={(event) => {
              const entry = line.available_units.find(
                (each) => String(each.unit_id) === event.target.value,
              );
              if (entry) editLine((edited) => chooseUnit(edited, entry));
            }}
          >
            {!unit && <option value="">{line.unit}</option>}
            {line.available_units.map((entry, index) => (
              <option key={`${String(entry.unit_id)}-${index}`} value={String(entry.unit_id)}>
                {unitLabel(entry)}
              </option>
            ))}
          </select>
        </label>
        {nominal ? (
          <>
            <AmountField
              label={FIELD_FEE}
              name="editor-fee"
              value={line.fee}
              onChange={(fee) => editLine((edited) => ({ ...edited, fee }))}
            />
            <AmountField
              label={FIELD_ADMIN}
              name="editor-admin"
              value={line.admin}
              onChange={(admin) => editLine((edited) => ({ ...edited, admin }))}
            />
          </>
        ) : (
          <>
            <AmountField
              label={FIELD_PRICE}
              name="editor-price"
              value={line.salePrice}
              onChange={(salePrice) => editLine((edited) => ({ ...edited, salePrice }))}
            />
            <AmountField
              label={FIELD_DISCOUNT}
              name="editor-discount"
              value={line.discount}
              onChange={(discount) => editLine((edited) => ({ ...edited, discount }))}
            />
          </>
        )}
        <label className="field">
          <span>{FIELD_SERIAL}</span>
          <input
            name="editor-serial"
            value={line.serialNo}
            onChange={(event) =>
              editLine((edited) => ({ ...edited, serialNo: event.target.value }))
            }
          />
        </label>
        <label className="field">
          <span>{FIELD_EXPIRY}</span>
          <input
            name="editor-expiry"
            type="date"
            value={line.expiredProduct}
            onChange={(event) =>
              editLine((edited) => ({ ...edited, expiredProduct: event.target.value }))
            }
          />
        </label>
      </div>
      <div className="editor-subtotal">
        <span>{EDITOR_SUBTOTAL}</span>
        <strong>{formatRupiah(Math.max(0, lineSubtotal(line)))}</strong>
      </div>
      {error && (
        <div className="error-box" role="alert">
          {error}
        </div>
      )}
      <div className="modal-actions">
        {!isNew && (
          <button type="button" className="danger editor-delete" onClick={deleteEditedLine}>
            <Trash2 size={14} aria-hidden="true" />
            {EDITOR_DELETE}
          </button>
        )}
        <span className="action-spacer" />
        <button type="button" className="secondary" onClick={closeLineEditor}>
          {EDITOR_CANCEL}
        </button>
        <button type="button" className="primary" onClick={saveLineEditor}>
          {EDITOR_SAVE}
        </button>
      </div>
    </div>
  );
}

/** The line editor dialog: works on a copy; nothing reaches the cart before "Simpan". */
export function LineEditor() {
  const line = useLineEditor((state) => state.line);
  const isNew = useLineEditor((state) => state.isNew);
  const origin = useLineEditor((state) => state.origin);
  if (!line) return null;
  return (
    <OutsideWorkArea>
      <Modal
        title={line.displayName}
        name={LINE_EDITOR_LAYER}
        onClose={closeLineEditor}
        className="product-editor"
        testId="line-editor"
        returnFocusTo={() =>
          origin === "catalog"
            ? document.querySelector<HTMLElement>(CATALOG_SEARCH_SELECTOR)
            : productSearchField()
        }
      >
        <EditorBody line={line} isNew={isNew} />
      </Modal>
    </OutsideWorkArea>
  );
}
