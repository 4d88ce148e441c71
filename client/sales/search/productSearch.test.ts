import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ProductRow } from "../../core/records/product";
import { useChromeStore } from "../../core/state/chrome";
import { useSessionStore } from "../../core/state/session";
import {
  createProductSearch,
  dismissResults,
  endTypedCode,
  setSearchText,
  startProductSearch,
} from "./productSearch";
import { useProductSearch } from "./state/searchState";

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
/** Per add: whether the code had already left the field (ended by Enter). */
let endedGiven: Array<boolean | undefined>;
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
  endedGiven = [];
  known = {};
  searchProducts.mockClear();
  useSessionStore.setState({ session: { host: "https://toko.id", token: "t" } });
  useProductSearch.setState({ text: "", results: [], highlight: 0 });
  search = createProductSearch({
    searchProducts,
    addProduct: (product, text, ahead, ended) => {
      added.push([product, text]);
      aheadGiven.push(ahead);
      endedGiven.push(ended);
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

describe("codes ended by Enter (a scanner with an Enter suffix)", () => {
  const CODE = "8991000002250";

  it("searches at once and adds once, though the pause's search was due and sent early", async () => {
    await type(CODE);
    // The burst's early request is on its way when Enter comes.
    await vi.advanceTimersByTimeAsync(30);
    expect(searchProducts).toHaveBeenCalledOnce();
    search.endCode(CODE);
    expect(searchProducts).toHaveBeenCalledTimes(2);
    answers[1].resolve([indomie]);
    await vi.advanceTimersByTimeAsync(0);
    expect(added).toEqual([[expect.objectContaining({ id: 1 }), CODE]]);
    expect(endedGiven).toEqual([true]);
    answers[0].resolve([indomie]);
    await vi.advanceTimersByTimeAsync(300);
    expect(added).toHaveLength(1);
    expect(searchProducts).toHaveBeenCalledTimes(2);
  });

  it("two scans 30 ms apart each add, whichever answer comes first", async () => {
    await type(CODE);
    search.endCode(CODE);
    await vi.advanceTimersByTimeAsync(30);
    await type(CODE);
    search.endCode(CODE);
    expect(searchProducts.mock.calls.map((call) => call[1])).toEqual([CODE, CODE]);
    answers[1].resolve([indomie]);
    answers[0].resolve([indomie]);
    await vi.advanceTimersByTimeAsync(300);
    expect(added).toEqual([
      [expect.objectContaining({ id: 1 }), CODE],
      [expect.objectContaining({ id: 1 }), CODE],
    ]);
    expect(searchProducts).toHaveBeenCalledTimes(2);
  });

  it("asks for a code the catalogue knows together with the search", async () => {
    known = { [CODE]: 1 };
    search.endCode(CODE);
    answers[0].resolve([indomie]);
    await vi.advanceTimersByTimeAsync(0);
    expect(aheadGiven).toEqual([expect.objectContaining({ key: "asked 1" })]);
  });

  it("drops the answer once the session changed", async () => {
    search.endCode(CODE);
    search.dispose();
    answers[0].resolve([indomie]);
    await vi.advanceTimersByTimeAsync(0);
    expect(added).toEqual([]);
  });
});

describe("while selling offline", () => {
  const CODE = "8991000000010";
  let offline: boolean;
  let cached: Record<string, unknown[]>;
  const findCached = vi.fn((term: string) => cached[term] ?? []);

  beforeEach(() => {
    search.dispose();
    offline = true;
    cached = { [CODE]: [indomie], mie: [indomie, mieSedaap] };
    findCached.mockClear();
    useChromeStore.getState().clearToast();
    known = { [CODE]: 1 };
    search = createProductSearch({
      searchProducts,
      addProduct: (product, text, ahead, ended) => {
        added.push([product, text]);
        aheadGiven.push(ahead);
        endedGiven.push(ended);
      },
      knownProduct: (code) => known[code] ?? null,
      askAhead: (id) => ({ key: `asked ${id}`, answers: new Promise(() => {}) }),
      sellingOffline: () => offline,
      findCached,
      now: () => Date.now(),
    });
  });

  it("finds a scan in the cache, asking the server nothing: one match adds, several list", async () => {
    await type(CODE);
    await vi.advanceTimersByTimeAsync(100);
    search.input("mie");
    await vi.advanceTimersByTimeAsync(100);
    expect(added).toEqual([[expect.objectContaining({ id: 1 }), CODE]]);
    expect(aheadGiven).toEqual([null]);
    expect(useProductSearch.getState().results.map((row) => row.id)).toEqual([1, 2]);
    search.endCode(CODE);
    await vi.advanceTimersByTimeAsync(0);
    expect(added).toHaveLength(2);
    expect(endedGiven).toEqual([undefined, true]);
    expect(searchProducts).not.toHaveBeenCalled();
  });

  it.each([
    ["after the pause", (code: string) => search.input(code)],
    ["ended by Enter", (code: string) => search.endCode(code)],
  ])(
    "a search left unanswered as the till goes offline is answered from the cache (%s)",
    async (_case, send) => {
      offline = false;
      send(CODE);
      await vi.advanceTimersByTimeAsync(100);
      expect(searchProducts).toHaveBeenCalledOnce();
      offline = true;
      answers[0].reject(new Error("Koneksi API gagal: Connection refused"));
      await vi.advanceTimersByTimeAsync(0);
      expect(added).toEqual([[expect.objectContaining({ id: 1 }), CODE]]);
      expect(useChromeStore.getState().toast.message).toBe("");
    },
  );

  it("online, a failed search still only shows why", async () => {
    offline = false;
    search.input(CODE);
    await vi.advanceTimersByTimeAsync(100);
    answers[0].reject(new Error("Produk sedang diperbarui."));
    await vi.advanceTimersByTimeAsync(0);
    expect(findCached).not.toHaveBeenCalled();
    expect(added).toEqual([]);
  });
});

describe("Enter in the scan field", () => {
  let stop: () => void;
  let field: HTMLInputElement;
  beforeEach(() => {
    stop = startProductSearch({
      searchProducts,
      addProduct: (product, text, _ahead, ended) => {
        added.push([product, text]);
        endedGiven.push(ended);
      },
      knownProduct: () => null,
      askAhead: () => null,
      now: () => Date.now(),
    });
    field = { value: "" } as HTMLInputElement;
  });
  afterEach(() => stop());

  function scanWithEnter(code: string): boolean {
    field.value = code;
    setSearchText(code);
    return endTypedCode(field);
  }

  it("takes the code out of the field at once, so the next scan lands in an empty field", () => {
    expect(scanWithEnter("8991000002250")).toBe(true);
    expect(field.value).toBe("");
    expect(useProductSearch.getState().text).toBe("");
    expect(searchProducts).toHaveBeenCalledOnce();
  });

  it("does nothing in a blank field (Enter there walks the cart)", () => {
    expect(scanWithEnter("  ")).toBe(false);
    expect(searchProducts).not.toHaveBeenCalled();
  });

  it.each([
    ["several products, nothing typed since", "mie", [indomie, mieSedaap], "", [1, 2], ""],
    ["no product, nothing typed since", "xyz", [], "", [], ""],
    [
      "no product while the next scan is typed",
      "xyz",
      [],
      "89910",
      [],
      "Kode xyz tidak cocok dengan satu produk.",
    ],
  ])("a code that finds %s", async (_case, code, rows, typedSince, shownRows, notice) => {
    useChromeStore.getState().clearToast();
    scanWithEnter(code);
    if (typedSince) setSearchText(typedSince);
    answers[0].resolve(rows);
    await vi.advanceTimersByTimeAsync(0);
    const state = useProductSearch.getState();
    // Back in the field as after a pause, unless the next scan holds it now.
    expect(state.text).toBe(typedSince || code);
    expect(state.results.map((row) => row.id)).toEqual(shownRows);
    expect(useChromeStore.getState().toast.message).toBe(notice);
    expect(added).toEqual([]);
  });

  it("a failed search puts the code back and shows why", async () => {
    scanWithEnter("8991000002250");
    answers[0].reject(new Error("Koneksi API gagal: timeout"));
    await vi.advanceTimersByTimeAsync(0);
    expect(useProductSearch.getState().text).toBe("8991000002250");
    expect(useChromeStore.getState().toast.message).toBe("Koneksi API gagal: timeout");
  });
});
