import { Minus, Plus, ShoppingBasket, Trash2 } from "lucide-react";
import { useEffect, useRef, type MouseEvent } from "react";
import { formatRupiah } from "../../core/format/rupiah";
import { isNominalKind } from "../../core/format/txnKind";
import type { CartLine } from "../../core/records/cartLine";
import { useWorkStore } from "../../core/state/work";
import { CART_EMPTY_TEXT, CART_EMPTY_TITLE } from "../../core/texts";
import { editCartLine } from "../editor/editorState";
import {
  CART_LIST_LABEL,
  EXPIRY_PREFIX,
  LINE_BELOW_COST,
  LINE_EXCEED,
  LINE_INVALID,
  NOMINAL_LABEL,
  QTY_DOWN,
  QTY_LABEL,
  QTY_UP,
  REMOVE_LINE_TITLE,
  SERIAL_PREFIX,
} from "../ui/texts";
import { lineDetailText, lineStatus, lineSubtotal } from "./model/cartModel";
import {
  askRemoveLine,
  commitLineQty,
  setActiveLine,
  stepLineQty,
  typeLineQty,
  useCartUi,
} from "./model/cartState";

export const CART_LIST_SELECTOR = ".cart-list";

function CartRow({ line, index, active }: { line: CartLine; index: number; active: boolean }) {
  const pending = useCartUi((state) => state.pending[line.cartId]);
  const status = lineStatus(line);
  const tone = status.danger ? "danger" : status.warning ? "warning" : "";
  const rowRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (active) rowRef.current?.scrollIntoView({ block: "nearest" });
  }, [active]);

  function onMouseDown(event: MouseEvent<HTMLDivElement>) {
    const target = event.target as Element;
    if (target.closest("button, input, .cart-line-info")) return;
    setActiveLine(index);
    rowRef.current?.closest<HTMLElement>(CART_LIST_SELECTOR)?.focus();
    event.preventDefault();
  }

  const nominal = isNominalKind(line);
  return (
    <div
      ref={rowRef}
      role="listitem"
      className={`cart-row${active ? " active" : ""}${tone ? ` cart-${tone}` : ""}`}
      data-cart-id={line.cartId}
      onMouseDown={onMouseDown}
    >
      <span className="cart-position">{index + 1}</span>
      <div
        className="cart-line-info"
        role="button"
        tabIndex={-1}
        onClick={() => editCartLine(line)}
      >
        <strong className="cart-line-name">{line.displayName}</strong>
        <span className="cart-line-detail">{lineDetailText(line, index + 1)}</span>
        {(line.serialNo || line.expiredProduct) && (
          <span className="cart-line-trace">
            {line.serialNo && `${SERIAL_PREFIX} ${line.serialNo}`}
            {line.serialNo && line.expiredProduct && " · "}
            {line.expiredProduct && `${EXPIRY_PREFIX} ${line.expiredProduct}`}
          </span>
        )}
        {status.exceed && <span className="cart-flag">{LINE_EXCEED}</span>}
        {status.invalid && <span className="cart-flag">{LINE_INVALID}</span>}
        {status.belowCost && <span className="cart-flag">{LINE_BELOW_COST}</span>}
      </div>
      <div className={`cart-qty${tone ? ` qty-${tone}` : ""}`}>
        <span className="cart-subtotal">{formatRupiah(lineSubtotal(line), { gap: true })}</span>
        <div className="qty-stepper">
          <button
            type="button"
            className="icon-button"
            aria-label={QTY_DOWN}
            title={QTY_DOWN}
            onClick={() => stepLineQty(line.cartId, -1)}
          >
            <Minus size={14} aria-hidden="true" />
          </button>
          <input
            name="cart-qty"
            inputMode="numeric"
            aria-label={nominal ? NOMINAL_LABEL : QTY_LABEL}
            value={pending ?? String(line.qty)}
            onFocus={(event) => event.currentTarget.select()}
            onChange={(event) => typeLineQty(line.cartId, event.target.value)}
            onBlur={() => commitLineQty(line.cartId)}
            onKeyDown={(event) => {
              if (event.key === "Enter") event.currentTarget.blur();
            }}
          />
          <button
            type="button"
            className="icon-button"
            aria-label={QTY_UP}
            title={QTY_UP}
            onClick={() => stepLineQty(line.cartId, 1)}
          >
            <Plus size={14} aria-hidden="true" />
          </button>
        </div>
      </div>
      <button
        type="button"
        className="icon-button cart-remove"
        title={REMOVE_LINE_TITLE}
        aria-label={REMOVE_LINE_TITLE}
        onClick={() => askRemoveLine(line)}
      >
        <Trash2 size={16} aria-hidden="true" />
      </button>
    </div>
  );
}

export function CartPanel() {
  const cart = useWorkStore((state) => state.cart);
  const active = useCartUi((state) => Math.min(state.active, Math.max(0, cart.length - 1)));
  return (
    <section className="cart-panel" aria-label="Cart" data-testid="cart-panel">
      {cart.length === 0 ? (
        <div className="cart-empty">
          <ShoppingBasket size={40} aria-hidden="true" />
          <strong>{CART_EMPTY_TITLE}</strong>
          <span>{CART_EMPTY_TEXT}</span>
        </div>
      ) : (
        <div className="cart-list" role="list" aria-label={CART_LIST_LABEL} tabIndex={-1}>
          {cart.map((line, index) => (
            <CartRow key={line.cartId} line={line} index={index} active={index === active} />
          ))}
        </div>
      )}
    </section>
  );
}
