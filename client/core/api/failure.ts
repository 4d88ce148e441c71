import { asRecord, refusedWhenFalse, type Answer } from "./envelope";

// How every screen words a failure: the backend's own text where it gave one,
// else the operation's fixed fallback.

function ownText(value: unknown): string | undefined {
  return typeof value === "string" && value.trim() !== "" ? value : undefined;
}

/**
 * An answer's own text: `message`, else `error` (`error` first for the sale
 * and hold answers). Only non-blank text counts: an `error: true` flag says nothing.
 */
export function answerText(answer: unknown, errorFirst = false): string | undefined {
  const record = asRecord(answer);
  const [first, second] = errorFirst
    ? [record.error, record.message]
    : [record.message, record.error];
  return ownText(first) ?? ownText(second);
}

/** The text a screen shows for a refusing answer. */
export function refusalText(answer: unknown, fallback: string, errorFirst = false): string {
  return answerText(answer, errorFirst) ?? fallback;
}

/** A refusing answer as an error carrying its text; null when `refused` says it is none. */
export function refusal(
  answer: unknown,
  fallback: string,
  refused: (answer: unknown) => boolean = refusedWhenFalse,
): Error | null {
  return refused(answer) ? new Error(refusalText(answer, fallback)) : null;
}

/**
 * A check's answer as a record; one that says `success` false throws its own
 * text (empty when it has none, so the caller's fallback shows).
 */
export function unlessRefused(answer: unknown): Answer {
  const failure = refusal(answer, "");
  if (failure) throw failure;
  return asRecord(answer);
}

export interface FailureTextOptions {
  /** Put before the failure's own text; the fallback stands alone. */
  prefix?: string;
  /**
   * A failed host command rejects with plain text, which is shown like an
   * error's message unless this is false: then only an error object speaks and
   * plain text gets the fallback (sign-in, configuration, register, expenses,
   * catalogue, customers and product search word those failures themselves).
   */
  hostText?: boolean;
}

/** A failure's own text (an error's message, or a host's plain text), else the fallback. */
export function failureText(
  failure: unknown,
  fallback: string,
  options: FailureTextOptions = {},
): string {
  const { prefix = "", hostText = true } = options;
  const text =
    failure instanceof Error ? ownText(failure.message) : hostText ? ownText(failure) : undefined;
  return text === undefined ? fallback : prefix + text;
}
