import { Modal } from "../../core/ui/Modal";
import { CLOSE_REGISTER_LAYER } from "../registerKeys";
import {
  cashDifference,
  countedCashAmount,
  expectedCash,
  keepCountedCash,
  keepDigits,
  rupiah,
} from "../registerModel";
import {
  cancelClose,
  confirmCloseRegister,
  registerDeps,
  setCloseField,
  useRegister,
} from "../registerState";
import * as T from "../texts";
import { OutsideWorkArea } from "./OutsideWorkArea";

/** "Tutup Kasir": the counted amounts; closing prints the summary. */
export function CloseRegisterDialog() {
  const open = useRegister((state) => state.closeOpen);
  const form = useRegister((state) => state.closeForm);
  const summary = useRegister((state) => state.summary);
  const busy = useRegister((state) => state.busy);
  if (!open) return null;
  const expected = expectedCash(summary);
  const difference = cashDifference(countedCashAmount(form.cash), summary);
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
          <label className="field">
            <span>{T.CLOSE_CASH}</span>
            <input
              name="register-close-cash"
              inputMode="numeric"
              autoComplete="off"
              autoFocus
              value={form.cash}
              onChange={(event) => setCloseField("cash", keepCountedCash(event.target.value))}
            />
          </label>
          <label className="field">
            <span>{T.CLOSE_TRANSFER}</span>
            <input
              name="register-close-transfer"
              inputMode="numeric"
              autoComplete="off"
              value={form.transfer}
              onChange={(event) => setCloseField("transfer", keepDigits(event.target.value))}
            />
          </label>
          <label className="field">
            <span>{T.CLOSE_CARD}</span>
            <input
              name="register-close-card"
              inputMode="numeric"
              autoComplete="off"
              value={form.card}
              onChange={(event) => setCloseField("card", keepDigits(event.target.value))}
            />
          </label>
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
          <div className="modal-actions">
            <button type="button" className="secondary" disabled={busy} onClick={cancelClose}>
              {T.CANCEL}
            </button>
            <button
              type="button"
              className="primary"
              data-confirm="true"
              disabled={busy}
              onClick={() => void confirmCloseRegister()}
            >
              {busy ? T.BUSY : T.CLOSE_BUTTON}
            </button>
          </div>
        </div>
      </Modal>
    </OutsideWorkArea>
  );
}
