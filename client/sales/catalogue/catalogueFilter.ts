// Filtering a large list without holding the page: the matches for the first
// screen are found at once, the rest in short slices between frames. A query
// that extends the last finished one only searches that one's matches.
import { entryMatches, type CatalogEntry } from "./catalogueModel";

/** Time for the slice that runs inside the keystroke, and for each later one. */
const FIRST_SLICE_MS = 4;
const LATER_SLICE_MS = 8;
/** Matches enough to fill the view; the first slice stops there. */
const FIRST_SCREEN = 300;

export interface FilterHost {
  /** All rows, in shown order; it may grow while a filter runs. */
  entries(): readonly CatalogEntry[];
  /** The rows to show so far, and whether they are all of them. */
  publish(shown: CatalogEntry[], complete: boolean): void;
  later(work: () => void): void;
  now(): number;
}

interface Run {
  q: string;
  /** Matches of an earlier query this one narrows, searched first. */
  base: readonly CatalogEntry[];
  baseAt: number;
  /** Where in the full list the search goes on after the base. */
  tailAt: number;
  matches: CatalogEntry[];
  published?: boolean;
}

export class IncrementalFilter {
  private run: Run | null = null;
  private finished: { q: string; matches: CatalogEntry[]; covered: number } | null = null;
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
      this.host.publish(this.host.entries().slice(), true);
      return;
    }
    const done = this.finished;
    if (done && q.includes(done.q)) {
      this.run = { q, base: done.matches, baseAt: 0, tailAt: done.covered, matches: [] };
    } else {
      this.run = { q, base: [], baseAt: 0, tailAt: 0, matches: [] };
    }
    this.step(mine, FIRST_SLICE_MS, FIRST_SCREEN);
  }

  /** Rows were added at the end of the list: the current filter takes them in. */
  grew(): void {
    if (this.run) return;
    const done = this.finished;
    if (!done) {
      this.host.publish(this.host.entries().slice(), true);
      return;
    }
    const mine = ++this.generation;
    this.run = { q: done.q, base: [], baseAt: 0, tailAt: done.covered, matches: done.matches };
    this.step(mine, LATER_SLICE_MS, Infinity);
  }

  private step(mine: number, budget: number, enough: number): void {
    const run = this.run;
    if (!run || mine !== this.generation) return;
    const { q, base, matches } = run;
    const all = this.host.entries();
    const until = this.host.now() + budget;
    let checked = 0;
    const out = () =>
      (++checked & 255) === 0 && (this.host.now() >= until || matches.length >= enough);
    while (run.baseAt < base.length) {
      const entry = base[run.baseAt++];
      if (entryMatches(entry, q)) matches.push(entry);
      if (out()) break;
    }
    if (run.baseAt >= base.length) {
      while (run.tailAt < all.length) {
        const entry = all[run.tailAt++];
        if (entryMatches(entry, q)) matches.push(entry);
        if (out()) break;
      }
    }
    const complete = run.baseAt >= base.length && run.tailAt >= all.length;
    // The first screen at once, then only the finished list: every published
    // list is a redraw of the panel.
    if (complete || !run.published) this.host.publish(matches.slice(), complete);
    run.published = true;
    if (complete) {
      this.finished = { q, matches, covered: all.length };
      this.run = null;
      return;
    }
    this.host.later(() => this.step(mine, LATER_SLICE_MS, Infinity));
  }
}
