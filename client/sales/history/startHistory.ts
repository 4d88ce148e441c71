import { onSessionReset } from "../../core/frame/sessionReset";
import { useChromeStore } from "../../core/state/chrome";
import {
  followSessionForLaterPayments,
  onSalePaymentSaved,
} from "../laterPayments/laterPaymentActions";
import { loadSales, refreshSaleDetail } from "./historyActions";
import { useHistory } from "./historyState";

/** The sales list's refresh after a later payment and its session resets. */
export function startHistory(): () => void {
  const stops = [
    followSessionForLaterPayments(),
    onSalePaymentSaved((saleId) => {
      if (useChromeStore.getState().panel === "sales") void loadSales();
      void refreshSaleDetail(saleId);
    }),
    onSessionReset((reset) => {
      if (reset.kind === "reauth") return;
      useHistory.setState({
        rows: [],
        detail: null,
        detailOpen: false,
        detailLoading: false,
        proof: null,
        hasMore: false,
      });
    }),
  ];
  return () => {
    for (const stop of stops) stop();
  };
}
