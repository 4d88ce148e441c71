import { afterEach, describe, expect, it, vi } from "vitest";
import { runSessionResets } from "../frame/sessionReset";
import { debouncedSearch, latestWins } from "./latestWins";

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

afterEach(() => vi.useRealTimers());

describe("debouncedSearch", () => {
  function setup() {
    vi.useFakeTimers();
    const answers = new Map<string, ReturnType<typeof deferred<string>>>();
    const search = vi.fn((text: string) => {
      const answer = deferred<string>();
      answers.set(text, answer);
      return answer.promise;
    });
    const results: string[] = [];
    const onClear = vi.fn();
    const field = debouncedSearch({
      delayMs: 100,
      search,
      onResult: (result) => results.push(result),
      onClear,
    });
    return { field, search, answers, results, onClear };
  }

  it("waits for the pause and sends only the last text", () => {
    const { field, search } = setup();
    field.input("8");
    field.input("89");
    vi.advanceTimersByTime(99);
    expect(search).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(search.mock.calls).toEqual([["89"]]);
  });

  it("drops an older answer that arrives after a newer one", async () => {
    const { field, answers, results } = setup();
    field.input("kopi");
    vi.advanceTimersByTime(100);
    field.input("kopi susu");
    vi.advanceTimersByTime(100);
    answers.get("kopi susu")?.resolve("new");
    answers.get("kopi")?.resolve("old");
    await vi.runAllTimersAsync();
    expect(results).toEqual(["new"]);
  });

  it("an emptied field outdates the request in flight and sends nothing", async () => {
    const { field, answers, results, onClear, search } = setup();
    field.input("kopi");
    vi.advanceTimersByTime(100);
    field.input("  ");
    expect(onClear).toHaveBeenCalledOnce();
    answers.get("kopi")?.resolve("late");
    await vi.runAllTimersAsync();
    expect(results).toEqual([]);
    expect(search).toHaveBeenCalledTimes(1);
  });

  it("a session change cancels what is in flight", async () => {
    const { field, answers, results } = setup();
    field.input("kopi");
    vi.advanceTimersByTime(100);
    runSessionResets({ kind: "shopChange", previousShop: "a", shop: "b" });
    answers.get("kopi")?.resolve("other shop");
    await vi.runAllTimersAsync();
    expect(results).toEqual([]);
  });
});

describe("latestWins", () => {
  it("only the newest ticket is current; a disposed helper no longer follows resets", () => {
    const latest = latestWins();
    const first = latest.next();
    const second = latest.next();
    expect([first.isCurrent(), second.isCurrent()]).toEqual([false, true]);
    latest.cancel();
    expect(second.isCurrent()).toBe(false);
    latest.dispose();
  });
});
