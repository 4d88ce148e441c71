import { Modal } from "../../core/ui/Modal";
import { CANCEL_ESC, YES_ENTER } from "../texts";
import { OutsideWorkArea } from "./OutsideWorkArea";

interface ConfirmDialogProps {
  name: string;
  heading: string;
  text: string;
  onConfirm(): void;
  onCancel(): void;
  testId: string;
}

/** A question answered by "Ya (Enter)" or "Batal (Esc)"; the key table owns both keys. */
export function ConfirmDialog({
  name,
  heading,
  text,
  onConfirm,
  onCancel,
  testId,
}: ConfirmDialogProps) {
  return (
    <OutsideWorkArea>
      <Modal
        title={heading}
        name={name}
        onClose={onCancel}
        closeButton={false}
        role="alertdialog"
        testId={testId}
      >
        <div className="modal-body">
          <p>{text}</p>
          <div className="modal-actions">
            <button type="button" className="secondary" onClick={onCancel}>
              {CANCEL_ESC}
            </button>
            <button
              type="button"
              className="danger"
              data-autofocus
              data-confirm="true"
              onClick={onConfirm}
            >
              {YES_ENTER}
            </button>
          </div>
        </div>
      </Modal>
    </OutsideWorkArea>
  );
}
