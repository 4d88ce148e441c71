import { OPEN_REGISTER_LAYER } from "../../core/frame/frameKeys";
import { signOut } from "../../core/frame/signOut";
import { Modal } from "../../core/ui/Modal";
import { confirmOpenRegister, setOpenField, useRegister } from "../registerState";
import * as T from "../texts";
import { OutsideWorkArea } from "../../core/ui/OutsideWorkArea";
import { RegisterAmountField } from "./RegisterAmountField";
import { RegisterDialogFooter } from "./RegisterDialogFooter";
import { RegisterNoteField } from "./RegisterNoteField";

/** "Buka Kasir": no close button, no backdrop close, no Escape; Enter opens. */
export function OpenRegisterDialog() {
  const required = useRegister((state) => state.required);
  const form = useRegister((state) => state.openForm);
  const busy = useRegister((state) => state.busy);
  if (!required) return null;
  return (
    <OutsideWorkArea>
      <Modal
        title={T.OPEN_TITLE}
        name={OPEN_REGISTER_LAYER}
        testId="open-register"
        className="register-dialog"
        backdropCloses={false}
      >
        <div className="modal-body">
          <p>{T.OPEN_TEXT}</p>
          <RegisterAmountField
            label={T.OPEN_CASH_LABEL}
            name="register-opening-cash"
            autoFocus
            placeholder={T.OPEN_CASH_PLACEHOLDER}
            value={form.cash}
            onChange={(text) => setOpenField("cash", text)}
          />
          <RegisterNoteField
            name="register-opening-note"
            placeholder={T.OPEN_NOTE_PLACEHOLDER}
            value={form.note}
            onChange={(text) => setOpenField("note", text)}
          />
          <RegisterDialogFooter
            busy={busy}
            cancelLabel={T.LOGOUT_BUTTON}
            cancelWhileBusy
            onCancel={signOut}
            submitLabel={T.OPEN_BUTTON}
            onSubmit={confirmOpenRegister}
          />
        </div>
      </Modal>
    </OutsideWorkArea>
  );
}
