import { onSessionReset } from "../../core/frame/sessionReset";
import { createKey, resetCustomerForm } from "./customerForm";
import { clearCustomerSearch, startCustomerSearch } from "./customerSearch";

/** The customer feature for the cashier screen's life; returns a stop function. */
export function startCustomers(): () => void {
  const stops = [
    startCustomerSearch(),
    createKey.followSession(),
    onSessionReset((reset) => {
      if (reset.kind === "reauth") return;
      clearCustomerSearch();
      resetCustomerForm();
    }),
  ];
  return () => {
    for (const stop of stops) stop();
  };
}
