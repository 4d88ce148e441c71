import { SESSION_EXPIRED_EVENT, setCurrentSessionReader } from "../api";
import { isDesktopHost } from "../bridge";
import { restoreSession } from "../auth/sessionStorage";
import { appVersion } from "../shell/app";
import { useChromeStore } from "../state/chrome";
import { useSessionStore } from "../state/session";
import { followSystemScheme } from "../theme/theme";
import { startCartPersistence } from "./cartPersistence";
import { startSessionWork } from "./sessionWork";
import { automaticUpdateCheck } from "./updateFlow";
import { installFocusGuard } from "../ui/dialogs/focus";
import { startSessionResets } from "./sessionReset";
import { followPanels, leaveFullscreenAtStart } from "./windowChrome";

/** Everything the application frame runs once per process. */
export function startFrame(): () => void {
  setCurrentSessionReader(() => useSessionStore.getState().session);
  const stops = [
    // First, so every other subscriber sees the previous shop's work already dropped.
    startSessionResets(),
    startCartPersistence(),
    startSessionWork(),
    followPanels(),
    followSystemScheme((systemDark) => useChromeStore.setState({ systemDark })),
    installFocusGuard(),
  ];
  const expired = () => useSessionStore.getState().sessionExpired();
  window.addEventListener(SESSION_EXPIRED_EVENT, expired);

  leaveFullscreenAtStart();
  void automaticUpdateCheck();
  if (isDesktopHost()) {
    appVersion()
      .then((installedVersion) => useChromeStore.setState({ installedVersion }))
      .catch(() => undefined);
  }
  void restoreSession().then((session) => useSessionStore.getState().restored(session));

  return () => {
    for (const stop of stops) stop();
    window.removeEventListener(SESSION_EXPIRED_EVENT, expired);
    setCurrentSessionReader(null);
  };
}
