import * as T from "../texts";

interface Props {
  busy: boolean;
  submitLabel: string;
  onSubmit: () => unknown;
  onCancel: () => unknown;
  /** Shown on the submit button while `busy`. */
  busyLabel?: string;
  cancelLabel?: string;
  /** The opening dialog's Logout stays usable while the open is under way. */
  cancelWhileBusy?: boolean;
  /** Blocks the submit button besides `busy` (nothing worth sending yet). */
  submitBlocked?: boolean;
}

/** Cancel and submit of a register dialog; `data-confirm` marks the button Enter stands for. */
export function RegisterDialogFooter({
  busy,
  submitLabel,
  onSubmit,
  onCancel,
  busyLabel = T.BUSY,
  cancelLabel = T.CANCEL,
  cancelWhileBusy = false,
  submitBlocked = false,
}: Props) {
  return (
    <div className="modal-actions">
      <button
        type="button"
        className="secondary"
        disabled={busy && !cancelWhileBusy}
        onClick={() => void onCancel()}
      >
        {cancelLabel}
      </button>
      <button
        type="button"
        className="primary"
        data-confirm="true"
        disabled={busy || submitBlocked}
        onClick={() => void onSubmit()}
      >
        {busy ? busyLabel : submitLabel}
      </button>
    </div>
  );
}
