import { ExpenseFormDialog } from "./expenses/ExpenseFormDialog";
import { AddCashDialog } from "./ui/AddCashDialog";
import { CloseRegisterDialog } from "./ui/CloseRegisterDialog";
import { OpenRegisterDialog } from "./ui/OpenRegisterDialog";

/** The register's and the expenses' dialogs, mounted with the cashier screen. */
export function RegisterDialogs() {
  return (
    <>
      <OpenRegisterDialog />
      <AddCashDialog />
      <CloseRegisterDialog />
      <ExpenseFormDialog />
    </>
  );
}
