// @vitest-environment jsdom
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { LOGOUT_LAYER, OPEN_REGISTER_LAYER, frameKeys } from "../../core/frame/frameKeys";
import { keyTable, type KeyRule } from "../../core/keys/dispatcher";
import { readKeyPress } from "../../core/keys/keyPress";
import { newPaymentEntry } from "../../core/records/payment";
import { useChromeStore, type SidePanel } from "../../core/state/chrome";
import { useConfigStore } from "../../core/state/config";
import { useWorkStore } from "../../core/state/work";
import { pushLayer, resetDialogStack } from "../../core/ui/dialogs/stack";
import { expenseKeys, EXPENSE_FORM_LAYER } from "../../register/expenses/expenseKeys";
import { useExpenses } from "../../register/expenses/expenseState";
import { CLOSE_REGISTER_LAYER, registerKeys } from "../../register/registerKeys";
import { useRegister } from "../../register/registerState";
import { CLEAR_CART_LAYER, REMOVE_LINE_LAYER } from "../cart/CartDialogs";
import { cartKeys } from "../cart/cartKeys";
import { testLine } from "../cart/model/testLines";
import { catalogueKeys } from "../catalogue/catalogueKeys";
import { checkoutKeys } from "../checkout/checkoutKeys";
import { PAYMENT_LAYER, useCheckout } from "../checkout/checkoutState";
import { CUSTOMER_FORM_LAYER } from "../customers/CustomerFormDialog";
import { customerKeys } from "../customers/customerKeys";
import { useCustomerForm } from "../customers/customerForm";
import { editorKeys } from "../editor/editorKeys";
import { LINE_EDITOR_LAYER, useLineEditor } from "../editor/editorState";
import { historyKeys } from "../history/historyKeys";
import { openOrderKeys } from "../openOrders/openOrderKeys";
import {
  DELETE_ORDER_LAYER,
  HOLD_LAYER,
  OPEN_ORDERS_LAYER,
  useOpenOrders,
} from "../openOrders/openOrdersState";
import { searchKeys } from "../search/searchKeys";
import { useProductSearch } from "../search/state/searchState";
import { cashierKeys, startCashierKeys } from "./cashierKeys";

// The whole key table as the cashier screen's dispatcher reads it. Each case
// names the row that must win in one screen state; the cases come in pairs: a
// state where the row matches, and a close state where an earlier row, or the
// row that leaves the key alone, wins.

const features = {
  frameKeys,
  cartKeys,
  searchKeys,
  editorKeys,
  checkoutKeys,
  openOrderKeys,
  customerKeys,
  catalogueKeys,
  historyKeys,
  registerKeys,
  expenseKeys,
};

type Focus =
  | "search"
  | "customer"
  | "qty"
  | "cart"
  | "note"
  | "list"
  | "cancel"
  | "confirm"
  | "price"
  | "serial"
  | "body";

const FOCUS: Record<Focus, string> = {
  search: '[name="product-search"]',
  customer: '[name="customer-search"]',
  qty: '[name="cart-qty"]',
  cart: ".cart-list",
  note: "textarea",
  list: "select",
  cancel: "#cancel",
  confirm: "#confirm",
  price: '[name="editor-price"]',
  serial: '[name="editor-serial"]',
  body: "body",
};

interface Screen {
  /** Dialog layers, bottom to top. */
  layers?: string[];
  focus?: Focus;
  panel?: SidePanel;
  /** Cart lines; two unless told. */
  lines?: number;
  searchText?: string;
  results?: boolean;
  /** The payment form can be submitted. */
  ready?: boolean;
  nominalLine?: boolean;
  checkoutSaving?: boolean;
  holdSaving?: boolean;
  ordersBusy?: boolean;
  expenseSaving?: boolean;
  customerSaving?: boolean;
  registerBusy?: boolean;
  correcting?: boolean;
}

let stopKeys = () => {};
beforeAll(() => {
  stopKeys = startCashierKeys();
});
afterAll(() => stopKeys());

beforeEach(() => {
  resetDialogStack();
  document.body.innerHTML = `
    <input name="product-search" />
    <input name="customer-search" />
    <div class="cart-list" tabindex="0"><input name="cart-qty" /></div>
    <textarea name="note"></textarea>
    <select name="list"><option>a</option></select>
    <button id="cancel" type="button">Batal</button>
    <button id="confirm" type="button" data-confirm="true">Ya</button>
    <input name="editor-price" />
    <input name="editor-serial" />`;
});

