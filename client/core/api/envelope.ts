// Reading the backend's answer envelopes.

export type Answer = Record<string, unknown>;

export function isRecord(value: unknown): value is Answer {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

export function asRecord(value: unknown): Answer {
  return isRecord(value) ? value : {};
}

/** A member that must be a list: anything else is an empty list. */
export function listOrEmpty<T = unknown>(value: unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
}

/** Strict reading: a missing `success` is a refusal too. */
export function refusedUnlessTrue(answer: unknown): boolean {
  return asRecord(answer).success !== true;
}

/** Lenient reading: only an explicit `success` = false is a refusal. */
export function refusedWhenFalse(answer: unknown): boolean {
  return asRecord(answer).success === false;
}

/** Lenient reading that also honours `status` = "error". */
export function refusedWhenFalseOrError(answer: unknown): boolean {
  const record = asRecord(answer);
  return record.success === false || record.status === "error";
}

export function numberOr(value: unknown, fallback: number): number {
  if (typeof value === "number") return Number.isFinite(value) ? value : fallback;
  if (typeof value === "string" && value.trim() !== "") {
    const parsed = Number(value);
    return Number.isFinite(parsed) ? parsed : fallback;
  }
  return fallback;
}
