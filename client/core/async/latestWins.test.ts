import { afterEach, describe, expect, it, vi } from "vitest";
import { runSessionResets } from "../frame/sessionReset";
import { debouncedSearch, latestWins, type DebouncedSearch } from "./latestWins";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((done, fail) => {
    resolve = done;
    reject = fail;
  });
  return { promise, resolve, reject };
}

afterEach(() => vi.useRealTimers());

/** A 100 ms debounced search over answers the test resolves by text. */
function setup(earlyDelayMs?: number) {
  vi.useFakeTimers();
  const answers = new Map<string, ReturnType<typeof deferred<string>>>();
  const search = vi.fn((text: string) => {
    const answer = deferred<string>();
    answers.set(text, answer);
    return answer.promise;
  });
  const results: string[] = [];
  const failures: unknown[] = [];
  const onClear = vi.fn();
  const field = debouncedSearch({
    delayMs: 100,
    earlyDelayMs: earlyDelayMs === undefined ? undefined : () => earlyDelayMs,
    search,
    onResult: (result) => results.push(result),
    onError: (failure) => failures.push(failure),
    onClear,
  });
  return { field, search, answers, results, failures, onClear };
}

describe("debouncedSearch", () => {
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

describe("debouncedSearch sent early", () => {
  it("sends after the short wait but answers only when the delay ends, with one request", async () => {
    const { field, search, answers, results } = setup(30);
    field.input("899");
    await vi.advanceTimersByTimeAsync(30);
    expect(search.mock.calls).toEqual([["899"]]);
    answers.get("899")?.resolve("found");
    await vi.advanceTimersByTimeAsync(69);
    expect(results).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(results).toEqual(["found"]);
    expect(search).toHaveBeenCalledOnce();
  });

  it.each([
    ["the text changes", (field: DebouncedSearch) => field.input("8991"), ["899", "8991"]],
    ["the search is cancelled", (field: DebouncedSearch) => field.cancel(), ["899"]],
    [
      "the session changes",
      () => runSessionResets({ kind: "shopChange", previousShop: "a", shop: "b" }),
      ["899", "899"],
    ],
  ])("an early answer is never shown once %s", async (_case, change, sent) => {
    const { field, search, answers, results } = setup(30);
    field.input("899");
    await vi.advanceTimersByTimeAsync(30);
    answers.get("899")?.resolve("early");
    change(field);
    // A session change keeps the text: it is asked for again under the new session.
    await vi.advanceTimersByTimeAsync(70);
    expect(search.mock.calls.map(([text]) => text)).toEqual(sent);
    expect(results).toEqual([]);
  });

  it("a failure that comes before the delay ends is reported when it ends", async () => {
    const { field, answers, failures } = setup(30);
    field.input("899");
    await vi.advanceTimersByTimeAsync(30);
    answers.get("899")?.reject(new Error("timeout"));
    await vi.advanceTimersByTimeAsync(10);
    expect(failures).toEqual([]);
    await vi.advanceTimersByTimeAsync(60);
    expect(failures).toEqual([new Error("timeout")]);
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
