import type { Session } from "../api";
import { useSessionStore } from "./session";

/**
 * The session the screen works with now. Long-lived closures (timers, searches,
 * polls) call this at the moment they act instead of keeping the session they
 * started with, which may have been replaced since.
 */
export function currentSession(): Session | null {
  return useSessionStore.getState().session;
}

/** Is `session` still the current one? Work started for a replaced session stops. */
export function stillCurrent(session: Session | null | undefined): boolean {
  return session !== null && session !== undefined && currentSession() === session;
}
