import { useMemo } from "react";
import { formatRupiah } from "../../core/format/rupiah";
import { useWorkStore } from "../../core/state/work";
import { SUMMARY_ITEMS, SUMMARY_SHIPPING, SUMMARY_SUBTOTAL, SUMMARY_TOTAL } from "../../core/texts";
import { cartTotals } from "./model/cartModel";

export function CartSummary() {
  const cart = useWorkStore((state) => state.cart);
  // Recomputed only when the lines change.
  const totals = useMemo(() => cartTotals(cart), [cart]);
  return (
    <dl className="summary" data-testid="cart-summary">
      <div>
        <dt>{SUMMARY_ITEMS}</dt>
        <dd>{`${totals.lineCount} (${totals.quantitySum})`}</dd>
      </div>
      <div>
        <dt>{SUMMARY_SUBTOTAL}</dt>
        <dd>{formatRupiah(totals.total)}</dd>
      </div>
      <div>
        <dt>{SUMMARY_SHIPPING}</dt>
        <dd>{formatRupiah(0)}</dd>
      </div>
      <div className="summary-total">
        <dt>{SUMMARY_TOTAL}</dt>
        <dd>{formatRupiah(totals.total)}</dd>
      </div>
    </dl>
  );
}
