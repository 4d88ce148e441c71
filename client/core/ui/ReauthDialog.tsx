import { useRef, useState, type FormEvent } from "react";
import { LOGIN_USERNAME_KEY } from "../auth/keys";
import { signIn } from "../auth/sessionStorage";
import { reauthUserName } from "../config/settle";
import { signOut } from "../frame/signOut";
import { showToast } from "../state/chrome";
import { useConfigStore } from "../state/config";
import { useSessionStore } from "../state/session";
import { readLocal } from "../storage";
import {
  CHECKING,
  PASSWORD_LABEL,
  REAUTH_FAILED,
  REAUTH_NO_USERNAME,
  REAUTH_PASSWORD_PLACEHOLDER,
  REAUTH_REASSURANCE,
  REAUTH_RESTORED,
  REAUTH_SIGN_OUT,
  REAUTH_SUBMIT,
  REAUTH_TEXT,
  REAUTH_TITLE,
} from "../texts";
import { Modal } from "./Modal";
import { failureText } from "../api/failure";

/** Asks for the password again when the backend refused the session; cannot be dismissed. */
export function ReauthDialog() {
  const [password, setPassword] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  // Set before the first await, so a second Enter cannot start a second sign-in.
  const running = useRef(false);

  async function submit(event: FormEvent) {
    event.preventDefault();
    const session = useSessionStore.getState().session;
    if (!session || password === "" || running.current) return;
    const username = reauthUserName(
      readLocal(LOGIN_USERNAME_KEY),
      useConfigStore.getState().config,
    );
    if (username === "") {
      setError(REAUTH_NO_USERNAME);
      return;
    }
    setError("");
    setBusy(true);
    running.current = true;
    try {
      const renewed = await signIn(session.host, username, password);
      setPassword("");
      useSessionStore.getState().reauthenticated(renewed);
      showToast(REAUTH_RESTORED);
    } catch (failure) {
      setError(failureText(failure, REAUTH_FAILED, { hostText: false }));
    } finally {
      running.current = false;
      setBusy(false);
    }
  }

  return (
    <Modal
      title={REAUTH_TITLE}
      role="alertdialog"
      level="reauth"
      name="reauth"
      className="reauth"
      testId="reauth-dialog"
    >
      <form onSubmit={submit} className="modal-body" noValidate>
        <p>{REAUTH_TEXT}</p>
        <p className="reassurance">{REAUTH_REASSURANCE}</p>
        <label className="field">
          <span>{PASSWORD_LABEL}</span>
          <input
            name="reauth-password"
            type="password"
            value={password}
            autoFocus
            placeholder={REAUTH_PASSWORD_PLACEHOLDER}
            autoComplete="current-password"
            onChange={(event) => setPassword(event.target.value)}
          />
        </label>
        {error && (
          <p className="error-box" role="alert">
            {error}
          </p>
        )}
        <div className="modal-actions">
          <button type="button" className="secondary" onClick={() => void signOut()}>
            {REAUTH_SIGN_OUT}
          </button>
          <button type="submit" className="primary" disabled={busy || password === ""}>
            {busy ? CHECKING : REAUTH_SUBMIT}
          </button>
        </div>
      </form>
    </Modal>
  );
}
