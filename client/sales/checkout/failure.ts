import { bodyMessage } from "../../core/api/apiError";
import { refusedWhenFalse } from "../../core/api/envelope";
import { readRecord } from "../../core/records/read";

/** The text of a failure (host failures arrive as plain text), else the fallback. */
export function failureText(failure: unknown, fallback: string): string {
  if (failure instanceof Error && failure.message.trim() !== "") return failure.message;
  if (typeof failure === "string" && failure.trim() !== "") return failure;
  return fallback;
}

/** A refusal's text: `error` first, then `message` (sales and holds). */
export function refusalText(answer: Record<string, unknown>, fallback: string): string {
  for (const value of [answer.error, answer.message]) {
    if (typeof value === "string" && value.trim() !== "") return value;
  }
  return fallback;
}

/**
 * A check's answer as a record; one that says `success` false throws its
 * `message`, else `error` (empty, so the caller's fallback shows, when neither).
 */
export function unlessRefused(answer: unknown): Record<string, unknown> {
  const record = readRecord(answer);
  if (refusedWhenFalse(record)) throw new Error(bodyMessage(record) ?? "");
  return record;
}
