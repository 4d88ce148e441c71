import { Modal } from "./Modal";

export interface ConfirmDialogProps {
  name: string;
  title: string;
  text: string;
  cancelLabel: string;
  confirmLabel: string;
  onConfirm(): void;
  onCancel(): void;
  testId: string;
  /** While the answer is being carried out: both buttons wait, Escape too. */
  busy?: boolean;
  busyLabel?: string;
}

/** A yes/no question; Enter and Escape come from the key table, the buttons answer clicks. */
export function ConfirmDialog({
  name,
  title,
  text,
  cancelLabel,
  confirmLabel,
  onConfirm,
  onCancel,
  testId,
  busy,
  busyLabel,
}: ConfirmDialogProps) {
  return (
    <Modal
      title={title}
      name={name}
      onClose={busy ? undefined : onCancel}
      closeButton={false}
      role="alertdialog"
      testId={testId}
    >
      <div className="modal-body">
        <p>{text}</p>
        <div className="modal-actions">
          <button type="button" className="secondary" disabled={busy} onClick={onCancel}>
            {cancelLabel}
          </button>
          <button
            type="button"
            className="danger"
            data-autofocus
            data-confirm="true"
            disabled={busy}
            onClick={onConfirm}
          >
            {busy && busyLabel ? busyLabel : confirmLabel}
          </button>
        </div>
      </div>
    </Modal>
  );
}
