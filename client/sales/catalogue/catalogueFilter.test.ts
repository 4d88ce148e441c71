import { describe, expect, it } from "vitest";
import { IncrementalFilter } from "./catalogueFilter";
import { filterCatalog, prepareEntry, type CatalogEntry } from "./catalogueModel";

const WORDS = ["gula", "garam", "gurami", "teh", "tepung", "kopi", "kecap", "minyak"];

function rows(from: number, count: number): CatalogEntry[] {
  return Array.from({ length: count }, (_, index) => {
    const id = from + index;
    return prepareEntry({ id, name: `${WORDS[id % WORDS.length]} ${id}`, code: `C${id}` });
  });
}

/**
 * A filter over `entries` whose clock moves one millisecond per reading, so
 * every slice stops early and the work is spread over many `later` calls.
 */
function harness(entries: CatalogEntry[], tick = 1) {
  let clock = 0;
  const queue: Array<() => void> = [];
  const published: Array<{ ids: unknown[]; complete: boolean }> = [];
  let searched = 0;
  const counting = new Proxy(entries, {
    get(target, key, receiver) {
      if (typeof key === "string" && /^\d+$/.test(key)) searched += 1;
      return Reflect.get(target, key, receiver) as unknown;
    },
  });
  const filter = new IncrementalFilter({
    entries: () => counting,
    publish: (shown, complete) =>
      published.push({ ids: shown.map((entry) => entry.row.id), complete }),
    later: (work) => queue.push(work),
    now: () => (clock += tick),
  });
  const drain = () => {
    while (queue.length > 0) queue.shift()?.();
  };
  return {
    filter,
    drain,
    last: () => published.at(-1),
    published: () => published.slice(),
    searched: () => searched,
    resetCount: () => (searched = 0),
  };
}

const ids = (entries: CatalogEntry[], q: string) =>
  filterCatalog(entries, q).map((entry) => entry.row.id);

describe("filtering a large list in slices", () => {
  it.each([
    [["g", "gu", "gul"]],
    [["gu", "g", "te"]],
    [["k", "", "ko", "kop"]],
    [["  TEH ", "teh 1"]],
  ])("ends with exactly the filter's rows for each of %j", (queries) => {
    const entries = rows(0, 3000);
    const { filter, drain, last } = harness(entries);
    for (const q of queries) {
      filter.apply(q);
      drain();
      expect(last()).toEqual({ ids: ids(entries, q), complete: true });
    }
  });

  it("shows a first screen at once and the rest after the keystroke", () => {
    const entries = rows(0, 3000);
    const { filter, drain, last } = harness(entries);
    filter.apply("g");
    expect(last()?.complete).toBe(false);
    expect(last()?.ids.length).toBeGreaterThan(0);
    drain();
    expect(last()).toEqual({ ids: ids(entries, "g"), complete: true });
  });

  it("publishes only the first screen and the finished list", () => {
    const entries = rows(0, 3000);
    const { filter, drain, published } = harness(entries);
    filter.apply("g");
    drain();
    expect(published().map((list) => list.complete)).toEqual([false, true]);
  });

  it("the first screen stops once it fills the view, even with time to spare", () => {
    const entries = rows(0, 3000);
    const { filter, drain, last } = harness(entries, 0);
    filter.apply("g");
    const first = last();
    expect(first?.complete).toBe(false);
    expect(first?.ids.length).toBeGreaterThanOrEqual(300);
    expect(first?.ids).toEqual(ids(entries, "g").slice(0, first?.ids.length));
    drain();
    expect(last()).toEqual({ ids: ids(entries, "g"), complete: true });
  });

  it("after the list is replaced, a longer query searches the new list", () => {
    const entries = rows(0, 3000);
    const { filter, drain, last } = harness(entries);
    filter.apply("te");
    drain();
    entries.splice(0, entries.length, ...rows(5000, 2000));
    filter.reset();
    filter.apply("tep");
    drain();
    expect(last()).toEqual({ ids: ids(entries, "tep"), complete: true });
  });

  it("a longer query searches only the last query's matches", () => {
    const entries = rows(0, 4000);
    const { filter, drain, last, searched, resetCount } = harness(entries);
    filter.apply("te");
    drain();
    resetCount();
    filter.apply("tep");
    drain();
    expect(searched()).toBe(0);
    expect(last()).toEqual({ ids: ids(entries, "tep"), complete: true });
  });

  it("a newer query drops an unfinished one", () => {
    const entries = rows(0, 3000);
    const { filter, drain, last } = harness(entries);
    filter.apply("gula");
    filter.apply("kopi");
    drain();
    expect(last()).toEqual({ ids: ids(entries, "kopi"), complete: true });
  });

  it("rows added at the end join the shown rows, also under a narrowed query", () => {
    const entries = rows(0, 1000);
    const { filter, drain, last } = harness(entries);
    filter.apply("ke");
    drain();
    entries.push(...rows(1000, 1000));
    filter.grew();
    drain();
    expect(last()).toEqual({ ids: ids(entries, "ke"), complete: true });
    filter.apply("kec");
    drain();
    expect(last()).toEqual({ ids: ids(entries, "kec"), complete: true });
    filter.apply("");
    entries.push(...rows(2000, 10));
    filter.grew();
    expect(last()?.ids).toHaveLength(2010);
  });
});
