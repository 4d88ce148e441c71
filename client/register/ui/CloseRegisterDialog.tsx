import { Modal } from "../../core/ui/Modal";
import { CLOSE_REGISTER_LAYER } from "../registerKeys";
import { cashDifference, countedAmount, expectedCash, rupiah } from "../registerModel";
import {
  cancelClose,
  confirmCloseRegister,
  registerDeps,
  setCloseField,
  useRegister,
} from "../registerState";
import * as T from "../texts";
import { OutsideWorkArea } from "../../core/ui/OutsideWorkArea";
import { RegisterAmountField } from "./RegisterAmountField";
import { RegisterDialogFooter } from "./RegisterDialogFooter";

/** "Tutup Kasir": the counted amounts; closing prints the summary. */
export function CloseRegisterDialog() {
  const open = useRegister((state) => state.closeOpen);
  const form = useRegister((state) => state.closeForm);
  const summary = useRegister((state) => state.summary);
  const busy = useRegister((state) => state.busy);
  if (!open) return null;
  const expected = expectedCash(summary);
  const difference = cashDifference(countedAmount(form.cash), summary);
  return (
    <OutsideWorkArea>
      <Modal
        title={T.CLOSE_TITLE}
        name={CLOSE_REGISTER_LAYER}
        testId="close-register"
        className="register-dialog"
        onClose={cancelClose}
        backdropCloses={false}
      >
        <div className="modal-body">
          <p className="register-pair">
            <span>{T.CLOSE_EXPECTED}</span>
            <strong data-testid="close-expected">{rupiah(expected)}</strong>
          </p>
          <RegisterAmountField
            label={T.CLOSE_CASH}
            name="register-close-cash"
            autoFocus
            signed
            value={form.cash}
            onChange={(text) => setCloseField("cash", text)}
          />
          <RegisterAmountField
            label={T.CLOSE_TRANSFER}
            name="register-close-transfer"
            signed
            value={form.transfer}
            onChange={(text) => setCloseField("transfer", text)}
          />
          <RegisterAmountField
            label={T.CLOSE_CARD}
            name="register-close-card"
            signed
            value={form.card}
            onChange={(text) => setCloseField("card", text)}
          />
          <label className="field">
            <span>{T.CLOSE_NOTE}</span>
            <textarea
              name="register-close-note"
              rows={2}
              value={form.note}
              onChange={(event) => setCloseField("note", event.target.value)}
            />
          </label>
          <p className={`register-pair difference${difference === 0 ? " balanced" : " off"}`}>
            <span>{T.CLOSE_DIFFERENCE}</span>
            <strong data-testid="close-difference">{rupiah(difference)}</strong>
          </p>
          <p className="muted">{T.closePaperLine(registerDeps.paper())}</p>
          <RegisterDialogFooter
            busy={busy}
            onCancel={cancelClose}
            submitLabel={T.CLOSE_BUTTON}
            onSubmit={confirmCloseRegister}
          />
        </div>
      </Modal>
    </OutsideWorkArea>
  );
}
