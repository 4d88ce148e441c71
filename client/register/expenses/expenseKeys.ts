import type { KeyRule } from "../../core/keys/dispatcher";
import { plain } from "../../core/keys/keyPress";
import { isTopLayer } from "../../core/ui/dialogs/stack";
import { closeExpenseForm, openExpenseForm, saveExpense, useExpenses } from "./expenseState";

export const EXPENSE_FORM_LAYER = "expense-form";

const saving = () => useExpenses.getState().saving;

/** The expense form's rows of the key table. */
export const expenseKeys = {
  enterSave: {
    name: "Enter: save the expense, outside the note and the choice lists",
    matches: (press) =>
      press.key === "enter" &&
      plain(press) &&
      !press.repeat &&
      isTopLayer(EXPENSE_FORM_LAYER) &&
      !saving() &&
      !(press.focused instanceof HTMLTextAreaElement) &&
      !(press.focused instanceof HTMLSelectElement) &&
      !(press.focused instanceof HTMLButtonElement && !press.focused.dataset.confirm),
    act: () => void saveExpense(),
    effect: "take",
  },
  closeForm: {
    name: "F9: close the expense form when not saving",
    matches: (press) =>
      press.key === "f9" && plain(press) && isTopLayer(EXPENSE_FORM_LAYER) && !saving(),
    act: closeExpenseForm,
    effect: "take",
  },
  openForm: {
    name: "F9: open the expense form",
    matches: (press) => press.key === "f9" && plain(press) && !press.dialogOpen,
    act: () => void openExpenseForm(),
    effect: "take",
  },
} satisfies Record<string, KeyRule>;
