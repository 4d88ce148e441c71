// Test double of the native host: records every command call and answers from
// a queue of replies (or a handler). Tests only.
import { SESSION_EXPIRED_EVENT } from "../api/session";

export interface RecordedCall {
  command: string;
  args: Record<string, unknown>;
}

/** A reply: an HTTP answer, or a rejection text standing for a failed command. */
export type FakeReply =
  | { status: number; body: string }
  | { fail: string }
  | { value: unknown }
  | { json: unknown; status?: number };

export interface FakeHost {
  calls: RecordedCall[];
  expiredEvents: number;
  /** Queue replies, answered in order; when empty, `fallback` answers. */
  reply(...replies: FakeReply[]): FakeHost;
  fallback: (call: RecordedCall) => FakeReply;
  /** The `request` argument of each call of a command. */
  requests(command?: string): Array<Record<string, unknown>>;
  /** Pause answers until released (for concurrency tests). */
  hold(): () => void;
}

const globalWithWindow = globalThis as unknown as { window?: unknown };

function resolveReply(reply: FakeReply): Promise<unknown> {
  if ("fail" in reply) return Promise.reject(new Error(reply.fail));
  if ("value" in reply) return Promise.resolve(reply.value);
  if ("json" in reply) {
    return Promise.resolve({ status: reply.status ?? 200, body: JSON.stringify(reply.json) });
  }
  return Promise.resolve(reply);
}

export function installFakeHost(): FakeHost {
  const target = new EventTarget() as EventTarget & { ruvelHost?: unknown };
  const queue: FakeReply[] = [];
  let gate: Promise<void> | null = null;
  const fake: FakeHost = {
    calls: [],
    expiredEvents: 0,
    reply(...replies) {
      queue.push(...replies);
      return fake;
    },
    fallback: () => ({ status: 200, body: '{"success":true}' }),
    requests(command = "api_request") {
      return fake.calls
        .filter((call) => call.command === command)
        .map((call) => call.args.request as Record<string, unknown>);
    },
    hold() {
      let release = () => {};
      gate = new Promise((resolve) => (release = resolve));
      return () => {
        gate = null;
        release();
      };
    },
  };
  target.addEventListener(SESSION_EXPIRED_EVENT, () => (fake.expiredEvents += 1));
  target.ruvelHost = {
    async invoke(command: string, args: Record<string, unknown> = {}) {
      const call = { command, args: structuredClone(args) };
      fake.calls.push(call);
      const reply = queue.length > 0 ? (queue.shift() as FakeReply) : fake.fallback(call);
      if (gate) await gate;
      return resolveReply(reply);
    },
  };
  globalWithWindow.window = target;
  return fake;
}

export function removeFakeHost(): void {
  delete globalWithWindow.window;
}

/** An access token whose payload is `payload` (three dot-separated segments). */
export function tokenWithPayload(payload: unknown): string {
  const json = typeof payload === "string" ? payload : JSON.stringify(payload);
  const encoded = Buffer.from(json, "utf8").toString("base64url");
  return `eyJhbGciOiJIUzI1NiJ9.${encoded}.c2lnbmF0dXJl`;
}

export function tokenExpiringAt(exp: number): string {
  return tokenWithPayload({ sub: "kasir", exp });
}

/** A token good for an hour from the real clock. */
export function freshToken(): string {
  return tokenExpiringAt(Math.floor(Date.now() / 1000) + 3600);
}
