import { onSessionReset } from "../core/frame/sessionReset";
import { useSessionStore } from "../core/state/session";
import { expenseKey, resetExpenses } from "./expenses/expenseState";
import { addCashKey, checkOpenRegister, closeKey, forgetRegister, openKey } from "./registerState";

/**
 * The register for the cashier screen's life: a register check for the session
 * the screen opens with and for every later one (a renewed sign-in included).
 * Returns a stop function.
 */
export function startRegister(): () => void {
  const stops = [
    ...[openKey, addCashKey, closeKey, expenseKey].map((key) => key.followSession()),
    onSessionReset((reset) => {
      // A renewed sign-in keeps the forms; another cashier or shop does not.
      if (reset.kind !== "reauth") {
        forgetRegister();
        resetExpenses();
      }
    }),
  ];
  let seen = useSessionStore.getState().change;
  const stopFollow = useSessionStore.subscribe((state) => {
    if (state.change === seen) return;
    seen = state.change;
    if (state.session) void checkOpenRegister();
  });
  void checkOpenRegister();
  return () => {
    stopFollow();
    for (const stop of stops) stop();
  };
}
