import { showToast } from "../../core/state/chrome";
import { useWorkStore } from "../../core/state/work";
import { lineStatus } from "../cart/cartModel";
import { checkoutDeps } from "./checkoutActions";
import { useCheckout } from "./checkoutState";
import { failureText } from "./failure";

/** The correction's report for the updated lines. */
export function correctionMessage(notFound: number, danger: number, warning: number): string {
  if (notFound === 0 && danger === 0 && warning === 0) {
    return "Koreksi selesai. Stok dan HPP seluruh cart sudah terbaru.";
  }
  const missing = notFound > 0 ? `, ${notFound} produk tidak ditemukan` : "";
  return `Koreksi selesai: ${danger} bermasalah, ${warning} di bawah modal/HPP${missing}.`;
}

/** F5: fresh stock and cost facts for every line; shares the running flag with the payment pre-check. */
export async function correctCartNow(): Promise<void> {
  if (useWorkStore.getState().cart.length === 0 || useCheckout.getState().stockChecking) return;
  useCheckout.setState({ stockChecking: true });
  try {
    const lines = await checkoutDeps.checkCartStock();
    const notFound = lines.filter((line) => line.correctionMissing === true).length;
    const statuses = lines.map(lineStatus);
    showToast(
      correctionMessage(
        notFound,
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
