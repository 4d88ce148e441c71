import { onSessionReset } from "../core/frame/sessionReset";
import { addKeyRules } from "../core/keys/dispatcher";
import { useSessionStore } from "../core/state/session";
import { expenseKeyRules } from "./expenses/expenseKeys";
import { resetExpenses } from "./expenses/expenseState";
import { registerKeyRules } from "./registerKeys";
import { checkOpenRegister, forgetRegister } from "./registerState";

/**
 * The register for the cashier screen's life: its key rows, and a register
 * check for the session the screen opens with and for every later one (a
 * renewed sign-in included). Returns a stop function.
 */
export function startRegister(): () => void {
  const stops = [
    addKeyRules(registerKeyRules),
    addKeyRules(expenseKeyRules),
    onSessionReset((reset) => {
      // A renewed sign-in keeps the kept keys and forms; another cashier or shop does not.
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
