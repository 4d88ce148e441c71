import type { KeyRule } from "../../core/keys/dispatcher";
import type { KeyPress } from "../../core/keys/keyPress";
import { useWorkStore } from "../../core/state/work";
import { isTopLayer } from "../../core/ui/dialogs/stack";
import { editCartLine } from "../editor/editorState";
import { productSearchField } from "../search/state/focus";
import { dismissResults } from "../search/productSearch";
import { resultsOpen, useProductSearch } from "../search/state/searchState";
import { CLEAR_CART_LAYER, REMOVE_LINE_LAYER } from "./CartDialogs";
import { CART_LIST_SELECTOR } from "./CartPanel";
import {
  activeLine,
  askClearCart,
  askRemoveLine,
  cancelClearCart,
  cancelRemoveLine,
  confirmClearCart,
  confirmRemoveLine,
  setActiveLine,
  stepActiveQty,
  useCartUi,
} from "./model/cartState";

const hasLines = () => useWorkStore.getState().cart.length > 0;
const onSearchField = (press: KeyPress) =>
  press.focused !== null && press.focused === productSearchField();

/** Enter for a confirmation: not a repeat, and not on a focused "Batal", which answers itself. */
const confirmEnter = (press: KeyPress) =>
  press.key === "enter" &&
  !press.ctrl &&
  !press.alt &&
  !press.repeat &&
  !(press.focused instanceof HTMLButtonElement && !press.focused.dataset.confirm);

const isPlus = (press: KeyPress) =>
  press.key === "+" || press.key === "=" || press.event.code === "NumpadAdd";
const isMinus = (press: KeyPress) => press.key === "-" || press.event.code === "NumpadSubtract";

/** Cart navigation: the arrows and Enter walk the cart when the scan field has nothing to show. */
function navigatesCart(press: KeyPress): boolean {
  if (press.dialogOpen || !hasLines()) return false;
  if (useProductSearch.getState().text.trim() !== "" || resultsOpen()) return false;
  if (onSearchField(press)) return true;
  if (press.typing) return false;
  const inCart =
    press.focused instanceof Element && press.focused.closest(CART_LIST_SELECTOR) !== null;
  return inCart || !press.sidePanelOpen;
}

/** The cart's and the product search's rows of the key table. */
export const cartKeys = {
  escapeResults: {
    name: "Escape in the product search field with results open: clear the results",
    matches: (press) => press.key === "escape" && onSearchField(press) && resultsOpen(),
    act: dismissResults,
    effect: "prevent",
  },
  escapeClearCart: {
    name: "Escape: close the clear-cart confirmation",
    matches: (press) => press.key === "escape" && isTopLayer(CLEAR_CART_LAYER),
    act: cancelClearCart,
    effect: "prevent",
  },
  escapeRemoveLine: {
    name: "Escape: close the remove-line confirmation",
    matches: (press) => press.key === "escape" && isTopLayer(REMOVE_LINE_LAYER),
    act: cancelRemoveLine,
    effect: "prevent",
  },
  enterClearCart: {
    name: "Enter: empty the cart from its confirmation",
    matches: (press) => confirmEnter(press) && isTopLayer(CLEAR_CART_LAYER),
    act: confirmClearCart,
    effect: "take",
  },
  enterRemoveLine: {
    name: "Enter: remove the line from its confirmation",
    matches: (press) => confirmEnter(press) && isTopLayer(REMOVE_LINE_LAYER),
    act: confirmRemoveLine,
    effect: "take",
  },
  askClearCart: {
    name: "Ctrl+Delete: ask to empty the cart",
    matches: (press) => press.key === "delete" && press.ctrl && !press.dialogOpen && hasLines(),
    act: askClearCart,
    effect: "take",
  },
  askRemoveLine: {
    name: "Delete: ask to remove the active line (in the scan field only when it is empty)",
    matches: (press) =>
      press.key === "delete" &&
      !press.ctrl &&
      !press.dialogOpen &&
      hasLines() &&
      (!press.typing || (onSearchField(press) && useProductSearch.getState().text === "")),
    act: () => askRemoveLine(activeLine()),
    effect: "take",
  },
  qtyUp: {
    name: "Ctrl with plus: active line quantity + 1",
    matches: (press) => press.ctrl && isPlus(press) && !press.dialogOpen,
    act: () => stepActiveQty(1),
    effect: "take",
  },
  qtyDown: {
    name: "Ctrl with minus: active line quantity − 1, not below 1",
    matches: (press) => press.ctrl && isMinus(press) && !press.dialogOpen,
    act: () => stepActiveQty(-1),
    effect: "take",
  },
  walkCart: {
    name: "ArrowUp / ArrowDown / Enter: walk the cart, open the active line",
    matches: (press) =>
      (press.key === "arrowup" || press.key === "arrowdown" || press.key === "enter") &&
      !press.ctrl &&
      !press.alt &&
      // A held Enter that just added a product or saved the editor must not open it again.
      !(press.key === "enter" && press.repeat) &&
      navigatesCart(press),
    act: (press) => {
      const { active } = useCartUi.getState();
      const count = useWorkStore.getState().cart.length;
      const current = Math.min(active, count - 1);
      if (press.key === "arrowup") setActiveLine(current - 1);
      else if (press.key === "arrowdown") setActiveLine(current + 1);
      else editCartLine(activeLine(), "pos");
    },
    effect: "take",
  },
  focusSearch: {
    name: "F1: focus the product search field",
    matches: (press) => press.key === "f1" && !press.alt && !press.ctrl,
    act: () => productSearchField()?.focus(),
    effect: "take",
  },
  editLine: {
    name: "F6: edit the active line",
    matches: (press) => press.key === "f6" && !press.alt && !press.ctrl,
    act: () => editCartLine(activeLine(), "pos"),
    effect: "take",
  },
} satisfies Record<string, KeyRule>;
