// The signed-in cashier's connection to the shop's backend. One shared record:
// a refresh writes `accessToken` into it in place; anything else replaces it.
export interface Session {
  /** Base URL of the backend, never with a trailing "/". */
  host: string;
  /** Long-lived sign-in token; only used to obtain access tokens. */
  token: string;
  /** Short-lived bearer of every "/go-api/" call; memory only. */
  accessToken?: string;
}

export const AUTHENTICATED_PATH_PREFIX = "/go-api/";
export const REFRESH_PATH = "/go-api/auth/refresh";
export const SESSION_EXPIRED_EVENT = "ruvel-session-expired";

// The frame tells the API layer which session is current, so that answers of a
// replaced session never act as the current one's.
let currentReader: (() => Session | null) | null = null;

export function setCurrentSessionReader(read: (() => Session | null) | null): void {
  currentReader = read;
}

/** Is this the session the screen works with now? True when no frame has said. */
export function isCurrentSession(session: Session): boolean {
  return currentReader === null || currentReader() === session;
}
