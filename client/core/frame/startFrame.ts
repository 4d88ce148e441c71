import { SESSION_EXPIRED_EVENT } from "../api";
import { isDesktopHost } from "../bridge";
import { restoreSession } from "../auth/sessionStorage";
import { appVersion } from "../shell/app";
import { useChromeStore } from "../state/chrome";
import { useSessionStore } from "../state/session";
import { followSystemScheme } from "../theme/theme";
import { startCartPersistence } from "./cartPersistence";
import { startSessionWork } from "./sessionWork";
import { automaticUpdateCheck } from "./updateFlow";
import {
  closePanel,
  followPanels,
  leaveFullscreenAtStart,
  toggleFullscreen,
  togglePanel,
} from "./windowChrome";

/** Is a dialog open over the screen? Window-wide keys wait while one is. */
export function dialogOpen(): boolean {
  return document.querySelector('[role="dialog"], [role="alertdialog"]') !== null;
}

function onKey(event: KeyboardEvent) {
  if (event.key === "F11" && event.altKey) {
    event.preventDefault();
    if (!dialogOpen()) void toggleFullscreen();
  } else if (event.key === "F12" && !event.altKey && !event.ctrlKey) {
    event.preventDefault();
    if (!dialogOpen() && useSessionStore.getState().phase === "signedIn") {
      void togglePanel("settings");
    }
  } else if (event.key === "Escape" && !dialogOpen() && useChromeStore.getState().panel) {
    closePanel();
  }
}

/** Everything the application frame runs once per process. */
export function startFrame(): () => void {
  const stops = [
    startCartPersistence(),
    startSessionWork(),
    followPanels(),
    followSystemScheme((systemDark) => useChromeStore.setState({ systemDark })),
  ];
  const expired = () => useSessionStore.getState().sessionExpired();
  window.addEventListener(SESSION_EXPIRED_EVENT, expired);
  window.addEventListener("keydown", onKey);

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
    window.removeEventListener("keydown", onKey);
  };
}
