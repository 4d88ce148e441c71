import { clearSession } from "../auth/sessionStorage";
import { showToast, useChromeStore } from "../state/chrome";
import { useSessionStore } from "../state/session";
import { CLEAR_SESSION_FAILED, CLEAR_SESSION_FAILED_PREFIX } from "../texts";
import { failureText } from "../api/failure";

/** Ends the session; when the stored session cannot be removed nothing changes. */
export async function signOut(): Promise<boolean> {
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
