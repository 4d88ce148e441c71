import type { KeyRule } from "../core/keys/dispatcher";
import { type KeyPress, plain } from "../core/keys/keyPress";
import { OPEN_REGISTER_LAYER } from "../core/frame/frameKeys";
import { closePanel } from "../core/frame/windowChrome";
import { useChromeStore } from "../core/state/chrome";
import { isLayerOpen, isTopLayer } from "../core/ui/dialogs/stack";
import {
  confirmCloseRegister,
  confirmOpenRegister,
  openRegisterPanel,
  useRegister,
} from "./registerState";

export const CLOSE_REGISTER_LAYER = "close-register";
export const ADD_CASH_LAYER = "add-cash";

const busy = () => useRegister.getState().busy;
// A focused button other than the confirming one answers Enter itself.
const confirmEnter = (press: KeyPress) =>
  press.key === "enter" &&
  plain(press) &&
  !press.repeat &&
  !(press.focused instanceof HTMLButtonElement && !press.focused.dataset.confirm);

/** The register's rows of the key table. */
export const registerKeys = {
  enterOpen: {
    name: "Enter: open the register from the open-register dialog",
    matches: (press) => confirmEnter(press) && isTopLayer(OPEN_REGISTER_LAYER) && !busy(),
    act: () => void confirmOpenRegister(),
    effect: "take",
  },
  enterClose: {
    name: "Enter: close the register from its dialog, outside a multi-line field",
    matches: (press) =>
      confirmEnter(press) &&
      isTopLayer(CLOSE_REGISTER_LAYER) &&
      !busy() &&
      !(press.focused instanceof HTMLTextAreaElement),
    act: () => void confirmCloseRegister(),
    effect: "take",
  },
  closePanel: {
    name: "F11: close the register panel",
    matches: (press) =>
      press.key === "f11" &&
      plain(press) &&
      useChromeStore.getState().panel === "register" &&
      !isLayerOpen(OPEN_REGISTER_LAYER) &&
      !isLayerOpen(CLOSE_REGISTER_LAYER) &&
      !busy(),
    act: closePanel,
    effect: "take",
  },
  openPanel: {
    name: "F11: open the register panel",
    // An open panel stays as it is: only the closing row above shuts it, and not while busy.
    matches: (press) =>
      press.key === "f11" &&
      plain(press) &&
      !press.dialogOpen &&
      useChromeStore.getState().panel !== "register",
    act: () => void openRegisterPanel(),
    effect: "take",
  },
} satisfies Record<string, KeyRule>;
