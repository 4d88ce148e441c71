import { makeIdempotencyKey } from "../core/api/idempotency";

/**
 * An idempotency key kept with the payload it was made for: a retry of the same
 * payload, after a lost answer or a re-authentication, sends the same key, so
 * the backend books it once. A changed payload gets a new key.
 */
export class KeptKey {
  private fingerprint = "";
  private key = "";

  constructor(private readonly prefix: string) {}

  keyFor(payload: unknown): string {
    const fingerprint = JSON.stringify(payload);
    if (this.key === "" || fingerprint !== this.fingerprint) {
      this.fingerprint = fingerprint;
      this.key = makeIdempotencyKey(this.prefix);
    }
    return this.key;
  }

  /** The write is done: the next one is a new write. */
  drop(): void {
    this.key = "";
    this.fingerprint = "";
  }
}
