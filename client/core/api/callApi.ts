import { ApiError } from "./apiError";
import { sendRequest, type HeaderMap } from "./sendRequest";
import { AUTHENTICATED_PATH_PREFIX, REFRESH_PATH, type Session } from "./session";
import { isTokenExpiring, refreshAccessToken } from "./tokens";

export const TOKEN_EXPIRED_MARKER = "token_expired";

export interface CallOptions {
  method?: string;
  headers?: HeaderMap;
  body?: string | null;
}

/** Accept and both bearer headers first; the caller's headers replace a default of the same name. */
export function bearerHeaders(token: string, extra: HeaderMap = {}): HeaderMap {
  const bearer = `Bearer ${token}`;
  const entries: Array<[string, string]> = [
    ["Accept", "application/json"],
    ["Authorization", bearer],
    ["X-Authorization", bearer],
  ];
  for (const [name, value] of Object.entries(extra)) {
    const index = entries.findIndex(([key]) => key.toLowerCase() === name.toLowerCase());
    if (index >= 0) entries[index] = [name, value];
    else entries.push([name, value]);
  }
  return Object.fromEntries(entries);
}

function isAuthenticatedPath(path: string): boolean {
  return path.startsWith(AUTHENTICATED_PATH_PREFIX);
}

export async function callApi(
  session: Session,
  path: string,
  options: CallOptions = {},
): Promise<unknown> {
  const url = `${session.host}${path}`;
  const send = (token: string) =>
    sendRequest(url, options.method ?? "GET", bearerHeaders(token, options.headers), options.body);

  // A fresh token is used without an await, so the request leaves in the
  // caller's own task instead of queueing behind whatever renders next.
  let token = session.token;
  if (isAuthenticatedPath(path)) {
    token = isTokenExpiring(session.accessToken)
      ? await refreshAccessToken(session)
      : (session.accessToken as string);
  }
  try {
    return await send(token);
  } catch (failure) {
    const resend =
      failure instanceof ApiError &&
      failure.status === 401 &&
      failure.message === TOKEN_EXPIRED_MARKER &&
      isAuthenticatedPath(path) &&
      path !== REFRESH_PATH;
    if (!resend) throw failure;
    return send(await refreshAccessToken(session));
  }
}
