import { ApiError } from "./apiError";

// How an exchange that never got the backend's answer reaches the client. The
// host's "api_request" and "api_multipart_request" answer every HTTP status as
// a success; only a failure to get an answer (no connection, name resolution,
// TLS, time-out, a connection broken while the body was read) comes back as
// plain text, and the bridge rejects with that text. In a plain browser, fetch
// rejects with a TypeError instead.

/** Lead-in of an "api_request" failure before the answer's head. */
export const API_CONNECTION_FAILED = "Koneksi API gagal:";
/** Lead-in of an "api_multipart_request" failure before the answer's head. */
export const UPLOAD_CONNECTION_FAILED = "Upload pembayaran gagal:";

/** Host refusals made before anything is sent: no answer will ever come for them. */
export const REFUSED_BEFORE_SENDING: readonly string[] = [
  "URL API harus menggunakan HTTPS.",
  "invalid HTTP method",
];

/** An `ApiError` behind a failure, also when a caller rewrapped it (the multipart sale path). */
export function apiErrorOf(failure: unknown): ApiError | null {
  if (failure instanceof ApiError) return failure;
  if (failure instanceof Error && failure.cause instanceof ApiError) return failure.cause;
  return null;
}

/**
 * True when the exchange ended without an answer from the backend, so the
 * request may or may not have been acted on.
 */
export function isUnanswered(failure: unknown): boolean {
  if (apiErrorOf(failure)) return false;
  if (typeof failure === "string") return !REFUSED_BEFORE_SENDING.includes(failure);
  return failure instanceof TypeError;
}

type UnansweredListener = (failure: unknown) => void;
const unansweredListeners = new Set<UnansweredListener>();

/** Hears every exchange that ended without the backend's answer; returns a stop function. */
export function onUnanswered(listener: UnansweredListener): () => void {
  unansweredListeners.add(listener);
  return () => {
    unansweredListeners.delete(listener);
  };
}

/** Tells the listeners when `failure` had no answer behind it; the caller rethrows it. */
export function noteFailure(failure: unknown): void {
  if (!isUnanswered(failure)) return;
  for (const listener of unansweredListeners) listener(failure);
}
