import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ProductRow } from "../../core/records/product";
import { useChromeStore } from "../../core/state/chrome";
import { useSessionStore } from "../../core/state/session";
import {
  createProductSearch,
  dismissResults,
  setSearchText,
  startProductSearch,
} from "./productSearch";
import { useProductSearch } from "./searchState";

function deferred<T>() {
  let resolve: (value: T) => void = () => {};
  let reject: (reason: unknown) => void = () => {};
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

const indomie = { id: 1, name: "Indomie Goreng" };
const mieSedaap = { id: 2, name: "Mie Sedaap" };

let answers: Array<ReturnType<typeof deferred<unknown[]>>>;
let added: Array<[ProductRow, string]>;
let aheadGiven: unknown[];
/** Codes the local catalogue knows, by product id. */
let known: Record<string, number>;
let search: ReturnType<typeof createProductSearch>;
const searchProducts = vi.fn((...args: [unknown, string, unknown, unknown]) => {
  void args;
  const answer = deferred<unknown[]>();
  answers.push(answer);
  return answer.promise;
});

beforeEach(() => {
  vi.useFakeTimers();
  answers = [];
  added = [];
  aheadGiven = [];
  known = {};
  searchProducts.mockClear();
  useSessionStore.setState({ session: { host: "https://toko.id", token: "t" } });
  useProductSearch.setState({ text: "", results: [], highlight: 0 });
  search = createProductSearch({
    searchProducts,
    addProduct: (product, text, ahead) => {
      added.push([product, text]);
      aheadGiven.push(ahead);
    },
    knownProduct: (code) => known[code] ?? null,
    askAhead: (id) => ({ key: `asked ${id}`, answers: new Promise(() => {}) }),
    now: () => Date.now(),
  });
});
afterEach(() => {
  search.dispose();
  vi.useRealTimers();
});

/**
 * Types `text` one character at a time, `gap` ms apart, as a wedge scanner does,
 * starting after its first `typed` characters.
 */
async function type(text: string, gap = 5, typed = 0) {
  for (let end = typed + 1; end <= text.length; end += 1) {
    search.input(text.slice(0, end));
    await vi.advanceTimersByTimeAsync(gap);
  }
}

describe("the product search field", () => {
  it.each([
    ["a scanner's burst (5 ms apart) is sent when it pauses", 5, 30],
    ["a person's typing (80 ms apart) is sent after the debounce", 80, 100],
  ])("%s; one match is added 100 ms after the last character", async (_case, gap, sentAt) => {
    await type("8991002101104", gap);
    await vi.advanceTimersByTimeAsync(sentAt - gap - 1);
    expect(searchProducts).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(searchProducts).toHaveBeenCalledExactlyOnceWith(
      expect.anything(),
      "8991002101104",
      null,
      null,
    );
    answers[0].resolve([indomie]);
    if (sentAt < 100) {
      await vi.advanceTimersByTimeAsync(99 - sentAt);
      expect(added).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
    }
    await vi.advanceTimersByTimeAsync(0);
    expect(added).toEqual([[expect.objectContaining({ id: 1 }), "8991002101104"]]);
    expect(searchProducts).toHaveBeenCalledOnce();
    expect(useProductSearch.getState().results).toEqual([]);
  });

  it("a scanner that goes on after a pause outdates the burst already sent", async () => {
    await type("89910021");
    await vi.advanceTimersByTimeAsync(40);
    expect(searchProducts).toHaveBeenCalledOnce();
    answers[0].resolve([mieSedaap]);
    await type("8991002101104", 5, 8);
    await vi.advanceTimersByTimeAsync(100);
    expect(searchProducts.mock.calls.map((call) => call[1])).toEqual(["89910021", "8991002101104"]);
    answers[1].resolve([indomie]);
    await vi.advanceTimersByTimeAsync(0);
    expect(added).toEqual([[expect.objectContaining({ id: 1 }), "8991002101104"]]);
  });

  it("shows two matches with the first highlighted and adds nothing", async () => {
    useProductSearch.setState({ highlight: 1 });
    search.input("mie");
    await vi.advanceTimersByTimeAsync(100);
    answers[0].resolve([indomie, mieSedaap, { name: "no id" }]);
    await vi.advanceTimersByTimeAsync(0);
    const state = useProductSearch.getState();
    expect(state.results.map((row) => row.id)).toEqual([1, 2]);
    expect(state.highlight).toBe(0);
    expect(added).toEqual([]);
  });

  it("drops an older answer that arrives after a newer one", async () => {
    search.input("mie");
    await vi.advanceTimersByTimeAsync(100);
    search.input("mie goreng");
    await vi.advanceTimersByTimeAsync(100);
    answers[1].resolve([indomie, mieSedaap]);
    await vi.advanceTimersByTimeAsync(0);
    answers[0].resolve([mieSedaap]);
    await vi.advanceTimersByTimeAsync(0);
    expect(added).toEqual([]);
    expect(useProductSearch.getState().results.map((row) => row.id)).toEqual([1, 2]);
  });

  it("an emptied field clears the results and outdates the answer on its way", async () => {
    useProductSearch.setState({ results: [indomie as ProductRow] });
    search.input("indo");
    await vi.advanceTimersByTimeAsync(100);
    search.input("  ");
    expect(useProductSearch.getState().results).toEqual([]);
    answers[0].resolve([indomie]);
    await vi.advanceTimersByTimeAsync(200);
    expect(added).toEqual([]);
    expect(searchProducts).toHaveBeenCalledTimes(1);
  });

  it("Escape closes the list, and the answer for the last typed text does not reopen it", async () => {
    const stop = startProductSearch({
      searchProducts,
      addProduct: (product, text) => added.push([product, text]),
      knownProduct: () => null,
      askAhead: () => null as never,
      now: () => Date.now(),
    });
    try {
      // The list of "indo" is on show while "indomie" is still being asked for.
      useProductSearch.setState({ results: [indomie, mieSedaap] as ProductRow[] });
      setSearchText("indomie");
      await vi.advanceTimersByTimeAsync(100);
      expect(searchProducts).toHaveBeenCalledOnce();
      dismissResults();
      expect(useProductSearch.getState().results).toEqual([]);
      expect(useProductSearch.getState().text).toBe("indomie");
      answers.at(-1)?.resolve([indomie, mieSedaap]);
      await vi.advanceTimersByTimeAsync(0);
      expect(useProductSearch.getState().results).toEqual([]);
      expect(added).toEqual([]);
    } finally {
      stop();
    }
  });

  it("shows a failed search's text", async () => {
    search.input("indo");
    await vi.advanceTimersByTimeAsync(100);
    answers[0].reject(new Error("Koneksi API gagal: timeout"));
    await vi.advanceTimersByTimeAsync(0);
    expect(useChromeStore.getState().toast.message).toBe("Koneksi API gagal: timeout");
  });

  it.each([
    ["a code the catalogue knows", { "8991002101104": 1 }, "asked 1"],
    ["a code it does not know", {}, null],
  ])(
    "with %s, the product's answers are asked for with the search",
    async (_case, codes, asked) => {
      known = codes;
      await type("8991002101104");
      await vi.advanceTimersByTimeAsync(100);
      answers[0].resolve([indomie]);
      await vi.advanceTimersByTimeAsync(0);
      expect(aheadGiven).toEqual([asked === null ? null : expect.objectContaining({ key: asked })]);
    },
  );
});
