export type ConnectionStatus = "checking" | "online" | "offline";

export const HEALTH_POLL_MS = 30_000;
/** While `checkOften` holds (selling offline), the server is asked this often. */
export const OFFLINE_POLL_MS = 5_000;

export interface ConnectionDeps {
  checkHealth(): Promise<boolean>;
  isOnline(): boolean;
  onStatus(status: ConnectionStatus): void;
  /** While true the poll sends nothing (a refused session would only raise its expiry again). */
  isPaused?(): boolean;
  /** True while the next answer matters sooner than the poll (sales wait to be delivered). */
  checkOften?(): boolean;
  events?: Pick<EventTarget, "addEventListener" | "removeEventListener">;
  timers?: Pick<typeof globalThis, "setInterval" | "clearInterval">;
}

/** Watches the backend while a session lives; the returned function stops it. */
export function watchConnection(deps: ConnectionDeps): () => void {
  const events = deps.events ?? window;
  const timers = deps.timers ?? globalThis;
  let stopped = false;
  let round = 0;
  let asking = 0;

  async function check() {
    if (deps.isPaused?.()) return;
    const mine = ++round;
    if (!deps.isOnline()) {
      deps.onStatus("offline");
      return;
    }
    asking += 1;
    const healthy = await deps
      .checkHealth()
      .catch(() => false)
      .finally(() => (asking -= 1));
    // A later check (or a stop) owns the status now.
    if (!stopped && mine === round) deps.onStatus(healthy ? "online" : "offline");
  }

  const goneOnline = () => {
    if (deps.isPaused?.()) return;
    deps.onStatus("checking");
    void check();
  };
  const goneOffline = () => {
    round++;
    deps.onStatus("offline");
  };

  deps.onStatus("checking");
  void check();
  const poll = timers.setInterval(() => void check(), HEALTH_POLL_MS);
  const often = deps.checkOften;
  const quickPoll = often
    ? timers.setInterval(() => {
        // A server that swallows requests must not pile them up.
        if (often() && asking === 0) void check();
      }, OFFLINE_POLL_MS)
    : undefined;
  events.addEventListener("online", goneOnline);
  events.addEventListener("offline", goneOffline);
  return () => {
    stopped = true;
    timers.clearInterval(poll);
    if (quickPoll !== undefined) timers.clearInterval(quickPoll);
    events.removeEventListener("online", goneOnline);
    events.removeEventListener("offline", goneOffline);
  };
}
