// Filtering a large list without holding the page: the matches for the first
// screen are found at once, the rest in short slices between frames. A query
// that extends the last finished one only searches that one's matches.
import { CatalogList, RowNumbers, RowSelection, type RowNumber } from "./catalogList";

/** Time for the slice that runs inside the keystroke, and for each later one. */
const FIRST_SLICE_MS = 4;
const LATER_SLICE_MS = 8;
/** Matches enough to fill the view; the first slice stops there. */
const FIRST_SCREEN = 300;

export interface FilterHost {
  /** All rows, in shown order; it may grow while a filter runs. */
  list(): CatalogList;
  /** The rows to show so far, and whether they are all of them. */
  publish(shown: RowSelection, complete: boolean): void;
  later(work: () => void): void;
  now(): number;
}

const NONE = new Int32Array(0);

interface Run {
  q: string;
  /** Matches of an earlier query this one narrows, searched first. */
  base: Int32Array;
  baseAt: number;
  /** The row of the full list the search goes on from after the base. */
  tail: RowNumber;
  matches: RowNumbers;
  published?: boolean;
}

export class IncrementalFilter {
  private run: Run | null = null;
  private finished: { q: string; matches: RowNumbers; covered: RowNumber } | null = null;
  private generation = 0;

  constructor(private readonly host: FilterHost) {}

  /** The list was replaced: nothing earlier can be narrowed from. */
  reset(): void {
    this.finished = null;
    this.run = null;
    this.generation += 1;
  }

  /** Starts filtering for `filter` (trimmed and lower-cased here). */
  apply(filter: string): void {
    const q = filter.trim().toLowerCase();
    const mine = ++this.generation;
    if (q === "") {
      this.run = null;
      this.finished = null;
      this.host.publish(RowSelection.all(this.host.list()), true);
      return;
    }
    const done = this.finished;
    const matches = new RowNumbers();
    if (done && q.includes(done.q)) {
      this.run = { q, base: done.matches.view(), baseAt: 0, tail: done.covered, matches };
    } else {
      this.run = { q, base: NONE, baseAt: 0, tail: 0, matches };
    }
    this.step(mine, FIRST_SLICE_MS, FIRST_SCREEN);
  }

  /** Rows were added at the end of the list: the current filter takes them in. */
  grew(): void {
    if (this.run) return;
    const done = this.finished;
    if (!done) {
      this.host.publish(RowSelection.all(this.host.list()), true);
      return;
    }
    const mine = ++this.generation;
    this.run = { q: done.q, base: NONE, baseAt: 0, tail: done.covered, matches: done.matches };
    this.step(mine, LATER_SLICE_MS, Infinity);
  }

  private step(mine: number, budget: number, enough: number): void {
    const run = this.run;
    if (!run || mine !== this.generation) return;
    const { q, base, matches } = run;
    const list = this.host.list();
    const until = this.host.now() + budget;
    let checked = 0;
    const out = () =>
      (++checked & 255) === 0 && (this.host.now() >= until || matches.length >= enough);
    while (run.baseAt < base.length) {
      const row = base[run.baseAt++];
      if (list.matches(row, q)) matches.push(row);
      if (out()) break;
    }
    if (run.baseAt >= base.length) {
      while (list.has(run.tail)) {
        const row = run.tail;
        run.tail = list.next(row);
        if (list.matches(row, q)) matches.push(row);
        if (out()) break;
      }
    }
    const complete = run.baseAt >= base.length && !list.has(run.tail);
    // The first screen at once, then only the finished list: every published
    // list is a redraw of the panel.
    if (complete || !run.published)
      this.host.publish(RowSelection.of(list, matches.view()), complete);
    run.published = true;
    if (complete) {
      this.finished = { q, matches, covered: run.tail };
      this.run = null;
      return;
    }
    this.host.later(() => this.step(mine, LATER_SLICE_MS, Infinity));
  }
}
