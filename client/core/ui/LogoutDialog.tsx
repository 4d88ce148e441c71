import { signOut } from "../frame/signOut";
import { LOGOUT_LAYER } from "../frame/frameKeys";
import { useSessionStore } from "../state/session";
import { LOGOUT_CANCEL, LOGOUT_CONFIRM, LOGOUT_TEXT, LOGOUT_TITLE } from "../texts";
import { ConfirmDialog } from "./ConfirmDialog";

/** Enter and Escape come from the key table (frame rows); the buttons answer clicks. */
export function LogoutDialog() {
  return (
    <ConfirmDialog
      name={LOGOUT_LAYER}
      title={LOGOUT_TITLE}
      text={LOGOUT_TEXT}
      cancelLabel={LOGOUT_CANCEL}
      confirmLabel={LOGOUT_CONFIRM}
      onConfirm={() => void signOut()}
      onCancel={() => useSessionStore.getState().setLogoutConfirm(false)}
      testId="logout-dialog"
    />
  );
}
