import { X } from "lucide-react";
import { CLOSE } from "../texts";

/** The "Tutup" icon button in the header of dialogs and side panels. */
export function CloseButton({ onClick }: { onClick: () => void }) {
  return (
    <button
      type="button"
      className="icon-button"
      title={CLOSE}
      aria-label={CLOSE}
      onClick={onClick}
    >
      <X size={18} aria-hidden="true" />
    </button>
  );
}