function setScreen(screen: Screen): void {
  const lines = screen.lines ?? 2;
  useWorkStore.setState({
    cart: Array.from({ length: lines }, (_, index) =>
      testLine({ id: index + 1, qty: 3, salePrice: 10000 }),
    ),
    customer: { id: "1", name: "Umum" } as never,
  });
  useConfigStore.setState({ warehouseId: "1" });
  useProductSearch.setState({
    text: screen.searchText ?? "",
    results: screen.results ? [{ id: 1, name: "Indomie" } as never] : [],
    highlight: 0,
  });
  useChromeStore.setState({ panel: screen.panel ?? null });
  const formOpen = (screen.layers ?? []).includes(PAYMENT_LAYER);
  useCheckout.setState({
    open: formOpen,
    saving: screen.checkoutSaving ?? false,
    stockChecking: screen.correcting ?? false,
    phoneChecking: false,
    phoneError: "",
    dueDate: "",
    // Enough cash for the ready form, nothing for the form that is not.
    rows: [newPaymentEntry("CASH", screen.ready ? 1_000_000 : 0)],
    counts: [{}],
  });
  useOpenOrders.setState({
    busy: screen.ordersBusy ?? false,
    saving: screen.holdSaving ?? false,
  });
  useExpenses.setState({ saving: screen.expenseSaving ?? false });
  useCustomerForm.setState({ saving: screen.customerSaving ?? false });
  useRegister.setState({ busy: screen.registerBusy ?? false });
  useLineEditor.setState({
    line: testLine(screen.nominalLine ? { txn_kind: "topup" } : {}),
  });
  for (const name of screen.layers ?? []) pushLayer({ name, level: "dialog" });
  document.querySelector<HTMLElement>(FOCUS[screen.focus ?? "body"])?.focus();
}

/** The name of the row that wins, without acting, or "none". */
function winner(screen: Screen, init: KeyboardEventInit): string {
  setScreen(screen);
  const event = new KeyboardEvent("keydown", { cancelable: true, bubbles: true, ...init });
  const press = readKeyPress(event);
  return keyTable().find((row) => row.matches(press))?.name ?? "none";
}

const esc = { key: "Escape" };
const enter = { key: "Enter" };
const heldEnter = { key: "Enter", repeat: true };
const fkey = (n: number, init: KeyboardEventInit = {}) => ({ key: `F${n}`, ...init });

type Case = [label: string, screen: Screen, init: KeyboardEventInit, row: KeyRule | null];

