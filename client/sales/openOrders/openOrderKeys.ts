import type { KeyRule } from "../../core/keys/dispatcher";
import { type KeyPress, plain } from "../../core/keys/keyPress";
import { useWorkStore } from "../../core/state/work";
import { isTopLayer } from "../../core/ui/dialogs/stack";
import { correctCartNow } from "../checkout/cartCorrection";
import { useCheckout } from "../checkout/checkoutState";
import {
  DELETE_ORDER_LAYER,
  HOLD_LAYER,
  OPEN_ORDERS_LAYER,
  REPLACE_CART_LAYER,
  cancelDeleteOpenOrder,
  cancelReplace,
  closeHoldConfirm,
  closeOpenOrders,
  confirmDeleteOpenOrder,
  confirmReplace,
  holdBlocked,
  holdCart,
  openHoldConfirm,
  openOpenOrders,
  useOpenOrders,
} from "./openOrdersState";

const saving = () => useOpenOrders.getState().saving;
const busy = () => useOpenOrders.getState().busy;
const confirmEnter = (press: KeyPress) =>
  press.key === "enter" &&
  plain(press) &&
  !press.repeat &&
  !(press.focused instanceof HTMLButtonElement && !press.focused.dataset.confirm);
const screenKey = (press: KeyPress, key: string) =>
  press.key === key && plain(press) && !press.dialogOpen;

/** Hold, open orders and cart correction rows of the key table. */
export const openOrderKeys = {
  escapeHold: {
    name: "Escape: close the hold confirmation when not saving",
    matches: (press) => press.key === "escape" && isTopLayer(HOLD_LAYER) && !saving(),
    act: closeHoldConfirm,
    effect: "prevent",
  },
  escapeQuestion: {
    name: "Escape: close the delete-open-order or replace-cart question when not busy",
    matches: (press) =>
      press.key === "escape" &&
      !busy() &&
      (isTopLayer(DELETE_ORDER_LAYER) || isTopLayer(REPLACE_CART_LAYER)),
    act: () => (isTopLayer(DELETE_ORDER_LAYER) ? cancelDeleteOpenOrder() : cancelReplace()),
    effect: "prevent",
  },
  enterHold: {
    name: "Enter: hold the cart from its confirmation",
    matches: (press) => confirmEnter(press) && isTopLayer(HOLD_LAYER) && !saving(),
    act: () => void holdCart(),
    effect: "take",
  },
  enterQuestion: {
    name: "Enter: delete the open order, or load it over the cart, from its question",
    matches: (press) =>
      confirmEnter(press) &&
      !busy() &&
      (isTopLayer(DELETE_ORDER_LAYER) || isTopLayer(REPLACE_CART_LAYER)),
    act: () => (isTopLayer(DELETE_ORDER_LAYER) ? void confirmDeleteOpenOrder() : confirmReplace()),
    effect: "take",
  },
  closeHold: {
    name: "F7: close the hold confirmation when not saving",
    matches: (press) => press.key === "f7" && plain(press) && isTopLayer(HOLD_LAYER) && !saving(),
    act: closeHoldConfirm,
    effect: "take",
  },
  closeOpenOrders: {
    name: "F8: close the open-orders dialog when not busy",
    matches: (press) =>
      press.key === "f8" && plain(press) && isTopLayer(OPEN_ORDERS_LAYER) && !busy(),
    act: closeOpenOrders,
    effect: "take",
  },
  correctCart: {
    name: "F5: cart correction",
    matches: (press) =>
      screenKey(press, "f5") &&
      useWorkStore.getState().cart.length > 0 &&
      !useCheckout.getState().stockChecking,
    act: () => void correctCartNow(),
    effect: "take",
  },
  askHold: {
    name: "F7: ask to hold the cart",
    matches: (press) =>
      screenKey(press, "f7") && useWorkStore.getState().cart.length > 0 && !holdBlocked(),
    act: openHoldConfirm,
    effect: "take",
  },
  openOpenOrders: {
    name: "F8: open the open orders",
    matches: (press) => screenKey(press, "f8"),
    act: () => void openOpenOrders(),
    effect: "take",
  },
} satisfies Record<string, KeyRule>;
