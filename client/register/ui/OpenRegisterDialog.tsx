import { OPEN_REGISTER_LAYER } from "../../core/frame/frameKeys";
import { signOut } from "../../core/frame/signOut";
import { Modal } from "../../core/ui/Modal";
import { keepDigits } from "../registerModel";
import { confirmOpenRegister, setOpenField, useRegister } from "../registerState";
import * as T from "../texts";
import { OutsideWorkArea } from "./OutsideWorkArea";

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
          <label className="field">
            <span>{T.OPEN_CASH_LABEL}</span>
            <input
              name="register-opening-cash"
              inputMode="numeric"
              autoComplete="off"
              autoFocus
              placeholder={T.OPEN_CASH_PLACEHOLDER}
              value={form.cash}
              onChange={(event) => setOpenField("cash", keepDigits(event.target.value))}
            />
          </label>
          <label className="field">
            <span>{T.OPTIONAL_NOTE_LABEL}</span>
            <input
              name="register-opening-note"
              autoComplete="off"
              placeholder={T.OPEN_NOTE_PLACEHOLDER}
              value={form.note}
              onChange={(event) => setOpenField("note", event.target.value)}
            />
          </label>
          <div className="modal-actions">
            <button type="button" className="secondary" onClick={() => void signOut()}>
              {T.LOGOUT_BUTTON}
            </button>
            <button
              type="button"
              className="primary"
              data-confirm="true"
              disabled={busy}
              onClick={() => void confirmOpenRegister()}
            >
              {busy ? T.BUSY : T.OPEN_BUTTON}
            </button>
          </div>
        </div>
      </Modal>
    </OutsideWorkArea>
  );
}
