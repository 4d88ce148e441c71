import { onSessionReset } from "../frame/sessionReset";

/** One request's claim to be the latest; an older claim's answer is dropped. */
export interface Ticket {
  isCurrent(): boolean;
}

export interface LatestWins {
  /** Starts a new request; every older ticket stops being current. */
  next(): Ticket;
  /** A claim that stays current until the next request or cancel, outdating nothing. */
  now(): Ticket;
  /** No request is current any more (an emptied field, a session change). */
  cancel(): void;
  /** Stops following session changes (for helpers made per component). */
  dispose(): void;
}

const live = new Set<LatestWins>();
let resetsInstalled = false;

function cancelOnSessionChange(helper: LatestWins): void {
  live.add(helper);
  if (resetsInstalled) return;
  resetsInstalled = true;
  onSessionReset(() => {
    for (const each of live) each.cancel();
  });
}

/** A request counter: results of a request that is no longer the latest are ignored. */
export function latestWins(): LatestWins {
  let counter = 0;
  const helper: LatestWins = {
    next() {
      const mine = ++counter;
      return { isCurrent: () => mine === counter };
    },
    now() {
      const mine = counter;
      return { isCurrent: () => mine === counter };
    },
    cancel() {
      counter += 1;
    },
    dispose() {
      counter += 1;
      live.delete(helper);
    },
  };
  cancelOnSessionChange(helper);
  return helper;
}

export interface DebouncedSearch {
  /** The field's text changed: search after the delay, or stop at once when blank. */
  input(text: string): void;
  cancel(): void;
  dispose(): void;
}

export interface DebouncedSearchOptions<R> {
  delayMs: number;
  search(text: string): Promise<R>;
  /** Only the latest request's answer arrives here. */
  onResult(result: R, text: string): void;
  onError?(failure: unknown, text: string): void;
  /** The field became blank: results go away and nothing is sent. */
  onClear?(): void;
  /**
   * A shorter wait after which this text's request may already be sent. Its
   * answer is still held until the full delay has passed without a change.
   */
  earlyDelayMs?(text: string): number | null;
  timers?: Pick<typeof globalThis, "setTimeout" | "clearTimeout">;
}

type Outcome<R> = { ok: true; result: R } | { ok: false; failure: unknown };

interface Sent<R> {
  text: string;
  ticket: Ticket;
  outcome: Promise<Outcome<R>>;
}

/** A debounced search where a late answer of an older text never replaces a newer one. */
export function debouncedSearch<R>(options: DebouncedSearchOptions<R>): DebouncedSearch {
  const timers = options.timers ?? globalThis;
  const latest = latestWins();
  let timer: ReturnType<typeof setTimeout> | null = null;
  let earlyTimer: ReturnType<typeof setTimeout> | null = null;
  let early: Sent<R> | null = null;

  function stopTimers() {
    if (timer !== null) timers.clearTimeout(timer);
    if (earlyTimer !== null) timers.clearTimeout(earlyTimer);
    timer = null;
    earlyTimer = null;
    early = null;
  }

  function send(text: string): Sent<R> {
    const ticket = latest.next();
    // Settled at once, so a failure that comes before anyone waits is not unhandled.
    const outcome = options.search(text).then(
      (result): Outcome<R> => ({ ok: true, result }),
      (failure: unknown): Outcome<R> => ({ ok: false, failure }),
    );
    return { text, ticket, outcome };
  }

  function deliver(text: string) {
    const sent = early?.text === text && early.ticket.isCurrent() ? early : send(text);
    early = null;
    void sent.outcome.then((outcome) => {
      if (!sent.ticket.isCurrent()) return;
      if (outcome.ok) options.onResult(outcome.result, text);
      else options.onError?.(outcome.failure, text);
    });
  }

  return {
    input(text) {
      stopTimers();
      if (text.trim() === "") {
        // An emptied field outdates the request in flight too.
        latest.cancel();
        options.onClear?.();
        return;
      }
      const earlyMs = options.earlyDelayMs?.(text) ?? null;
      if (earlyMs !== null && earlyMs < options.delayMs) {
        earlyTimer = timers.setTimeout(() => {
          earlyTimer = null;
          early = send(text);
        }, earlyMs);
      }
      timer = timers.setTimeout(() => {
        timer = null;
        deliver(text);
      }, options.delayMs);
    },
    cancel() {
      stopTimers();
      latest.cancel();
    },
    dispose() {
      stopTimers();
      latest.dispose();
    },
  };
}
