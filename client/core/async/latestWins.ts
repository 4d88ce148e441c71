import { onSessionReset } from "../frame/sessionReset";

/** One request's claim to be the latest; an older claim's answer is dropped. */
export interface Ticket {
  isCurrent(): boolean;
}

export interface LatestWins {
  /** Starts a new request; every older ticket stops being current. */
  next(): Ticket;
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
  timers?: Pick<typeof globalThis, "setTimeout" | "clearTimeout">;
}

/** A debounced search where a late answer of an older text never replaces a newer one. */
export function debouncedSearch<R>(options: DebouncedSearchOptions<R>): DebouncedSearch {
  const timers = options.timers ?? globalThis;
  const latest = latestWins();
  let timer: ReturnType<typeof setTimeout> | null = null;

  function stopTimer() {
    if (timer !== null) timers.clearTimeout(timer);
    timer = null;
  }

  return {
    input(text) {
      stopTimer();
      if (text.trim() === "") {
        // An emptied field outdates the request in flight too.
        latest.cancel();
        options.onClear?.();
        return;
      }
      timer = timers.setTimeout(() => {
        timer = null;
        const ticket = latest.next();
        options.search(text).then(
          (result) => {
            if (ticket.isCurrent()) options.onResult(result, text);
          },
          (failure: unknown) => {
            if (ticket.isCurrent()) options.onError?.(failure, text);
          },
        );
      }, options.delayMs);
    },
    cancel() {
      stopTimer();
      latest.cancel();
    },
    dispose() {
      stopTimer();
      latest.dispose();
    },
  };
}
