import { correctCart } from "../../../core/api/products";
import type { Session } from "../../../core/api";
import { decodeStockCheckRows, type StockCheckRow } from "../../../core/records/product";
import type { CartLine } from "../../../core/records/cartLine";
import { useConfigStore } from "../../../core/state/config";
import { currentSession } from "../../../core/state/currentSession";
import { useWorkStore } from "../../../core/state/work";
import { sellingOffline } from "../../../core/status/offline";
import { applyStockFacts } from "./cartModel";

export const stockCheckDeps = {
  correctCart: (session: Session, productIds: CartLine["id"][], warehouseId: string | null) =>
    correctCart(session, productIds, warehouseId),
  /** Offline the lines keep the stock and cost they were built with (the cached ones). */
  sellingOffline: () => sellingOffline(),
};

/** The cart after a check, with what the check asked about and what it answered. */
export interface StockCheckOutcome {
  lines: CartLine[];
  checkedCartIds: ReadonlySet<string>;
  rows: StockCheckRow[];
}

/**
 * Fresh stock and cost for every line (before payment, and the cart
 * correction). The answer is applied to the cart as it is when it arrives, so
 * a quantity changed or a line added while the check ran is kept. Returns the
 * updated lines; a failed request rejects and changes nothing. While selling
 * offline nothing is asked: the lines' own (cached) facts stand, and their
 * warnings with them.
 */
export async function checkCartStock(deps = stockCheckDeps): Promise<CartLine[]> {
  return (await checkCartStockFacts(deps)).lines;
}

/** The stock check, also telling which lines were asked about and the rows answered. */
export async function checkCartStockFacts(deps = stockCheckDeps): Promise<StockCheckOutcome> {
  const session = currentSession();
  const lines = useWorkStore.getState().cart;
  const none = (current: CartLine[]) => ({
    lines: current,
    checkedCartIds: new Set<string>(),
    rows: [],
  });
  if (!session || lines.length === 0 || deps.sellingOffline()) return none(lines);
  const warehouseId = useConfigStore.getState().warehouseId || null;
  const answer = await deps.correctCart(
    session,
    lines.map((line) => line.id),
    warehouseId,
  );
  // Another shop's facts never reach this cart; a re-authentication keeps it.
  if (currentSession()?.host !== session.host) return none(useWorkStore.getState().cart);
  const rows: StockCheckRow[] = decodeStockCheckRows(answer);
  const checkedCartIds = new Set(lines.map((line) => line.cartId));
  const updated = applyStockFacts(useWorkStore.getState().cart, checkedCartIds, rows);
  useWorkStore.getState().setCart(updated);
  return { lines: updated, checkedCartIds, rows };
}
