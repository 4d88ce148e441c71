import { checkHealth } from "../api";
import { onUnanswered } from "../api/transport";
import { useChromeStore } from "../state/chrome";
import { useSessionStore } from "../state/session";
import { watchConnection } from "../status/connection";
import { checkOften, requestUnanswered } from "../status/offline";
import { loadConfiguration } from "./configLoad";
import { automaticUpdateCheck } from "./updateFlow";

/** Starts the work every session change brings; returns a stop function. */
export function startSessionWork(): () => void {
  let stopWatch: (() => void) | null = null;
  let seen = useSessionStore.getState().change;

  const stopSubscription = useSessionStore.subscribe((state) => {
    if (state.change === seen) return;
    seen = state.change;
    stopWatch?.();
    stopWatch = null;
    const session = state.session;
    if (!session) return;
    void loadConfiguration(session, state.change, state.changeKind === "reauth");
    stopWatch = watchConnection({
      checkHealth: () => checkHealth(session),
      isOnline: () => navigator.onLine !== false,
      onStatus: (status) => useChromeStore.setState({ status }),
      isPaused: () => useSessionStore.getState().expired,
      checkOften,
    });
    void automaticUpdateCheck();
  });
  // A request that got no answer says as much as a failed health check.
  const stopUnanswered = onUnanswered(() => {
    if (useSessionStore.getState().session) requestUnanswered();
  });
  return () => {
    stopSubscription();
    stopUnanswered();
    stopWatch?.();
  };
}
