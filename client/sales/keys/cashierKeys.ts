import { frameKeys } from "../../core/frame/frameKeys";
import { installKeyDispatcher, type KeyRule } from "../../core/keys/dispatcher";
import { expenseKeys } from "../../register/expenses/expenseKeys";
import { registerKeys } from "../../register/registerKeys";
import { cartKeys } from "../cart/cartKeys";
import { catalogueKeys } from "../catalogue/catalogueKeys";
import { checkoutKeys } from "../checkout/checkoutKeys";
import { customerKeys } from "../customers/customerKeys";
import { editorKeys } from "../editor/editorKeys";
import { historyKeys } from "../history/historyKeys";
import { openOrderKeys } from "../openOrders/openOrderKeys";
import { searchKeys } from "../search/searchKeys";

/**
 * The cashier screen's key table: every row of every feature, in the order the
 * dispatcher tries them. A new row goes in here at its place; nothing else
 * numbers or sorts the rows.
 */
export const cashierKeys: readonly KeyRule[] = [
  // Escape: prevented but not stopped, so a focused dialog's own Escape still runs.
  cartKeys.escapeResults,
  openOrderKeys.escapeHold,
  cartKeys.escapeClearCart,
  cartKeys.escapeRemoveLine,
  openOrderKeys.escapeQuestion,
  frameKeys.escapeSignOut,
  frameKeys.escapeTopLayer,

  // Enter on a confirmation or form, never on a key repeat.
  openOrderKeys.enterHold,
  cartKeys.enterClearCart,
  cartKeys.enterRemoveLine,
  openOrderKeys.enterQuestion,
  frameKeys.enterSignOut,
  expenseKeys.enterSave,
  customerKeys.enterSave,
  registerKeys.enterOpen,
  registerKeys.enterClose,

  // Cart and screen chords while no dialog is open, also while typing.
  frameKeys.fullScreen,
  cartKeys.askClearCart,
  cartKeys.askRemoveLine,
  cartKeys.qtyUp,
  cartKeys.qtyDown,

  // The line editor.
  editorKeys.stepUnit,
  editorKeys.save,
  editorKeys.qtyUp,
  editorKeys.qtyDown,
  editorKeys.close,

  // The closing keys of the other dialogs.
  openOrderKeys.closeHold,
  openOrderKeys.closeOpenOrders,
  expenseKeys.closeForm,
  checkoutKeys.closePayment,

  // The payment form's chords.
  checkoutKeys.submit,
  checkoutKeys.addRow,
  checkoutKeys.quickCash,
  checkoutKeys.resetCash,

  registerKeys.closePanel,
  cartKeys.walkCart,

  // Keys that belong to a field or a dialog, or that are typed into the scan field.
  searchKeys.typeIntoSearch,
  frameKeys.leaveAlone,

  // The function keys, also while typing.
  cartKeys.focusSearch,
  cartKeys.editLine,
  checkoutKeys.openPayment,
  openOrderKeys.correctCart,
  openOrderKeys.askHold,
  openOrderKeys.openOpenOrders,
  customerKeys.chooseAgain,
  catalogueKeys.toggle,
  registerKeys.openPanel,
  expenseKeys.openForm,
  historyKeys.toggle,
  frameKeys.settings,
];

/** The screen's one key dispatcher over the cashier table; returns a stop function. */
export function startCashierKeys(): () => void {
  return installKeyDispatcher(cashierKeys);
}
