import { showToast } from "../../core/state/chrome";
import { useWorkStore } from "../../core/state/work";
import { lineStatus, stockRowFor } from "../cart/model/cartModel";
import { checkCartStockFacts, type StockCheckOutcome } from "../cart/model/stockCheck";
import { useCheckout } from "./checkoutState";
import { failureText } from "../../core/api/failure";

/** The correction's report for the updated lines. */
export function correctionMessage(notFound: number, danger: number, warning: number): string {
  if (notFound === 0 && danger === 0 && warning === 0) {
    return "Koreksi selesai. Stok dan HPP seluruh cart sudah terbaru.";
  }
  const missing = notFound > 0 ? `, ${notFound} produk tidak ditemukan` : "";
  return `Koreksi selesai: ${danger} bermasalah, ${warning} di bawah modal/HPP${missing}.`;
}

/**
 * Lines this check's answer reports as not found. A line it did not answer for
 * may still carry the mark of an earlier check; that one is not counted.
 */
export function notFoundCount({ lines, checkedCartIds, rows }: StockCheckOutcome): number {
  return lines.filter(
    (line) => checkedCartIds.has(line.cartId) && stockRowFor(rows, line.id)?.found === false,
  ).length;
}

/** F5: fresh stock and cost facts for every line; shares the running flag with the payment pre-check. */
export async function correctCartNow(): Promise<void> {
  if (useWorkStore.getState().cart.length === 0 || useCheckout.getState().stockChecking) return;
  useCheckout.setState({ stockChecking: true });
  try {
    const outcome = await checkCartStockFacts();
    const statuses = outcome.lines.map(lineStatus);
    showToast(
      correctionMessage(
        notFoundCount(outcome),
        statuses.filter((status) => status.danger).length,
        statuses.filter((status) => status.warning).length,
      ),
    );
  } catch (failure) {
    showToast(failureText(failure, "Koreksi cart gagal."));
  } finally {
    useCheckout.setState({ stockChecking: false });
  }
}
