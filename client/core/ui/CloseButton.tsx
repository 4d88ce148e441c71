import { X } from "lucide-react";
import { CLOSE } from "../texts";

/** The "Tutup" icon button in the header of dialogs and side panels. */
export function CloseButton({
  onClick,
  title = CLOSE,
  disabled = false,
}: {
  onClick: () => void;
  title?: string;
  disabled?: boolean;
}) {
  return (
    <button
      type="button"
      className="icon-button"
      title={title}
      aria-label={title}
      disabled={disabled}
      onClick={onClick}
    >
      <X size={18} aria-hidden="true" />
    </button>
  );
}
