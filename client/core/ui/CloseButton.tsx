import { X } from "lucide-react";
import { CLOSE } from "../texts";

/** The "Tutup" icon button in the header of dialogs and side panels. */
export function CloseButton({ onClick, title = CLOSE }: { onClick: () => void; title?: string }) {
  return (
    <button
      type="button"
      className="icon-button"
      title={title}
      aria-label={title}
      onClick={onClick}
    >
      <X size={18} aria-hidden="true" />
    </button>
  );
}
