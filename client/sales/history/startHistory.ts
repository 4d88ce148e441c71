import { addKeyRules } from "../../core/keys/dispatcher";
import { onSessionReset } from "../../core/frame/sessionReset";
import { useChromeStore } from "../../core/state/chrome";
import {
  followSessionForLaterPayments,
  onSalePaymentSaved,
} from "../laterPayments/laterPaymentActions";
import { loadSales, refreshSaleDetail } from "./historyActions";
import { historyKeyRules } from "./historyKeys";
import { useHistory } from "./historyState";

/** The sales list's key row, its refresh after a later payment and its session resets. */
export function startHistory(): () => void {
  const stops = [
    addKeyRules(historyKeyRules),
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
