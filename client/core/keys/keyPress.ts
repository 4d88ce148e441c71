import { useChromeStore } from "../state/chrome";
import { dialogOpen } from "../ui/dialogs/stack";

/** One key press with the screen state the rules read, taken at the moment of the press. */
export interface KeyPress {
  event: KeyboardEvent;
  /** The key name lower-cased: "f5", "escape", "+". */
  key: string;
  ctrl: boolean;
  alt: boolean;
  shift: boolean;
  meta: boolean;
  repeat: boolean;
  /** The focused element is an input, multi-line field, list box or editable element. */
  typing: boolean;
  dialogOpen: boolean;
  sidePanelOpen: boolean;
  focused: Element | null;
}

export function isTypingElement(element: Element | null): boolean {
  if (!element) return false;
  const tag = element.tagName;
  if (tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT") return true;
  return element instanceof HTMLElement && element.isContentEditable;
}

/** No Ctrl, Alt or Meta held (Shift may be). */
export function plain(press: KeyPress): boolean {
  return !press.ctrl && !press.alt && !press.meta;
}

/** "f1" … "f24": function keys pass through typing, letters do not. */
export function isFunctionKey(key: string): boolean {
  return /^f\d+$/.test(key);
}

export function readKeyPress(event: KeyboardEvent): KeyPress {
  const focused = document.activeElement;
  return {
    event,
    key: (event.key ?? "").toLowerCase(),
    ctrl: event.ctrlKey,
    alt: event.altKey,
    shift: event.shiftKey,
    meta: event.metaKey,
    repeat: event.repeat,
    typing: isTypingElement(focused),
    dialogOpen: dialogOpen(),
    sidePanelOpen: useChromeStore.getState().panel !== null,
    focused,
  };
}
