import { correctCart } from "../../core/api/products";
import type { Session } from "../../core/api";
import { decodeStockCheckRows, type StockCheckRow } from "../../core/records/product";
import type { CartLine } from "../../core/records/cartLine";
import { useConfigStore } from "../../core/state/config";
import { currentSession } from "../../core/state/currentSession";
import { useWorkStore } from "../../core/state/work";
import { applyStockFacts } from "./cartModel";

export const stockCheckDeps = {
  correctCart: (session: Session, productIds: CartLine["id"][], warehouseId: string | null) =>
    correctCart(session, productIds, warehouseId),
};

/**
 * Fresh stock and cost for every line (before payment, and the cart
 * correction). The answer is applied to the cart as it is when it arrives, so
 * a quantity changed or a line added while the check ran is kept. Returns the
 * updated lines; a failed request rejects and changes nothing.
 */
export async function checkCartStock(deps = stockCheckDeps): Promise<CartLine[]> {
  const session = currentSession();
  const lines = useWorkStore.getState().cart;
  if (!session || lines.length === 0) return lines;
  const warehouseId = useConfigStore.getState().warehouseId || null;
  const answer = await deps.correctCart(
    session,
    lines.map((line) => line.id),
    warehouseId,
  );
  // Another shop's facts never reach this cart; a re-authentication keeps it.
  if (currentSession()?.host !== session.host) return useWorkStore.getState().cart;
  const rows: StockCheckRow[] = decodeStockCheckRows(answer);
  const checked = new Set(lines.map((line) => line.cartId));
  const updated = applyStockFacts(useWorkStore.getState().cart, checked, rows);
  useWorkStore.getState().setCart(updated);
  return updated;
}
