import type { KeyRule } from "../../core/keys/dispatcher";
import { type KeyPress, plain } from "../../core/keys/keyPress";
import { useWorkStore } from "../../core/state/work";
import { isTopLayer } from "../../core/ui/dialogs/stack";
import { openPayment, submitCheckout } from "./checkoutActions";
import {
  PAYMENT_LAYER,
  addRow,
  checkoutReady,
  closePayment,
  quickCashChord,
  resetChord,
  useCheckout,
} from "./checkoutState";

const formOpen = () => useCheckout.getState().open && isTopLayer(PAYMENT_LAYER);
const digitOf = (press: KeyPress): number | null => {
  // With Alt some layouts report another character; the physical key decides.
  const match = /^(?:Digit|Numpad)(\d)$/.exec(press.event.code ?? "") ?? /^(\d)$/.exec(press.key);
  return match ? Number(match[1]) : null;
};

/** The payment form's rows of the key table and F10 to open it. */
export const checkoutKeys = {
  closePayment: {
    name: "F10: close the payment form when not saving",
    matches: (press) =>
      press.key === "f10" && plain(press) && formOpen() && !useCheckout.getState().saving,
    act: closePayment,
    effect: "take",
  },
  submit: {
    name: "Ctrl+Enter: submit the payment when it is ready",
    matches: (press) =>
      press.key === "enter" && press.ctrl && !press.alt && formOpen() && checkoutReady(),
    act: () => void submitCheckout(),
    effect: "take",
  },
  addRow: {
    name: "Alt+A: add a payment row",
    matches: (press) => press.key === "a" && press.alt && !press.ctrl && formOpen(),
    act: addRow,
    effect: "take",
  },
  quickCash: {
    name: "Alt+1 … Alt+9: quick cash on the first cash row",
    matches: (press) => press.alt && !press.ctrl && formOpen() && (digitOf(press) ?? 0) >= 1,
    act: (press) => quickCashChord(digitOf(press) ?? 0),
    effect: "take",
  },
  resetCash: {
    name: "Alt+0: reset the first cash row, else the first row",
    matches: (press) => press.alt && !press.ctrl && formOpen() && digitOf(press) === 0,
    act: resetChord,
    effect: "take",
  },
  openPayment: {
    name: "F10: open the payment form when the cart has lines",
    matches: (press) =>
      press.key === "f10" &&
      plain(press) &&
      !press.dialogOpen &&
      useWorkStore.getState().cart.length > 0,
    act: () => void openPayment(),
    effect: "take",
  },
} satisfies Record<string, KeyRule>;
