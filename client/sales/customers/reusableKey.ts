/**
 * An idempotency key that survives retries of one unchanged write: a retry
 * after a lost answer must not create the record twice. A different request
 * (any field changed) or a success makes the next attempt use a new key.
 */
export interface ReusableKey {
  /** The key for a request with this fingerprint. */
  keyFor(fingerprint: string): string;
  /** The write went through; the next one is a new request. */
  done(): void;
}

export function reusableKey(make: () => string): ReusableKey {
  let held: { fingerprint: string; key: string } | null = null;
  return {
    keyFor(fingerprint) {
      if (held?.fingerprint !== fingerprint) held = { fingerprint, key: make() };
      return held.key;
    },
    done() {
      held = null;
    },
  };
}
