// @vitest-environment jsdom
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { LOGOUT_LAYER, OPEN_REGISTER_LAYER, frameKeyRules } from "../../core/frame/frameKeys";
import { addKeyRules, clearKeyTable, keyTable } from "../../core/keys/dispatcher";
import { readKeyPress } from "../../core/keys/keyPress";
import { newPaymentEntry } from "../../core/records/payment";
import { useChromeStore, type SidePanel } from "../../core/state/chrome";
import { useConfigStore } from "../../core/state/config";
import { useWorkStore } from "../../core/state/work";
import { pushLayer, resetDialogStack } from "../../core/ui/dialogs/stack";
import { expenseKeyRules, EXPENSE_FORM_LAYER } from "../../register/expenses/expenseKeys";
import { useExpenses } from "../../register/expenses/expenseState";
import { CLOSE_REGISTER_LAYER, registerKeyRules } from "../../register/registerKeys";
import { useRegister } from "../../register/registerState";
import { CLEAR_CART_LAYER, REMOVE_LINE_LAYER } from "../cart/CartDialogs";
import { cartKeyRules } from "../cart/cartKeys";
import { testLine } from "../cart/model/testLines";
import { catalogueKeyRules } from "../catalogue/catalogueKeys";
import { checkoutKeyRules } from "../checkout/checkoutKeys";
import { PAYMENT_LAYER, useCheckout } from "../checkout/checkoutState";
import { CUSTOMER_FORM_LAYER } from "../customers/CustomerFormDialog";
import { customerKeyRules } from "../customers/customerKeys";
import { useCustomerForm } from "../customers/customerForm";
import { editorKeyRules } from "../editor/editorKeys";
import { LINE_EDITOR_LAYER, useLineEditor } from "../editor/editorState";
import { historyKeyRules } from "../history/historyKeys";
import { openOrderKeyRules } from "../openOrders/openOrderKeys";
import {
  DELETE_ORDER_LAYER,
  HOLD_LAYER,
  OPEN_ORDERS_LAYER,
  useOpenOrders,
} from "../openOrders/openOrdersState";
import { searchKeyRules } from "../search/searchKeys";
import { useProductSearch } from "../search/state/searchState";

// The whole key table as the cashier screen registers it. Each case names the
// row that must win in one screen state; the cases come in pairs: a state where
// the row matches, and a close state where an earlier row or step 37 wins.

const allRules = [
  frameKeyRules,
  cartKeyRules,
  searchKeyRules,
  editorKeyRules,
  checkoutKeyRules,
  openOrderKeyRules,
  customerKeyRules,
  catalogueKeyRules,
  historyKeyRules,
  registerKeyRules,
  expenseKeyRules,
];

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

beforeAll(() => {
  clearKeyTable();
  for (const rules of allRules) addKeyRules(rules);
});
afterAll(() => clearKeyTable());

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

/** The row that wins, without acting: "<step> <name>", or "none". */
function winner(screen: Screen, init: KeyboardEventInit): string {
  setScreen(screen);
  const event = new KeyboardEvent("keydown", { cancelable: true, bubbles: true, ...init });
  const press = readKeyPress(event);
  const rule = keyTable().find((row) => row.matches(press));
  return rule ? `${rule.step} ${rule.name}` : "none";
}

const esc = { key: "Escape" };
const enter = { key: "Enter" };
const heldEnter = { key: "Enter", repeat: true };
const fkey = (n: number, init: KeyboardEventInit = {}) => ({ key: `F${n}`, ...init });

const TO_SEARCH = "a character typed while nothing has the focus";

type Case = [label: string, screen: Screen, init: KeyboardEventInit, step: number, name?: string];

