import type { CallOptions } from "./callApi";
import {
  FORM_CONTENT_TYPE,
  JSON_CONTENT_TYPE,
  LIVE_HEADERS,
  formEncode,
  withQuery,
  type Fields,
} from "./encodings";

// Building blocks shared by the operation modules.

/** A form body with its content type and, for writes, the idempotency key. */
export function formRequest(
  method: string,
  fields: Fields,
  idempotencyKey?: string,
  contentType: string = FORM_CONTENT_TYPE,
): CallOptions {
  const headers: Record<string, string> = { "Content-Type": contentType };
  if (idempotencyKey !== undefined) headers["Idempotency-Key"] = idempotencyKey;
  return { method, headers, body: formEncode(fields) };
}

export function jsonRequest(method: string, value: unknown): CallOptions {
  return { method, headers: { "Content-Type": JSON_CONTENT_TYPE }, body: JSON.stringify(value) };
}

/** A read that must never come from a cache: "_" = now in ms, no-cache headers. */
export function liveRead(path: string, fields: Fields = []): [string, CallOptions] {
  const query = formEncode([...fields, ["_", Date.now()]]);
  return [withQuery(path, query), { headers: { ...LIVE_HEADERS } }];
}
