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
