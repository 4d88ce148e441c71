import { latestWins } from "../../core/async/latestWins";
import { currentSession } from "../../core/state/currentSession";
import { useWorkStore } from "../../core/state/work";
import { readText } from "../../core/records/read";
import { checkoutDeps } from "./checkoutActions";
import { cartTotal, chosenCustomer, useCheckout } from "./checkoutState";
import { remainingOf } from "./paymentModel";
import { normalizePhone } from "../customers/phone";
import { failureText } from "../../core/api/failure";

export const PHONE_CHECK_DELAY_MS = 400;

/** What the check depends on; "" while no check is wanted. */
function checkSubject(): string {
  const state = useCheckout.getState();
  const customer = chosenCustomer();
  if (!state.open || !state.phoneEdited || !customer) return "";
  const remaining = remainingOf(cartTotal(), state.rows);
  if (remaining <= 0) return "";
  return JSON.stringify([readText(customer.id), state.phone, remaining]);
}

/**
 * Checks a typed phone 400 ms after the last change. A check that is
 * superseded or no longer needed (number, customer or remaining amount
 * changed, form closed) is abandoned: its answer is ignored.
 */
export function followPhoneCheck(
  timers: Pick<typeof globalThis, "setTimeout" | "clearTimeout"> = globalThis,
): () => void {
  const latest = latestWins();
  let timer: ReturnType<typeof setTimeout> | null = null;
  let subject = "";

  function abandon() {
    if (timer !== null) timers.clearTimeout(timer);
    timer = null;
    latest.cancel();
  }

  function follow() {
    const next = checkSubject();
    if (next === subject) return;
    subject = next;
    abandon();
    if (next === "") {
      // No number is wanted now (paid in full, form closed): its error goes with it.
      const { phoneChecking, phoneError } = useCheckout.getState();
      if (phoneChecking || phoneError !== "") {
        useCheckout.setState({ phoneChecking: false, phoneError: "" });
      }
      return;
    }
    const customer = chosenCustomer();
    const phone = useCheckout.getState().phone;
    const digits = phone.replace(/\D/g, "").length;
    if (!customer || digits <= 6 || phone === normalizePhone(customer.phone)) {
      useCheckout.setState({ phoneError: "", phoneChecking: false });
      return;
    }
    useCheckout.setState({ phoneChecking: true });
    const ticket = latest.next();
    timer = timers.setTimeout(() => {
      timer = null;
      const session = currentSession();
      if (!session) {
        useCheckout.setState({ phoneChecking: false });
        return;
      }
      checkoutDeps.checkCustomerPhone(session, readText(customer.id), phone).then(
        () => {
          if (ticket.isCurrent()) useCheckout.setState({ phoneError: "", phoneChecking: false });
        },
        (failure: unknown) => {
          if (ticket.isCurrent()) {
            useCheckout.setState({
              phoneError: failureText(failure, "Nomor HP tidak dapat digunakan."),
              phoneChecking: false,
            });
          }
        },
      );
    }, PHONE_CHECK_DELAY_MS);
  }

  const stops = [useCheckout.subscribe(follow), useWorkStore.subscribe(follow)];
  return () => {
    abandon();
    latest.dispose();
    for (const stop of stops) stop();
  };
}
