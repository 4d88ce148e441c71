import { onSessionReset } from "../frame/sessionReset";
import { readRecord, readText } from "../records/read";
import { makeIdempotencyKey } from "./idempotency";

/** A key and the fingerprint of the payload it was made for. */
export interface KeptRecord {
  key: string;
  fingerprint: string;
}

/**
 * What a session change does to a kept key.
 * "keepOnReauth": the same cashier signing in again on the same shop is exactly
 * when a write whose answer was lost gets retried, so the key stays; any other
 * change (another cashier, another shop, a sign-out) drops it.
 * "keepAcrossSessions": no session change drops it; for a key that names its
 * own record, such as one customer's number.
 */
export type SessionRule = "keepOnReauth" | "keepAcrossSessions";

export interface KeptKeyOptions {
  session: SessionRule;
  /** Identifying parts between the prefix and the UUID. */
  parts?: ReadonlyArray<string | number>;
}

// 53 bits per pass; two passes with different seeds. The payload (proof images
// included) can be megabytes, so the record keeps only this digest of it.
function hash53(text: string, seed: number): string {
  let h1 = 0xdeadbeef ^ seed;
  let h2 = 0x41c6ce57 ^ seed;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ code, 2654435761);
    h2 = Math.imul(h2 ^ code, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return (4294967296 * (2097151 & h2) + (h1 >>> 0)).toString(16).padStart(14, "0");
}

export function fingerprintOf(payload: unknown): string {
  const text = JSON.stringify(payload);
  return `${text.length.toString(16)}-${hash53(text, 1)}${hash53(text, 2)}`;
}

/**
 * An idempotency key kept with the fingerprint of what it was made for. A retry
 * of the same payload after a failure or a re-authentication reuses the key, so
 * a write whose answer was lost is stored once; a changed payload gets a new key.
 */
export class KeptKey {
  private fingerprint = "";
  private key = "";
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly prefix: string,
    private readonly options: KeptKeyOptions,
  ) {}

  /** The key for this payload (serialized without its key). */
  keyFor(payload: unknown): string {
    const fingerprint = fingerprintOf(payload);
    if (this.key === "" || fingerprint !== this.fingerprint) {
      this.set(fingerprint, makeIdempotencyKey(this.prefix, ...(this.options.parts ?? [])));
    }
    return this.key;
  }

  /** After a stored write: the next one is a new write. */
  drop(): void {
    if (this.key !== "") this.set("", "");
  }

  get pending(): string {
    return this.key;
  }

  get record(): KeptRecord | null {
    return this.key === "" ? null : { key: this.key, fingerprint: this.fingerprint };
  }

  /**
   * Takes over a record kept on disk (a write sent before a restart whose
   * answer never came); anything that is not a record of this kind drops the key.
   */
  adopt(stored: unknown): void {
    const record = readRecord(stored);
    const key = readText(record.key);
    const fingerprint = readText(record.fingerprint);
    if (!key.startsWith(this.prefix) || fingerprint === "") this.drop();
    else if (key !== this.key || fingerprint !== this.fingerprint) this.set(fingerprint, key);
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Applies the session rule to every session change until stopped. */
  followSession(): () => void {
    if (this.options.session === "keepAcrossSessions") return () => {};
    return onSessionReset((reset) => {
      if (reset.kind !== "reauth") this.drop();
    });
  }

  private set(fingerprint: string, key: string): void {
    this.fingerprint = fingerprint;
    this.key = key;
    for (const listener of this.listeners) listener();
  }
}
