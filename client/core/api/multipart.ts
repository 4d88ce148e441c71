import { apiErrorFor, isSuccessStatus } from "./apiError";
import { TOKEN_EXPIRED_MARKER, bearerHeaders } from "./callApi";
import { invokeExchange, parseBody, type ApiResponse } from "./sendRequest";
import type { Session } from "./session";
import { getAccessToken, refreshAccessToken } from "./tokens";

export interface MultipartFile {
  field: string;
  name: string;
  mime: string;
  /** Standard base64 with padding, no data-URL prefix. */
  dataBase64: string;
}

/** Text form fields in sending order. */
export type MultipartFields = Record<string, string>;

function carriesExpiredMarker(body: unknown): boolean {
  if (!body || typeof body !== "object") return false;
  const record = body as Record<string, unknown>;
  return record.message === TOKEN_EXPIRED_MARKER || record.error === TOKEN_EXPIRED_MARKER;
}

/**
 * Uploads through the host's multipart command (host mode only). Fails with an
 * ApiError for answers outside 200–299; a "token_expired" 401 is resent once
 * with the same idempotency key.
 */
export async function submitMultipart(
  session: Session,
  path: string,
  fields: MultipartFields,
  files: MultipartFile[],
  idempotencyKey: string,
): Promise<unknown> {
  const send = async (token: string): Promise<ApiResponse> => {
    const headers = bearerHeaders(token, { "Idempotency-Key": idempotencyKey });
    const request = { url: `${session.host}${path}`, headers, fields, files };
    return invokeExchange("api_multipart_request", request);
  };

  let reply = await send(await getAccessToken(session));
  if (reply.status === 401 && carriesExpiredMarker(parseBody(reply.body))) {
    reply = await send(await refreshAccessToken(session));
  }
  const parsed = parseBody(reply.body);
  if (!isSuccessStatus(reply.status)) throw apiErrorFor(reply.status, parsed);
  return parsed;
}
