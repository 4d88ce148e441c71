import { describe, expect, it } from "vitest";
import { CatalogList } from "./catalogList";
import { IncrementalFilter } from "./catalogueFilter";
import { filterCatalog } from "./catalogueModel";

const WORDS = ["gula", "garam", "gurami", "teh", "tepung", "kopi", "kecap", "minyak"];

function rows(from: number, count: number) {
  return Array.from({ length: count }, (_, index) => {
    const id = from + index;
    return { id, name: `${WORDS[id % WORDS.length]} ${id}`, code: `C${id}` };
  });
}

/**
 * A filter over `start` whose clock moves one millisecond per reading, so
 * every slice stops early and the work is spread over many `later` calls.
 */
function harness(start: CatalogList, tick = 1) {
  let clock = 0;
  let list = start;
  const queue: Array<() => void> = [];
  const published: Array<{ ids: unknown[]; complete: boolean }> = [];
  let searched = 0;
  const counting = (next: CatalogList) => {
    const matches = next.matches.bind(next);
    next.matches = (row, q) => {
      searched += 1;
      return matches(row, q);
    };
    return next;
  };
  list = counting(list);
  const filter = new IncrementalFilter({
    list: () => list,
    publish: (shown, complete) =>
      published.push({ ids: shown.toRows().map((row) => row.id), complete }),
    later: (work) => queue.push(work),
    now: () => (clock += tick),
  });
  const drain = () => {
    while (queue.length > 0) queue.shift()?.();
  };
  return {
    filter,
    drain,
    replace: (next: CatalogList) => (list = counting(next)),
    last: () => published.at(-1),
    published: () => published.slice(),
    searched: () => searched,
    resetCount: () => (searched = 0),
  };
}

const ids = (list: CatalogList, q: string) =>
  filterCatalog(list, q)
    .toRows()
    .map((row) => row.id);

describe("filtering a large list in slices", () => {
  it.each([
    [["g", "gu", "gul"]],
    [["gu", "g", "te"]],
    [["k", "", "ko", "kop"]],
    [["  TEH ", "teh 1"]],
  ])("ends with exactly the filter's rows for each of %j", (queries) => {
    const entries = new CatalogList(rows(0, 3000));
    const { filter, drain, last } = harness(entries);
    for (const q of queries) {
      filter.apply(q);
      drain();
      expect(last()).toEqual({ ids: ids(entries, q), complete: true });
    }
  });

  it("shows a first screen at once and the rest after the keystroke", () => {
    const entries = new CatalogList(rows(0, 3000));
    const { filter, drain, last } = harness(entries);
    filter.apply("g");
    expect(last()?.complete).toBe(false);
    expect(last()?.ids.length).toBeGreaterThan(0);
    drain();
    expect(last()).toEqual({ ids: ids(entries, "g"), complete: true });
  });

  it("publishes only the first screen and the finished list", () => {
    const entries = new CatalogList(rows(0, 3000));
    const { filter, drain, published } = harness(entries);
    filter.apply("g");
    drain();
    expect(published().map((list) => list.complete)).toEqual([false, true]);
  });

  it("the first screen stops once it fills the view, even with time to spare", () => {
    const entries = new CatalogList(rows(0, 3000));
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
    const entries = new CatalogList(rows(0, 3000));
    const { filter, drain, last, replace } = harness(entries);
    filter.apply("te");
    drain();
    const next = replace(new CatalogList(rows(5000, 2000)));
    filter.reset();
    filter.apply("tep");
    drain();
    expect(last()).toEqual({ ids: ids(next, "tep"), complete: true });
  });

  it("a longer query searches only the last query's matches", () => {
    const entries = new CatalogList(rows(0, 4000));
    const { filter, drain, last, searched, resetCount } = harness(entries);
    filter.apply("te");
    drain();
    const narrowed = ids(entries, "te").length;
    resetCount();
    filter.apply("tep");
    drain();
    // Each of "te"'s matches once, no other row of the list.
    expect(searched()).toBe(narrowed);
    expect(last()).toEqual({ ids: ids(entries, "tep"), complete: true });
  });

  it("a newer query drops an unfinished one", () => {
    const entries = new CatalogList(rows(0, 3000));
    const { filter, drain, last } = harness(entries);
    filter.apply("gula");
    filter.apply("kopi");
    drain();
    expect(last()).toEqual({ ids: ids(entries, "kopi"), complete: true });
  });

  it("rows added at the end join the shown rows, also under a narrowed query", () => {
    const entries = new CatalogList(rows(0, 1000));
    const { filter, drain, last } = harness(entries);
    filter.apply("ke");
    drain();
    entries.append(rows(1000, 1000));
    filter.grew();
    drain();
    expect(last()).toEqual({ ids: ids(entries, "ke"), complete: true });
    filter.apply("kec");
    drain();
    expect(last()).toEqual({ ids: ids(entries, "kec"), complete: true });
    filter.apply("");
    entries.append(rows(2000, 10));
    filter.grew();
    expect(last()?.ids).toHaveLength(2010);
  });
});
