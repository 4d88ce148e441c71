import { useEffect, useRef } from "react";
import { signOut } from "../frame/signOut";
import { useSessionStore } from "../state/session";
import { LOGOUT_CANCEL, LOGOUT_CONFIRM, LOGOUT_TEXT, LOGOUT_TITLE } from "../texts";
import { Modal } from "./Modal";

export function LogoutDialog() {
  const close = () => useSessionStore.getState().setLogoutConfirm(false);
  const confirmRef = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    confirmRef.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      // The re-authentication dialog above this one owns the keyboard while shown.
      if (useSessionStore.getState().expired) return;
      if (event.key === "Escape") {
        event.preventDefault();
        useSessionStore.getState().setLogoutConfirm(false);
      } else if (event.key === "Enter") {
        event.preventDefault();
        void signOut();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
  return (
    <Modal
      title={LOGOUT_TITLE}
      onClose={close}
      closeButton={false}
      role="alertdialog"
      testId="logout-dialog"
    >
      <div className="modal-body">
        <p>{LOGOUT_TEXT}</p>
        <div className="modal-actions">
          <button type="button" className="secondary" onClick={close}>
            {LOGOUT_CANCEL}
          </button>
          <button type="button" className="danger" ref={confirmRef} onClick={() => void signOut()}>
            {LOGOUT_CONFIRM}
          </button>
        </div>
      </div>
    </Modal>
  );
}
