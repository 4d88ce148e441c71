import { useEffect, useRef, useState, type FormEvent } from "react";
import { LOGIN_HOST_KEY, LOGIN_USERNAME_KEY } from "../auth/keys";
import { migrateRememberedHost } from "../auth/loginMigration";
import {
  clearSession,
  loadRememberedPassword,
  saveRememberedPassword,
  signIn,
} from "../auth/sessionStorage";
import { demoStart } from "../shell/demoStart";
import { useSessionStore } from "../state/session";
import { readLocal, writeLocal } from "../storage";
import {
  APP_NAME,
  EXAMPLE_SHOP_ADDRESS,
  HOST_HINT_PREFIX,
  HOST_LABEL,
  LOGIN_FAILED,
  LOGO_ALT,
  PASSWORD_LABEL,
  PASSWORD_PLACEHOLDER,
  REMEMBER_PASSWORD,
  SIGN_IN_BUSY,
  SIGN_IN_SUBMIT,
  SIGN_IN_SUBTITLE,
  START_LOADING,
  USERNAME_LABEL,
  USERNAME_PLACEHOLDER,
} from "../texts";
import { failureText } from "../api/failure";

function SignInFrame({ children }: { children: React.ReactNode }) {
  return (
    <main className="signin-screen">
      <div className="signin-card">
        <div className="signin-brand">
          <img src="/icon.svg" alt={LOGO_ALT} width={56} height={56} />
          <h1>{APP_NAME}</h1>
        </div>
        {children}
      </div>
    </main>
  );
}

export function StartScreen() {
  return (
    <SignInFrame>
      <p className="signin-subtitle" role="status">
        {START_LOADING}
      </p>
    </SignInFrame>
  );
}

function initialFields() {
  migrateRememberedHost();
  return {
    host: readLocal(LOGIN_HOST_KEY) ?? demoStart().shop,
    username: readLocal(LOGIN_USERNAME_KEY) ?? "",
  };
}

export function SignInScreen() {
  const [initial] = useState(initialFields);
  const [host, setHost] = useState(initial.host);
  const [username, setUsername] = useState(initial.username);
  const [password, setPassword] = useState("");
  const [remember, setRemember] = useState(false);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  // Set before the first await, so a second Enter cannot start a second sign-in.
  const running = useRef(false);
  const signedIn = useSessionStore((state) => state.signedIn);

  useEffect(() => {
    let live = true;
    loadRememberedPassword()
      .then((stored) => {
        if (live && stored) {
          setPassword(stored);
          setRemember(true);
        }
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);

  const blank = host.trim() === "" || username.trim() === "" || password === "";

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (running.current || blank) return;
    running.current = true;
    setError("");
    setBusy(true);
    let stored = false;
    try {
      const session = await signIn(host, username, password);
      stored = true;
      writeLocal(LOGIN_HOST_KEY, host.trim());
      writeLocal(LOGIN_USERNAME_KEY, username.trim());
      await saveRememberedPassword(remember ? password : null);
      signedIn(session);
    } catch (failure) {
      // A sign-in reported as failed must not sign in silently at the next start.
      if (stored) await clearSession().catch(() => undefined);
      setError(failureText(failure, LOGIN_FAILED, { hostText: false }));
      setBusy(false);
    } finally {
      running.current = false;
    }
  }

  function toggleRemember(checked: boolean) {
    setRemember(checked);
    if (!checked) saveRememberedPassword(null).catch(() => undefined);
  }

  const focusPassword = initial.username.trim() !== "";
  return (
    <SignInFrame>
      <p className="signin-subtitle">{SIGN_IN_SUBTITLE}</p>
      <form className="signin-form" onSubmit={submit} noValidate>
        <label className="field">
          <span>{HOST_LABEL}</span>
          <input
            name="host"
            type="text"
            value={host}
            placeholder={EXAMPLE_SHOP_ADDRESS}
            spellCheck={false}
            autoCapitalize="off"
            autoCorrect="off"
            onChange={(event) => setHost(event.target.value)}
          />
          <small className="field-hint">
            {HOST_HINT_PREFIX}
            {EXAMPLE_SHOP_ADDRESS}
          </small>
        </label>
        <label className="field">
          <span>{USERNAME_LABEL}</span>
          <input
            name="username"
            type="text"
            value={username}
            placeholder={USERNAME_PLACEHOLDER}
            autoComplete="username"
            spellCheck={false}
            autoFocus={!focusPassword}
            onChange={(event) => setUsername(event.target.value)}
          />
        </label>
        <label className="field">
          <span>{PASSWORD_LABEL}</span>
          <input
            name="password"
            type="password"
            value={password}
            placeholder={PASSWORD_PLACEHOLDER}
            autoComplete="current-password"
            autoFocus={focusPassword}
            onChange={(event) => setPassword(event.target.value)}
          />
        </label>
        <label className="check">
          <input
            name="remember"
            type="checkbox"
            checked={remember}
            onChange={(event) => toggleRemember(event.target.checked)}
          />
          <span>{REMEMBER_PASSWORD}</span>
        </label>
        {error && (
          <p className="error-box" role="alert">
            {error}
          </p>
        )}
        <button type="submit" className="primary wide" disabled={busy || blank}>
          {busy ? SIGN_IN_BUSY : SIGN_IN_SUBMIT}
        </button>
      </form>
    </SignInFrame>
  );
}
