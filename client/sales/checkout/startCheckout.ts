import { onSessionReset } from "../../core/frame/sessionReset";
import { saleKey } from "./checkoutActions";
import { closePayment } from "./checkoutState";
import { followPhoneCheck } from "./phoneCheck";

/** Checkout's followers for the life of the cashier screen; returns a stop function. */
export function startCheckout(): () => void {
  const stops = [
    saleKey.followSession(),
    followPhoneCheck(),
    // Re-authentication keeps the form: the cashier was in the middle of paying.
    onSessionReset((reset) => {
      if (reset.kind !== "reauth") closePayment();
    }),
  ];
  return () => {
    for (const stop of stops) stop();
  };
}
