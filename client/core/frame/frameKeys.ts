import type { KeyRule } from "../keys/dispatcher";
import { isFunctionKey } from "../keys/keyPress";
import { useSessionStore } from "../state/session";
import { dialogOpen, isTopLayer, topLayer, topLayerElement } from "../ui/dialogs/stack";
import { signOut } from "./signOut";
import { closePanel, toggleFullscreen, togglePanel } from "./windowChrome";

export const LOGOUT_LAYER = "logout-confirm";
/** Escape never closes the open-register dialog: a shift must be open to sell. */
export const OPEN_REGISTER_LAYER = "open-register";

/** The top dialog's close button (the first button in its header), unless it must be answered. */
function topCloseButton(): HTMLButtonElement | null {
  if (!dialogOpen() || isTopLayer(OPEN_REGISTER_LAYER)) return null;
  return topLayerElement()?.querySelector<HTMLButtonElement>(".modal-header button") ?? null;
}

const plainEnter = (key: string, ctrl: boolean, alt: boolean, repeat: boolean) =>
  key === "enter" && !ctrl && !alt && !repeat;

/** The frame's rows of the key table. */
export const frameKeys = {
  escapeSignOut: {
    name: "Escape: close the sign-out confirmation",
    matches: (press) => press.key === "escape" && isTopLayer(LOGOUT_LAYER),
    act: () => useSessionStore.getState().setLogoutConfirm(false),
    effect: "prevent",
  },
  escapeTopLayer: {
    name: "Escape: close the top dialog by its close button, else close the side panels",
    matches: (press) => press.key === "escape",
    act: () => {
      // Only the top layer answers. One without a close button (or the
      // open-register dialog) stays, and the side panels behind it close.
      if (topLayer()?.closesOnEscape) return;
      const close = topCloseButton();
      if (close) close.click();
      else closePanel();
    },
    effect: "prevent",
  },
  enterSignOut: {
    name: "Enter: sign out from the sign-out confirmation",
    matches: (press) =>
      plainEnter(press.key, press.ctrl, press.alt, press.repeat) &&
      isTopLayer(LOGOUT_LAYER) &&
      // A focused "Batal" answers Enter itself.
      !(press.focused instanceof HTMLButtonElement && !press.focused.dataset.confirm),
    act: () => void signOut(),
    effect: "take",
  },
  fullScreen: {
    name: "Alt+F11: toggle full screen",
    matches: (press) => press.key === "f11" && press.alt && !press.dialogOpen,
    act: () => void toggleFullscreen(),
    effect: "take",
  },
  leaveAlone: {
    name: "a dialog is open, or typing a key that is not a function key: leave it alone",
    matches: (press) => press.dialogOpen || (press.typing && !isFunctionKey(press.key)),
    act: () => {},
    effect: "pass",
  },
  settings: {
    name: "F12: open or close the settings panel",
    matches: (press) => press.key === "f12" && !press.alt && !press.ctrl,
    act: () => void togglePanel("settings"),
    effect: "take",
  },
} satisfies Record<string, KeyRule>;
