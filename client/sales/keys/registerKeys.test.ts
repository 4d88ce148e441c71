// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { frameKeys } from "../../core/frame/frameKeys";
import { dispatchKey, type KeyRule } from "../../core/keys/dispatcher";
import { readKeyPress } from "../../core/keys/keyPress";
import { useChromeStore } from "../../core/state/chrome";
import { pushLayer, resetDialogStack } from "../../core/ui/dialogs/stack";
import { expenseKeys } from "../../register/expenses/expenseKeys";
import { useExpenses } from "../../register/expenses/expenseState";
import { registerKeys } from "../../register/registerKeys";
import { useRegister } from "../../register/registerState";
import { cashierKeys } from "./cashierKeys";

const acted = vi.hoisted(() => [] as string[]);
vi.mock("../../register/registerState", async (load) => ({
  ...(await load<typeof import("../../register/registerState")>()),
  confirmOpenRegister: async () => void acted.push("open register"),
  confirmCloseRegister: async () => void acted.push("close register"),
  openRegisterPanel: async () => void acted.push("open panel"),
}));
vi.mock("../../register/expenses/expenseState", async (load) => ({
  ...(await load<typeof import("../../register/expenses/expenseState")>()),
  openExpenseForm: async () => void acted.push("open expense form"),
  saveExpense: async () => void acted.push("save expense"),
  closeExpenseForm: () => void acted.push("close expense form"),
}));
vi.mock("../../core/frame/windowChrome", () => ({
  closePanel: () => void acted.push("close panel"),
  toggleFullscreen: async () => void acted.push("fullscreen"),
  togglePanel: async () => {},
}));
vi.mock("../../core/frame/signOut", () => ({ signOut: async () => true }));

// The frame's, the register's and the expenses' rows, in the cashier table's order.
const ours: KeyRule[] = [frameKeys, registerKeys, expenseKeys].flatMap((rows) =>
  Object.values(rows),
);
const table = cashierKeys.filter((row) => ours.includes(row));
const press = (key: string, init: KeyboardEventInit = {}) =>
  dispatchKey(readKeyPress(new KeyboardEvent("keydown", { key, ...init })), table);

beforeEach(() => {
  acted.length = 0;
  resetDialogStack();
  useChromeStore.setState({ panel: null });
  useRegister.setState({ busy: false });
  useExpenses.setState({ saving: false });
  document.body.innerHTML = `
    <input name="product-search" />
    <textarea name="note"></textarea>
    <select name="category"><option>1</option></select>
    <button id="logout" type="button">Logout</button>`;
});
afterEach(() => {
  resetDialogStack();
});

interface Case {
  name: string;
  key: string;
  init?: KeyboardEventInit;
  layers?: string[];
  panel?: "register" | null;
  busy?: boolean;
  saving?: boolean;
  focus?: string;
  expected: string[];
}

const cases: Case[] = [
  {
    name: "Enter opens the register",
    key: "Enter",
    layers: ["open-register"],
    expected: ["open register"],
  },
  {
    name: "held Enter does not open twice",
    key: "Enter",
    init: { repeat: true },
    layers: ["open-register"],
    expected: [],
  },
  { name: "Enter while busy", key: "Enter", layers: ["open-register"], busy: true, expected: [] },
  {
    name: "Enter on Logout is the button's own",
    key: "Enter",
    layers: ["open-register"],
    focus: "#logout",
    expected: [],
  },
  {
    name: "F11 under the open-register dialog",
    key: "F11",
    layers: ["open-register"],
    panel: "register",
    expected: [],
  },
  { name: "F9 under the open-register dialog", key: "F9", layers: ["open-register"], expected: [] },
  {
    name: "Enter closes the register",
    key: "Enter",
    layers: ["close-register"],
    focus: "[name=product-search]",
    expected: ["close register"],
  },
  {
    name: "Enter in the close note",
    key: "Enter",
    layers: ["close-register"],
    focus: "[name=note]",
    expected: [],
  },
  {
    name: "F11 opens the panel while typing",
    key: "F11",
    focus: "[name=product-search]",
    expected: ["open panel"],
  },
  { name: "F11 closes the open panel", key: "F11", panel: "register", expected: ["close panel"] },
  {
    name: "F11 keeps the panel while busy",
    key: "F11",
    panel: "register",
    busy: true,
    expected: [],
  },
  {
    name: "Alt+F11 is full screen",
    key: "F11",
    init: { altKey: true },
    panel: "register",
    expected: ["fullscreen"],
  },
  { name: "F9 opens the expense form", key: "F9", expected: ["open expense form"] },
  {
    name: "F9 closes the expense form",
    key: "F9",
    layers: ["expense-form"],
    expected: ["close expense form"],
  },
  { name: "F9 while saving", key: "F9", layers: ["expense-form"], saving: true, expected: [] },
  {
    name: "Enter saves the expense",
    key: "Enter",
    layers: ["expense-form"],
    focus: "[name=product-search]",
    expected: ["save expense"],
  },
  {
    name: "Enter in the expense note",
    key: "Enter",
    layers: ["expense-form"],
    focus: "[name=note]",
    expected: [],
  },
  {
    name: "Enter in a choice list",
    key: "Enter",
    layers: ["expense-form"],
    focus: "[name=category]",
    expected: [],
  },
];

describe("the register's and expenses' keys", () => {
  it.each(cases)(
    "$name",
    ({ key, init, layers = [], panel = null, busy, saving, focus, expected }) => {
      for (const name of layers) pushLayer({ name, level: "dialog" });
      useChromeStore.setState({ panel });
      useRegister.setState({ busy: busy === true });
      useExpenses.setState({ saving: saving === true });
      if (focus) document.querySelector<HTMLElement>(focus)?.focus();
      press(key, init);
      expect(acted).toEqual(expected);
    },
  );

  it("Escape never closes the open-register dialog, only the side panels behind it", () => {
    pushLayer({ name: "open-register", level: "dialog" });
    press("Escape");
    expect(acted).toEqual(["close panel"]);
  });
});
