import { clearSession } from "../auth/sessionStorage";
import { showToast, useChromeStore } from "../state/chrome";
import { useSessionStore } from "../state/session";
import { CLEAR_SESSION_FAILED, CLEAR_SESSION_FAILED_PREFIX } from "../texts";
import { unsentRefusal } from "../status/offline";
import { failureText } from "../api/failure";

/** Ends the session; when the stored session cannot be removed nothing changes. */
export async function signOut(): Promise<boolean> {
  // Sales sold offline are delivered under this cashier's session: they go first.
  const unsent = unsentRefusal();
  if (unsent) {
    useSessionStore.getState().setLogoutConfirm(false);
    showToast(unsent);
    return false;
  }
  try {
    await clearSession();
  } catch (failure) {
    showToast(
      failureText(failure, CLEAR_SESSION_FAILED, {
        prefix: CLEAR_SESSION_FAILED_PREFIX,
      }),
    );
    return false;
  }
  useChromeStore.setState({ panel: null, warehouseDialogOpen: false });
  useSessionStore.getState().signedOut();
  return true;
}
