import { Modal } from "../../core/ui/Modal";
import { ADD_CASH_LAYER } from "../registerKeys";
import { digitsAmount, rupiah } from "../registerModel";
import { closeAddCash, confirmAddCash, setAddCashField, useRegister } from "../registerState";
import * as T from "../texts";
import { OutsideWorkArea } from "../../core/ui/OutsideWorkArea";
import { RegisterAmountField } from "./RegisterAmountField";
import { RegisterDialogFooter } from "./RegisterDialogFooter";
import { RegisterNoteField } from "./RegisterNoteField";

/** "Tambah Uang Kasir": more cash into the drawer during the shift. */
export function AddCashDialog() {
  const open = useRegister((state) => state.addCashOpen);
  const form = useRegister((state) => state.addCashForm);
  const busy = useRegister((state) => state.busy);
  if (!open) return null;
  const amount = digitsAmount(form.amount);
  return (
    <OutsideWorkArea>
      <Modal
        title={T.ADD_CASH_TITLE}
        name={ADD_CASH_LAYER}
        testId="add-cash"
        className="register-dialog"
        onClose={closeAddCash}
      >
        <div className="modal-body">
          <RegisterAmountField
            label={T.ADD_CASH_AMOUNT}
            name="register-add-cash-amount"
            autoFocus
            placeholder={T.ADD_CASH_PLACEHOLDER}
            value={form.amount}
            onChange={(text) => setAddCashField("amount", text)}
          />
          <RegisterNoteField
            name="register-add-cash-note"
            placeholder={T.ADD_CASH_NOTE_PLACEHOLDER}
            value={form.note}
            onChange={(text) => setAddCashField("note", text)}
          />
          {form.amount !== "" && (
            <p className="register-preview">
              <span>{T.ADD_CASH_PREVIEW}</span> <strong>{rupiah(amount)}</strong>
            </p>
          )}
          <RegisterDialogFooter
            busy={busy}
            onCancel={closeAddCash}
            submitLabel={T.ADD_CASH_BUTTON}
            submitBlocked={amount <= 0}
            onSubmit={confirmAddCash}
          />
        </div>
      </Modal>
    </OutsideWorkArea>
  );
}
