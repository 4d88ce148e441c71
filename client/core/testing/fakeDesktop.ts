// Test double of the native host for the frame's modules: a credential store,
// a recording SQL facility and any other command answered by a handler. Tests only.

export interface Invocation {
  command: string;
  args: Record<string, unknown>;
}

export type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeDesktop {
  calls: Invocation[];
  secrets: Map<string, string>;
  /** Answers a command; a thrown string stands for a failed command. */
  handle(command: string, handler: Handler): void;
  commands(command: string): Array<Record<string, unknown>>;
  remove(): void;
}

export function installFakeDesktop(): FakeDesktop {
  const handlers = new Map<string, Handler>();
  const fake: FakeDesktop = {
    calls: [],
    secrets: new Map(),
    handle: (command, handler) => void handlers.set(command, handler),
    commands: (command) =>
      fake.calls.filter((call) => call.command === command).map((call) => call.args),
    remove: () => {
      delete window.ruvelHost;
    },
  };
  handlers.set("secure_get", ({ account }) => fake.secrets.get(String(account)) ?? null);
  handlers.set("secure_set", ({ account, value }) => {
    fake.secrets.set(String(account), String(value));
    return null;
  });
  handlers.set("secure_delete", ({ account }) => {
    fake.secrets.delete(String(account));
    return null;
  });
  window.ruvelHost = {
    async invoke(command, args = {}) {
      fake.calls.push({ command, args });
      const handler = handlers.get(command);
      if (!handler) throw new Error(`no fake for ${command}`);
      try {
        return await handler(args);
      } catch (failure) {
        // The host rejects with an Error carrying its text, as WebKit does.
        throw new Error(String(failure instanceof Error ? failure.message : failure), {
          cause: failure,
        });
      }
    },
  };
  return fake;
}

/** A JSON answer of the backend, as "api_request" returns it. */
export function jsonReply(json: unknown, status = 200) {
  return { status, body: JSON.stringify(json) };
}
