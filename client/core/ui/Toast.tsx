import { X } from "lucide-react";
import { useChromeStore } from "../state/chrome";
import { APP_NAME, TOAST_CLOSE } from "../texts";

export function Toast() {
  const toast = useChromeStore((state) => state.toast);
  const clear = useChromeStore((state) => state.clearToast);
  return (
    <div className="toast-region" role="status" aria-live="polite">
      {toast.message && (
        <div className="toast" key={toast.id} data-testid="toast">
          <div className="toast-body">
            <strong>{APP_NAME}</strong>
            <p>{toast.message}</p>
          </div>
          <button type="button" className="icon-button" aria-label={TOAST_CLOSE} onClick={clear}>
            <X size={16} aria-hidden="true" />
          </button>
        </div>
      )}
    </div>
  );
}