const cases: Case[] = [
  // Escape
  [
    "Esc, search results open in the scan field",
    { focus: "search", results: true },
    esc,
    cartKeys.escapeResults,
  ],
  [
    "Esc, results open, focus elsewhere",
    { focus: "customer", results: true },
    esc,
    frameKeys.escapeTopLayer,
  ],
  ["Esc, hold confirmation", { layers: [HOLD_LAYER] }, esc, openOrderKeys.escapeHold],
  [
    "Esc, hold confirmation while saving",
    { layers: [HOLD_LAYER], holdSaving: true },
    esc,
    frameKeys.escapeTopLayer,
  ],
  ["Esc, clear-cart confirmation", { layers: [CLEAR_CART_LAYER] }, esc, cartKeys.escapeClearCart],
  [
    "Esc, clear-cart confirmation, results still open in the focused scan field",
    { layers: [CLEAR_CART_LAYER], focus: "search", results: true },
    esc,
    cartKeys.escapeResults,
  ],
  [
    "Esc, remove-line confirmation",
    { layers: [REMOVE_LINE_LAYER] },
    esc,
    cartKeys.escapeRemoveLine,
  ],
  [
    "Esc, delete-open-order question",
    { layers: [OPEN_ORDERS_LAYER, DELETE_ORDER_LAYER] },
    esc,
    openOrderKeys.escapeQuestion,
  ],
  [
    "Esc, delete-open-order question while busy",
    { layers: [OPEN_ORDERS_LAYER, DELETE_ORDER_LAYER], ordersBusy: true },
    esc,
    frameKeys.escapeTopLayer,
  ],
  ["Esc, sign-out confirmation", { layers: [LOGOUT_LAYER] }, esc, frameKeys.escapeSignOut],
  [
    "Esc, hold confirmation above a panel",
    { layers: [HOLD_LAYER], panel: "settings" },
    esc,
    openOrderKeys.escapeHold,
  ],
  ["Esc, only a side panel", { panel: "products" }, esc, frameKeys.escapeTopLayer],

  // Enter, never on a repeat
  ["Enter, hold confirmation", { layers: [HOLD_LAYER] }, enter, openOrderKeys.enterHold],
  ["held Enter, hold confirmation", { layers: [HOLD_LAYER] }, heldEnter, frameKeys.leaveAlone],
  [
    "Enter, hold confirmation while saving",
    { layers: [HOLD_LAYER], holdSaving: true },
    enter,
    frameKeys.leaveAlone,
  ],
  [
    "Enter on a focused Batal",
    { layers: [HOLD_LAYER], focus: "cancel" },
    enter,
    frameKeys.leaveAlone,
  ],
  [
    "Enter on the focused confirm button",
    { layers: [HOLD_LAYER], focus: "confirm" },
    enter,
    openOrderKeys.enterHold,
  ],
  [
    "Enter, clear-cart confirmation",
    { layers: [CLEAR_CART_LAYER] },
    enter,
    cartKeys.enterClearCart,
  ],
  [
    "held Enter, clear-cart confirmation",
    { layers: [CLEAR_CART_LAYER] },
    heldEnter,
    frameKeys.leaveAlone,
  ],
  [
    "Enter, remove-line confirmation",
    { layers: [REMOVE_LINE_LAYER] },
    enter,
    cartKeys.enterRemoveLine,
  ],
  [
    "held Enter, remove-line confirmation",
    { layers: [REMOVE_LINE_LAYER] },
    heldEnter,
    frameKeys.leaveAlone,
  ],
  [
    "Enter, delete-open-order question",
    { layers: [OPEN_ORDERS_LAYER, DELETE_ORDER_LAYER] },
    enter,
    openOrderKeys.enterQuestion,
  ],
  [
    "Enter, delete-open-order question while busy",
    { layers: [OPEN_ORDERS_LAYER, DELETE_ORDER_LAYER], ordersBusy: true },
    enter,
    frameKeys.leaveAlone,
  ],
  ["Enter, sign-out confirmation", { layers: [LOGOUT_LAYER] }, enter, frameKeys.enterSignOut],
  [
    "held Enter, sign-out confirmation",
    { layers: [LOGOUT_LAYER] },
    heldEnter,
    frameKeys.leaveAlone,
  ],
  [
    "Enter in an expense field",
    { layers: [EXPENSE_FORM_LAYER], focus: "price" },
    enter,
    expenseKeys.enterSave,
  ],
  [
    "Enter in the expense note",
    { layers: [EXPENSE_FORM_LAYER], focus: "note" },
    enter,
    frameKeys.leaveAlone,
  ],
  [
    "Enter in an expense list box",
    { layers: [EXPENSE_FORM_LAYER], focus: "list" },
    enter,
    frameKeys.leaveAlone,
  ],
  [
    "Enter, expense form while saving",
    { layers: [EXPENSE_FORM_LAYER], focus: "price", expenseSaving: true },
    enter,
    frameKeys.leaveAlone,
  ],
  [
    "Enter in a new-customer field",
    { layers: [CUSTOMER_FORM_LAYER], focus: "price" },
    enter,
    customerKeys.enterSave,
  ],
  [
    "Enter in the new-customer address",
    { layers: [CUSTOMER_FORM_LAYER], focus: "note" },
    enter,
    frameKeys.leaveAlone,
  ],
  [
    "Enter, new-customer form while saving",
    { layers: [CUSTOMER_FORM_LAYER], focus: "price", customerSaving: true },
    enter,
    frameKeys.leaveAlone,
  ],
  [
    "Enter, open-register dialog",
    { layers: [OPEN_REGISTER_LAYER], focus: "price" },
    enter,
    registerKeys.enterOpen,
  ],
  [
    "Enter, open-register dialog while busy",
    { layers: [OPEN_REGISTER_LAYER], focus: "price", registerBusy: true },
    enter,
    frameKeys.leaveAlone,
  ],
  [
    "Enter, close-register dialog",
    { layers: [CLOSE_REGISTER_LAYER], focus: "price" },
    enter,
    registerKeys.enterClose,
  ],
  [
    "Enter in the close-register note",
    { layers: [CLOSE_REGISTER_LAYER], focus: "note" },
    enter,
    frameKeys.leaveAlone,
  ],
  [
    "held Enter, close-register dialog",
    { layers: [CLOSE_REGISTER_LAYER], focus: "price" },
    heldEnter,
    frameKeys.leaveAlone,
  ],

  // Cart and screen chords
  ["Alt+F11", { focus: "customer" }, fkey(11, { altKey: true }), frameKeys.fullScreen],
  [
    "Alt+F11 with a dialog open",
    { layers: [HOLD_LAYER] },
    fkey(11, { altKey: true }),
    frameKeys.leaveAlone,
  ],
  [
    "Ctrl+Delete while typing a customer",
    { focus: "customer" },
    { key: "Delete", ctrlKey: true },
    cartKeys.askClearCart,
  ],
  [
    "Ctrl+Delete with an empty cart",
    { focus: "customer", lines: 0 },
    { key: "Delete", ctrlKey: true },
    frameKeys.leaveAlone,
  ],
  [
    "Delete in the empty scan field",
    { focus: "search" },
    { key: "Delete" },
    cartKeys.askRemoveLine,
  ],
  [
    "Delete in the scan field with text",
    { focus: "search", searchText: "indo" },
    { key: "Delete" },
    frameKeys.leaveAlone,
  ],
  ["Delete, not typing", { focus: "cart" }, { key: "Delete" }, cartKeys.askRemoveLine],
  ["Delete in the customer field", { focus: "customer" }, { key: "Delete" }, frameKeys.leaveAlone],
  ["Ctrl+'+' in a quantity field", { focus: "qty" }, { key: "+", ctrlKey: true }, cartKeys.qtyUp],
  ["Ctrl+'='", { focus: "search" }, { key: "=", ctrlKey: true }, cartKeys.qtyUp],
  ["Ctrl+keypad plus", {}, { key: "+", code: "NumpadAdd", ctrlKey: true }, cartKeys.qtyUp],
  [
    "Ctrl+'+' with the line editor open",
    { layers: [LINE_EDITOR_LAYER], focus: "price" },
    { key: "+", ctrlKey: true },
    frameKeys.leaveAlone,
  ],
  ["Ctrl+'-' in a quantity field", { focus: "qty" }, { key: "-", ctrlKey: true }, cartKeys.qtyDown],
  ["Ctrl+keypad minus", {}, { key: "-", code: "NumpadSubtract", ctrlKey: true }, cartKeys.qtyDown],
  [
    "Ctrl+'-' with the payment form open",
    { layers: [PAYMENT_LAYER] },
    { key: "-", ctrlKey: true },
    frameKeys.leaveAlone,
  ],

  // Line editor
  [
    "ArrowDown in the editor's price field",
    { layers: [LINE_EDITOR_LAYER], focus: "price" },
    { key: "ArrowDown" },
    editorKeys.stepUnit,
  ],
  [
    "ArrowDown in the scan field, editor closed",
    { focus: "search" },
    { key: "ArrowDown" },
    cartKeys.walkCart,
  ],
  ["Enter in the editor", { layers: [LINE_EDITOR_LAYER], focus: "price" }, enter, editorKeys.save],
  [
    "held Enter in the editor (taken, saves once)",
    { layers: [LINE_EDITOR_LAYER], focus: "price" },
    heldEnter,
    editorKeys.save,
  ],
  [
    "Enter on an editor button",
    { layers: [LINE_EDITOR_LAYER], focus: "cancel" },
    enter,
    frameKeys.leaveAlone,
  ],
  [
    "Enter in an editor list box",
    { layers: [LINE_EDITOR_LAYER], focus: "list" },
    enter,
    frameKeys.leaveAlone,
  ],
  [
    "'+' in the editor",
    { layers: [LINE_EDITOR_LAYER], focus: "price" },
    { key: "+" },
    editorKeys.qtyUp,
  ],
  [
    "keypad plus in the editor",
    { layers: [LINE_EDITOR_LAYER], focus: "price" },
    { key: "+", code: "NumpadAdd" },
    editorKeys.qtyUp,
  ],
  [
    "'+' in the serial-number field types it",
    { layers: [LINE_EDITOR_LAYER], focus: "serial" },
    { key: "+" },
    frameKeys.leaveAlone,
  ],
  [
    "'+' on a nominal line",
    { layers: [LINE_EDITOR_LAYER], focus: "price", nominalLine: true },
    { key: "+" },
    frameKeys.leaveAlone,
  ],
  [
    "'-' in the editor",
    { layers: [LINE_EDITOR_LAYER], focus: "price" },
    { key: "-" },
    editorKeys.qtyDown,
  ],
  [
    "'-' in the serial-number field types it",
    { layers: [LINE_EDITOR_LAYER], focus: "serial" },
    { key: "-" },
    frameKeys.leaveAlone,
  ],
  ["F6 in the editor", { layers: [LINE_EDITOR_LAYER], focus: "price" }, fkey(6), editorKeys.close],
  ["F6, editor closed", { focus: "search" }, fkey(6), cartKeys.editLine],

  // Closing keys of other dialogs
  ["F7, hold confirmation", { layers: [HOLD_LAYER] }, fkey(7), openOrderKeys.closeHold],
  [
    "F7, hold confirmation while saving",
    { layers: [HOLD_LAYER], holdSaving: true },
    fkey(7),
    frameKeys.leaveAlone,
  ],
  [
    "F8, open-orders dialog",
    { layers: [OPEN_ORDERS_LAYER] },
    fkey(8),
    openOrderKeys.closeOpenOrders,
  ],
  [
    "F8, open-orders dialog while busy",
    { layers: [OPEN_ORDERS_LAYER], ordersBusy: true },
    fkey(8),
    frameKeys.leaveAlone,
  ],
  [
    "F8, delete question above the open orders",
    { layers: [OPEN_ORDERS_LAYER, DELETE_ORDER_LAYER] },
    fkey(8),
    frameKeys.leaveAlone,
  ],
  ["F9, expense form", { layers: [EXPENSE_FORM_LAYER] }, fkey(9), expenseKeys.closeForm],
  [
    "F9, expense form while saving",
    { layers: [EXPENSE_FORM_LAYER], expenseSaving: true },
    fkey(9),
    frameKeys.leaveAlone,
  ],
  ["F10, payment form", { layers: [PAYMENT_LAYER] }, fkey(10), checkoutKeys.closePayment],
  [
    "F10, payment form while saving",
    { layers: [PAYMENT_LAYER], checkoutSaving: true },
    fkey(10),
    frameKeys.leaveAlone,
  ],

  // Payment form chords
  [
    "Ctrl+Enter, form ready",
    { layers: [PAYMENT_LAYER], ready: true },
    { key: "Enter", ctrlKey: true },
    checkoutKeys.submit,
  ],
  [
    "Ctrl+Enter, form not ready",
    { layers: [PAYMENT_LAYER] },
    { key: "Enter", ctrlKey: true },
    frameKeys.leaveAlone,
  ],
  [
    "Ctrl+Enter, form saving",
    { layers: [PAYMENT_LAYER], ready: true, checkoutSaving: true },
    { key: "Enter", ctrlKey: true },
    frameKeys.leaveAlone,
  ],
  ["Alt+A", { layers: [PAYMENT_LAYER] }, { key: "a", altKey: true }, checkoutKeys.addRow],
  ["Alt+A, form closed", { focus: "search" }, { key: "a", altKey: true }, frameKeys.leaveAlone],
  [
    "Alt+5",
    { layers: [PAYMENT_LAYER] },
    { key: "5", code: "Digit5", altKey: true },
    checkoutKeys.quickCash,
  ],
  [
    "Alt+5 on a layout that reports another character",
    { layers: [PAYMENT_LAYER] },
    { key: "%", code: "Digit5", altKey: true },
    checkoutKeys.quickCash,
  ],
  [
    "Alt+0",
    { layers: [PAYMENT_LAYER] },
    { key: "0", code: "Digit0", altKey: true },
    checkoutKeys.resetCash,
  ],
  [
    "Alt+5, form closed",
    { focus: "search" },
    { key: "5", code: "Digit5", altKey: true },
    frameKeys.leaveAlone,
  ],

  // Register summary
  ["F11, register panel open", { panel: "register" }, fkey(11), registerKeys.closePanel],
  [
    "F11, register panel open while busy: it stays open",
    { panel: "register", registerBusy: true },
    fkey(11),
    null,
  ],
  [
    "F11, open-register dialog above the panel",
    { panel: "register", layers: [OPEN_REGISTER_LAYER] },
    fkey(11),
    frameKeys.leaveAlone,
  ],

  // Cart navigation
  ["ArrowUp in the blank scan field", { focus: "search" }, { key: "ArrowUp" }, cartKeys.walkCart],
  [
    "Enter in the blank scan field opens the active line",
    { focus: "search" },
    enter,
    cartKeys.walkCart,
  ],
  ["held Enter in the blank scan field", { focus: "search" }, heldEnter, frameKeys.leaveAlone],
  [
    "ArrowDown with text in the scan field",
    { focus: "search", searchText: "indo" },
    { key: "ArrowDown" },
    frameKeys.leaveAlone,
  ],
  [
    "ArrowDown with results open: the field's own handler",
    { focus: "search", results: true },
    { key: "ArrowDown" },
    frameKeys.leaveAlone,
  ],
  [
    "ArrowDown, empty cart",
    { focus: "search", lines: 0 },
    { key: "ArrowDown" },
    frameKeys.leaveAlone,
  ],
  [
    "ArrowDown in the cart list beside a panel",
    { focus: "cart", panel: "products" },
    { key: "ArrowDown" },
    cartKeys.walkCart,
  ],
  ["ArrowDown on the page beside a panel", { panel: "products" }, { key: "ArrowDown" }, null],
  ["ArrowDown on the page, no panel", {}, { key: "ArrowDown" }, cartKeys.walkCart],
  [
    "ArrowDown in the customer field",
    { focus: "customer" },
    { key: "ArrowDown" },
    frameKeys.leaveAlone,
  ],

  // Step 37 and the function keys
  ["a letter in the customer field", { focus: "customer" }, { key: "a" }, frameKeys.leaveAlone],
  ["a digit on the page", {}, { key: "8" }, searchKeys.typeIntoSearch],
  [
    "a letter on the page beside a panel",
    { panel: "sales" },
    { key: "k" },
    searchKeys.typeIntoSearch,
  ],
  [
    "a digit on the page under a dialog",
    { layers: [HOLD_LAYER] },
    { key: "8" },
    frameKeys.leaveAlone,
  ],
  ["Ctrl+C on the page", {}, { key: "c", ctrlKey: true }, null],
  ["Shift on the page", {}, { key: "Shift", shiftKey: true }, null],
  ["F3 with a dialog open", { layers: [HOLD_LAYER] }, fkey(3), frameKeys.leaveAlone],
  ["F1 while typing a customer", { focus: "customer" }, fkey(1), cartKeys.focusSearch],
  ["F2 while typing", { focus: "search", searchText: "indo" }, fkey(2), customerKeys.chooseAgain],
  ["F3", { focus: "search" }, fkey(3), catalogueKeys.toggle],
  ["F4", { focus: "search" }, fkey(4), historyKeys.toggle],
  ["F5 while typing a customer", { focus: "customer" }, fkey(5), openOrderKeys.correctCart],
  ["F5 while a correction runs", { focus: "customer", correcting: true }, fkey(5), null],
  ["F5, empty cart", { focus: "search", lines: 0 }, fkey(5), null],
  ["F7", { focus: "search" }, fkey(7), openOrderKeys.askHold],
  ["F7 while a sale is saved", { focus: "search", checkoutSaving: true }, fkey(7), null],
  ["F8", { focus: "search" }, fkey(8), openOrderKeys.openOpenOrders],
  ["F9", { focus: "search" }, fkey(9), expenseKeys.openForm],
  ["F10", { focus: "search" }, fkey(10), checkoutKeys.openPayment],
  ["F10, empty cart", { focus: "search", lines: 0 }, fkey(10), null],
  ["F11", { focus: "search" }, fkey(11), registerKeys.openPanel],
  ["F12", { focus: "search" }, fkey(12), frameKeys.settings],
];

describe("the cashier's key map", () => {
  it.each(cases)("%s", (_label, screen, init, row) => {
    expect(winner(screen, init)).toBe(row?.name ?? "none");
  });

  it("is the table the screen's dispatcher reads, with one function-key row per key at its end", () => {
    expect(keyTable()).toBe(cashierKeys);
    const fRows = cashierKeys
      .slice(cashierKeys.indexOf(frameKeys.leaveAlone) + 1)
      .map((row) => /^F\d+/.exec(row.name)?.[0]);
    expect(fRows.sort()).toEqual(
      ["F1", "F10", "F11", "F12", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9"].sort(),
    );
  });

  it.each(Object.entries(features))(
    "holds every row of %s once, in the order the feature declares them",
    (_feature, rows) => {
      const declared: KeyRule[] = Object.values(rows);
      expect(cashierKeys.filter((row) => declared.includes(row))).toEqual(declared);
    },
  );

  it("names each row once and lets each win in some case", () => {
    const names = cashierKeys.map((row) => row.name);
    expect(new Set(names).size).toBe(names.length);
    const winners = new Set(cases.map(([, , , row]) => row));
    expect(cashierKeys.filter((row) => !winners.has(row)).map((row) => row.name)).toEqual([]);
  });
});
