import type { KeyRule } from "../../core/keys/dispatcher";
import { isTopLayer } from "../../core/ui/dialogs/stack";
import { CUSTOMER_FORM_LAYER } from "./CustomerFormDialog";
import { saveCustomerForm, useCustomerForm } from "./customerForm";
import { resetCustomer } from "./customerSearch";

const inMultiLineOrList = (focused: Element | null) =>
  focused instanceof HTMLTextAreaElement || focused instanceof HTMLSelectElement;

/** The customer feature's rows of the key table. */
export const customerKeys = {
  enterSave: {
    name: "Enter: save the new customer",
    matches: (press) =>
      press.key === "enter" &&
      !press.ctrl &&
      !press.alt &&
      !press.repeat &&
      isTopLayer(CUSTOMER_FORM_LAYER) &&
      !useCustomerForm.getState().saving &&
      !inMultiLineOrList(press.focused) &&
      // A focused "Batal" answers Enter itself.
      !(press.focused instanceof HTMLButtonElement && !press.focused.dataset.confirm),
    act: () => void saveCustomerForm(),
    effect: "take",
  },
  chooseAgain: {
    name: "F2: reset the chosen customer and focus the customer search field",
    matches: (press) => press.key === "f2" && !press.alt && !press.ctrl,
    act: resetCustomer,
    effect: "take",
  },
} satisfies Record<string, KeyRule>;