const cases: Case[] = [
  // Escape
  ["Esc, search results open in the scan field", { focus: "search", results: true }, esc, 1],
  ["Esc, results open, focus elsewhere", { focus: "customer", results: true }, esc, 7],
  ["Esc, hold confirmation", { layers: [HOLD_LAYER] }, esc, 2],
  ["Esc, hold confirmation while saving", { layers: [HOLD_LAYER], holdSaving: true }, esc, 7],
  ["Esc, clear-cart confirmation", { layers: [CLEAR_CART_LAYER] }, esc, 3],
  [
    "Esc, clear-cart confirmation, results still open in the focused scan field",
    { layers: [CLEAR_CART_LAYER], focus: "search", results: true },
    esc,
    1,
  ],
  ["Esc, remove-line confirmation", { layers: [REMOVE_LINE_LAYER] }, esc, 4],
  ["Esc, delete-open-order question", { layers: [OPEN_ORDERS_LAYER, DELETE_ORDER_LAYER] }, esc, 5],
  [
    "Esc, delete-open-order question while busy",
    { layers: [OPEN_ORDERS_LAYER, DELETE_ORDER_LAYER], ordersBusy: true },
    esc,
    7,
  ],
  ["Esc, sign-out confirmation", { layers: [LOGOUT_LAYER] }, esc, 6],
  ["Esc, hold confirmation above a panel", { layers: [HOLD_LAYER], panel: "settings" }, esc, 2],
  ["Esc, only a side panel", { panel: "products" }, esc, 7],

  // Enter, never on a repeat
  ["Enter, hold confirmation", { layers: [HOLD_LAYER] }, enter, 8],
  ["held Enter, hold confirmation", { layers: [HOLD_LAYER] }, heldEnter, 37],
  ["Enter, hold confirmation while saving", { layers: [HOLD_LAYER], holdSaving: true }, enter, 37],
  ["Enter on a focused Batal", { layers: [HOLD_LAYER], focus: "cancel" }, enter, 37],
  ["Enter on the focused confirm button", { layers: [HOLD_LAYER], focus: "confirm" }, enter, 8],
  ["Enter, clear-cart confirmation", { layers: [CLEAR_CART_LAYER] }, enter, 9],
  ["held Enter, clear-cart confirmation", { layers: [CLEAR_CART_LAYER] }, heldEnter, 37],
  ["Enter, remove-line confirmation", { layers: [REMOVE_LINE_LAYER] }, enter, 10],
  ["held Enter, remove-line confirmation", { layers: [REMOVE_LINE_LAYER] }, heldEnter, 37],
  [
    "Enter, delete-open-order question",
    { layers: [OPEN_ORDERS_LAYER, DELETE_ORDER_LAYER] },
    enter,
    11,
  ],
  [
    "Enter, delete-open-order question while busy",
    { layers: [OPEN_ORDERS_LAYER, DELETE_ORDER_LAYER], ordersBusy: true },
    enter,
    37,
  ],
  ["Enter, sign-out confirmation", { layers: [LOGOUT_LAYER] }, enter, 12],
  ["held Enter, sign-out confirmation", { layers: [LOGOUT_LAYER] }, heldEnter, 37],
  ["Enter in an expense field", { layers: [EXPENSE_FORM_LAYER], focus: "price" }, enter, 13],
  ["Enter in the expense note", { layers: [EXPENSE_FORM_LAYER], focus: "note" }, enter, 37],
  ["Enter in an expense list box", { layers: [EXPENSE_FORM_LAYER], focus: "list" }, enter, 37],
  [
    "Enter, expense form while saving",
    { layers: [EXPENSE_FORM_LAYER], focus: "price", expenseSaving: true },
    enter,
    37,
  ],
  ["Enter in a new-customer field", { layers: [CUSTOMER_FORM_LAYER], focus: "price" }, enter, 14],
  [
    "Enter in the new-customer address",
    { layers: [CUSTOMER_FORM_LAYER], focus: "note" },
    enter,
    37,
  ],
  [
    "Enter, new-customer form while saving",
    { layers: [CUSTOMER_FORM_LAYER], focus: "price", customerSaving: true },
    enter,
    37,
  ],
  ["Enter, open-register dialog", { layers: [OPEN_REGISTER_LAYER], focus: "price" }, enter, 15],
  [
    "Enter, open-register dialog while busy",
    { layers: [OPEN_REGISTER_LAYER], focus: "price", registerBusy: true },
    enter,
    37,
  ],
  ["Enter, close-register dialog", { layers: [CLOSE_REGISTER_LAYER], focus: "price" }, enter, 16],
  [
    "Enter in the close-register note",
    { layers: [CLOSE_REGISTER_LAYER], focus: "note" },
    enter,
    37,
  ],
  [
    "held Enter, close-register dialog",
    { layers: [CLOSE_REGISTER_LAYER], focus: "price" },
    heldEnter,
    37,
  ],

  // Cart and screen chords
  ["Alt+F11", { focus: "customer" }, fkey(11, { altKey: true }), 17],
  ["Alt+F11 with a dialog open", { layers: [HOLD_LAYER] }, fkey(11, { altKey: true }), 37],
  [
    "Ctrl+Delete while typing a customer",
    { focus: "customer" },
    { key: "Delete", ctrlKey: true },
    18,
  ],
  [
    "Ctrl+Delete with an empty cart",
    { focus: "customer", lines: 0 },
    { key: "Delete", ctrlKey: true },
    37,
  ],
  ["Delete in the empty scan field", { focus: "search" }, { key: "Delete" }, 19],
  [
    "Delete in the scan field with text",
    { focus: "search", searchText: "indo" },
    { key: "Delete" },
    37,
  ],
  ["Delete, not typing", { focus: "cart" }, { key: "Delete" }, 19],
  ["Delete in the customer field", { focus: "customer" }, { key: "Delete" }, 37],
  ["Ctrl+'+' in a quantity field", { focus: "qty" }, { key: "+", ctrlKey: true }, 20],
  ["Ctrl+'='", { focus: "search" }, { key: "=", ctrlKey: true }, 20],
  ["Ctrl+keypad plus", {}, { key: "+", code: "NumpadAdd", ctrlKey: true }, 20],
  [
    "Ctrl+'+' with the line editor open",
    { layers: [LINE_EDITOR_LAYER], focus: "price" },
    { key: "+", ctrlKey: true },
    37,
  ],
  ["Ctrl+'-' in a quantity field", { focus: "qty" }, { key: "-", ctrlKey: true }, 21],
  ["Ctrl+keypad minus", {}, { key: "-", code: "NumpadSubtract", ctrlKey: true }, 21],
  [
    "Ctrl+'-' with the payment form open",
    { layers: [PAYMENT_LAYER] },
    { key: "-", ctrlKey: true },
    37,
  ],

  // Line editor
  [
    "ArrowDown in the editor's price field",
    { layers: [LINE_EDITOR_LAYER], focus: "price" },
    { key: "ArrowDown" },
    22,
  ],
  ["ArrowDown in the scan field, editor closed", { focus: "search" }, { key: "ArrowDown" }, 36],
  ["Enter in the editor", { layers: [LINE_EDITOR_LAYER], focus: "price" }, enter, 23],
  [
    "held Enter in the editor (taken, saves once)",
    { layers: [LINE_EDITOR_LAYER], focus: "price" },
    heldEnter,
    23,
  ],
  ["Enter on an editor button", { layers: [LINE_EDITOR_LAYER], focus: "cancel" }, enter, 37],
  ["Enter in an editor list box", { layers: [LINE_EDITOR_LAYER], focus: "list" }, enter, 37],
  ["'+' in the editor", { layers: [LINE_EDITOR_LAYER], focus: "price" }, { key: "+" }, 24],
  [
    "keypad plus in the editor",
    { layers: [LINE_EDITOR_LAYER], focus: "price" },
    { key: "+", code: "NumpadAdd" },
    24,
  ],
  [
    "'+' in the serial-number field types it",
    { layers: [LINE_EDITOR_LAYER], focus: "serial" },
    { key: "+" },
    37,
  ],
  [
    "'+' on a nominal line",
    { layers: [LINE_EDITOR_LAYER], focus: "price", nominalLine: true },
    { key: "+" },
    37,
  ],
  ["'-' in the editor", { layers: [LINE_EDITOR_LAYER], focus: "price" }, { key: "-" }, 25],
  [
    "'-' in the serial-number field types it",
    { layers: [LINE_EDITOR_LAYER], focus: "serial" },
    { key: "-" },
    37,
  ],
  ["F6 in the editor", { layers: [LINE_EDITOR_LAYER], focus: "price" }, fkey(6), 26],
  ["F6, editor closed", { focus: "search" }, fkey(6), 38, "F6"],

  // Closing keys of other dialogs
  ["F7, hold confirmation", { layers: [HOLD_LAYER] }, fkey(7), 27],
  ["F7, hold confirmation while saving", { layers: [HOLD_LAYER], holdSaving: true }, fkey(7), 37],
  ["F8, open-orders dialog", { layers: [OPEN_ORDERS_LAYER] }, fkey(8), 28],
  [
    "F8, open-orders dialog while busy",
    { layers: [OPEN_ORDERS_LAYER], ordersBusy: true },
    fkey(8),
    37,
  ],
  [
    "F8, delete question above the open orders",
    { layers: [OPEN_ORDERS_LAYER, DELETE_ORDER_LAYER] },
    fkey(8),
    37,
  ],
  ["F9, expense form", { layers: [EXPENSE_FORM_LAYER] }, fkey(9), 29],
  [
    "F9, expense form while saving",
    { layers: [EXPENSE_FORM_LAYER], expenseSaving: true },
    fkey(9),
    37,
  ],
  ["F10, payment form", { layers: [PAYMENT_LAYER] }, fkey(10), 30],
  [
    "F10, payment form while saving",
    { layers: [PAYMENT_LAYER], checkoutSaving: true },
    fkey(10),
    37,
  ],

  // Payment form chords
  [
    "Ctrl+Enter, form ready",
    { layers: [PAYMENT_LAYER], ready: true },
    { key: "Enter", ctrlKey: true },
    31,
  ],
  ["Ctrl+Enter, form not ready", { layers: [PAYMENT_LAYER] }, { key: "Enter", ctrlKey: true }, 37],
  [
    "Ctrl+Enter, form saving",
    { layers: [PAYMENT_LAYER], ready: true, checkoutSaving: true },
    { key: "Enter", ctrlKey: true },
    37,
  ],
  ["Alt+A", { layers: [PAYMENT_LAYER] }, { key: "a", altKey: true }, 32],
  ["Alt+A, form closed", { focus: "search" }, { key: "a", altKey: true }, 37],
  ["Alt+5", { layers: [PAYMENT_LAYER] }, { key: "5", code: "Digit5", altKey: true }, 33],
  [
    "Alt+5 on a layout that reports another character",
    { layers: [PAYMENT_LAYER] },
    { key: "%", code: "Digit5", altKey: true },
    33,
  ],
  ["Alt+0", { layers: [PAYMENT_LAYER] }, { key: "0", code: "Digit0", altKey: true }, 34],
  ["Alt+5, form closed", { focus: "search" }, { key: "5", code: "Digit5", altKey: true }, 37],

  // Register summary
  ["F11, register panel open", { panel: "register" }, fkey(11), 35],
  [
    "F11, register panel open while busy: it stays open",
    { panel: "register", registerBusy: true },
    fkey(11),
    -1,
  ],
  [
    "F11, open-register dialog above the panel",
    { panel: "register", layers: [OPEN_REGISTER_LAYER] },
    fkey(11),
    37,
  ],

  // Cart navigation
  ["ArrowUp in the blank scan field", { focus: "search" }, { key: "ArrowUp" }, 36],
  ["Enter in the blank scan field opens the active line", { focus: "search" }, enter, 36],
  ["held Enter in the blank scan field", { focus: "search" }, heldEnter, 37],
  [
    "ArrowDown with text in the scan field",
    { focus: "search", searchText: "indo" },
    { key: "ArrowDown" },
    37,
  ],
  [
    "ArrowDown with results open: the field's own handler",
    { focus: "search", results: true },
    { key: "ArrowDown" },
    37,
  ],
  ["ArrowDown, empty cart", { focus: "search", lines: 0 }, { key: "ArrowDown" }, 37],
  [
    "ArrowDown in the cart list beside a panel",
    { focus: "cart", panel: "products" },
    { key: "ArrowDown" },
    36,
  ],
  ["ArrowDown on the page beside a panel", { panel: "products" }, { key: "ArrowDown" }, -1],
  ["ArrowDown on the page, no panel", {}, { key: "ArrowDown" }, 36],
  ["ArrowDown in the customer field", { focus: "customer" }, { key: "ArrowDown" }, 37],

  // Step 37 and the function keys
  ["a letter in the customer field", { focus: "customer" }, { key: "a" }, 37],
  ["a digit on the page", {}, { key: "8" }, 37, TO_SEARCH],
  ["a letter on the page beside a panel", { panel: "sales" }, { key: "k" }, 37, TO_SEARCH],
  ["a digit on the page under a dialog", { layers: [HOLD_LAYER] }, { key: "8" }, 37],
  ["Ctrl+C on the page", {}, { key: "c", ctrlKey: true }, -1],
  ["Shift on the page", {}, { key: "Shift", shiftKey: true }, -1],
  ["F3 with a dialog open", { layers: [HOLD_LAYER] }, fkey(3), 37],
  ["F1 while typing a customer", { focus: "customer" }, fkey(1), 38, "F1"],
  ["F2 while typing", { focus: "search", searchText: "indo" }, fkey(2), 38, "F2"],
  ["F3", { focus: "search" }, fkey(3), 38, "F3"],
  ["F4", { focus: "search" }, fkey(4), 38, "F4"],
  ["F5 while typing a customer", { focus: "customer" }, fkey(5), 38, "F5"],
  ["F5 while a correction runs", { focus: "customer", correcting: true }, fkey(5), -1],
  ["F5, empty cart", { focus: "search", lines: 0 }, fkey(5), -1],
  ["F7", { focus: "search" }, fkey(7), 38, "F7"],
  ["F7 while a sale is saved", { focus: "search", checkoutSaving: true }, fkey(7), -1],
  ["F8", { focus: "search" }, fkey(8), 38, "F8"],
  ["F9", { focus: "search" }, fkey(9), 38, "F9"],
  ["F10", { focus: "search" }, fkey(10), 38, "F10"],
  ["F10, empty cart", { focus: "search", lines: 0 }, fkey(10), -1],
  ["F11", { focus: "search" }, fkey(11), 38, "F11"],
  ["F12", { focus: "search" }, fkey(12), 38, "F12"],
];

describe("the cashier's key map", () => {
  it.each(cases)("%s", (_label, screen, init, step, name) => {
    const won = winner(screen, init);
    if (step < 0) {
      expect(won).toBe("none");
      return;
    }
    expect(won.split(" ")[0]).toBe(String(step));
    if (name) expect(won).toContain(` ${name}:`);
  });

  it("has a row for every step and one function-key row per key", () => {
    const steps = new Set(keyTable().map((row) => row.step));
    for (let step = 1; step <= 38; step += 1) expect(steps, `step ${step}`).toContain(step);
    const fRows = keyTable()
      .filter((row) => row.step === 38)
      .map((row) => /^F\d+/.exec(row.name)?.[0]);
    expect(fRows.sort()).toEqual(
      ["F1", "F10", "F11", "F12", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9"].sort(),
    );
  });
});
