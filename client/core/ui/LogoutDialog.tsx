import { signOut } from "../frame/signOut";
import { LOGOUT_LAYER } from "../frame/frameKeys";
import { useSessionStore } from "../state/session";
import { LOGOUT_CANCEL, LOGOUT_CONFIRM, LOGOUT_TEXT, LOGOUT_TITLE } from "../texts";
import { Modal } from "./Modal";

/** Enter and Escape come from the key table (frame rows); the buttons answer clicks. */
export function LogoutDialog() {
  const close = () => useSessionStore.getState().setLogoutConfirm(false);
  return (
    <Modal
      title={LOGOUT_TITLE}
      name={LOGOUT_LAYER}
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
          <button
            type="button"
            className="danger"
            data-autofocus
            data-confirm="true"
            onClick={() => void signOut()}
          >
            {LOGOUT_CONFIRM}
          </button>
        </div>
      </div>
    </Modal>
  );
}
