import { ApiError } from "./apiError";
import { sendRequest } from "./sendRequest";
import { isCurrentSession, REFRESH_PATH, SESSION_EXPIRED_EVENT, type Session } from "./session";
import { REFRESH_TOKEN_INVALID, SESSION_EXPIRED_MESSAGE } from "./texts";

/** An access token this close to its `exp` (seconds) is treated as expired. */
export const EXPIRY_MARGIN_SECONDS = 60;

/** The failure of a call whose long-lived token the backend refused. */
export class SessionExpiredError extends ApiError {
  constructor() {
    super(401, SESSION_EXPIRED_MESSAGE);
    this.name = "SessionExpiredError";
  }
}

function decodeBase64Url(segment: string): string {
  let base64 = segment.replace(/-/g, "+").replace(/_/g, "/");
  while (base64.length % 4 !== 0) base64 += "=";
  const binary = atob(base64);
  const bytes = Uint8Array.from(binary, (char) => char.charCodeAt(0));
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

export function isTokenExpiring(token: string | null | undefined): boolean {
  if (!token) return true;
  const segment = token.split(".")[1];
  if (segment === undefined) return true;
  try {
    const payload = JSON.parse(decodeBase64Url(segment)) as { exp?: unknown } | null;
    const exp = Number(payload?.exp ?? Number.NaN);
    if (!Number.isFinite(exp)) return true;
    return exp <= Math.floor(Date.now() / 1000) + EXPIRY_MARGIN_SECONDS;
  } catch {
    return true;
  }
}

// One refresh at a time, for the session it was started for: callers of a newer
// session never receive a token (or a failure) of a replaced one.
let refreshSlot: { session: Session; flight: Promise<string> } | null = null;

/** Sign-in and sign-out call this so a refresh of the old session is not shared. */
export function clearRefreshSlot(): void {
  refreshSlot = null;
}

function raiseSessionExpired(): void {
  if (typeof window === "undefined" || typeof window.dispatchEvent !== "function") return;
  window.dispatchEvent(new Event(SESSION_EXPIRED_EVENT));
}

async function performRefresh(session: Session, isCurrent: () => boolean): Promise<string> {
  try {
    const bearer = `Bearer ${session.token}`;
    const answer = (await sendRequest(`${session.host}${REFRESH_PATH}`, "POST", {
      Accept: "application/json",
      Authorization: bearer,
      "X-Authorization": bearer,
    })) as { data?: { access_token?: unknown } } | null;
    const raw = answer?.data?.access_token;
    const accessToken = raw === undefined || raw === null ? "" : String(raw);
    if (accessToken === "") throw new ApiError(401, REFRESH_TOKEN_INVALID);
    session.accessToken = accessToken;
    return accessToken;
  } catch (failure) {
    if (failure instanceof ApiError && failure.status === 401) {
      // A refresh left over from a session that has since been replaced must
      // not ask the new cashier to sign in again.
      if (isCurrent() && isCurrentSession(session)) raiseSessionExpired();
      throw new SessionExpiredError();
    }
    throw failure;
  }
}

export function refreshAccessToken(session: Session): Promise<string> {
  if (refreshSlot && refreshSlot.session === session) return refreshSlot.flight;
  const flight: Promise<string> = performRefresh(
    session,
    () => refreshSlot?.flight === flight,
  ).finally(() => {
    if (refreshSlot?.flight === flight) refreshSlot = null;
  });
  refreshSlot = { session, flight };
  return flight;
}

export async function getAccessToken(session: Session): Promise<string> {
  if (isTokenExpiring(session.accessToken)) return refreshAccessToken(session);
  return session.accessToken as string;
}
