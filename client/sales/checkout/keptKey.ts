import { makeIdempotencyKey } from "../../core/api/idempotency";
import { onSessionReset } from "../../core/frame/sessionReset";

/**
 * An idempotency key kept with the fingerprint of what it was made for. A retry
 * of the same payload after a failure reuses the key, so a write whose answer
 * was lost is stored once; a changed payload gets a new key.
 */
export class KeptKey {
  private fingerprint = "";
  private key = "";

  constructor(private readonly prefix: string) {}

  /** The key for this payload (serialized without its key). */
  keyFor(payload: unknown): string {
    const fingerprint = JSON.stringify(payload);
    if (this.key === "" || fingerprint !== this.fingerprint) {
      this.fingerprint = fingerprint;
      this.key = makeIdempotencyKey(this.prefix);
    }
    return this.key;
  }

  /** After a stored write: the next one is a new write. */
  drop(): void {
    this.fingerprint = "";
    this.key = "";
  }

  get pending(): string {
    return this.key;
  }

  /**
   * Re-authentication of the same cashier on the same shop is exactly when a
   * write whose answer was lost gets retried, so the key stays; any other
   * session change (another user or shop) drops it.
   */
  followSession(): () => void {
    return onSessionReset((reset) => {
      if (reset.kind !== "reauth") this.drop();
    });
  }
}
