// Catalogue rows packed column by column, a block of rows at a time: a large
// assortment kept as one object per row costs several times its text in
// memory. A row is rebuilt as an object only when something asks for it (the
// cards on screen, a pick, a write to the cache); the filter and the code
// lookups read the packed columns directly.

type Row = Record<string, unknown>;

/** A member the row does not have. */
const ABSENT: unique symbol = Symbol("absent");
type Value = unknown;

/** Few distinct values (flags, units, kinds, categories): one byte per row. */
const DICT_MAX = 255;
/** A column may repeat another one in all but this share of its rows. */
const ALIAS_MISSES = 1 / 16;

interface Exceptions {
  /** Rows whose value the column's form cannot hold, with that value (or ABSENT). */
  other: Map<number, Value> | null;
}
/** Places in a block's text: two bytes each while the text is short enough. */
type Offsets = Int32Array | Uint16Array;

/** `places`, none above `max`, in two bytes each where they fit. */
function narrowed(places: Int32Array, max: number): Offsets {
  return max <= 0xffff ? Uint16Array.from(places) : places;
}

type Column = Exceptions &
  (
    | { form: "same"; as: number; prefix: string }
    | { form: "dict"; table: Value[]; codes: Uint8Array }
    | { form: "number"; values: Int32Array | Float64Array }
    | { form: "text"; text: string; ends: Offsets }
    // A searched text read back from the block's lower-cased search text, the
    // letters marked in `upper` upper-cased again: such a name is kept once.
    | { form: "cased"; ends: Offsets; at: Offsets | null; upper: Uint8Array | null }
    | { form: "any"; values: Value[] }
  );

function isPrimitive(value: Value): boolean {
  return value === null || value === ABSENT || typeof value !== "object";
}

function isInt32(value: number): boolean {
  return (value | 0) === value && !Object.is(value, -0);
}

/** Whether `value` is `prefix` and the text `base`, or `base` itself when that is no text. */
function derives(value: Value, base: Value, prefix: string): boolean {
  if (typeof value !== "string" || typeof base !== "string") return Object.is(value, base);
  return (
    value.length === prefix.length + base.length && value.startsWith(prefix) && value.endsWith(base)
  );
}

/** The text before `base` in `value` of the first row where one ends with the other. */
function prefixOf(values: Value[], bases: Value[]): string {
  for (let i = 0; i < values.length; i += 1) {
    const value = values[i];
    const base = bases[i];
    if (typeof value !== "string" || typeof base !== "string" || base === "") continue;
    return value.endsWith(base) ? value.slice(0, value.length - base.length) : "";
  }
  return "";
}

/** The form of one column of a block, given its values and the columns before it. */
function packColumn(values: Value[], earlier: Value[][]): Column {
  const n = values.length;
  const misses = Math.floor(n * ALIAS_MISSES);
  // Another column again, or with the same text before it (a picture's URL
  // and its file name).
  for (let c = 0; c < earlier.length; c += 1) {
    const other = earlier[c];
    const prefix = prefixOf(values, other);
    let missed = 0;
    for (let i = 0; i < n && missed <= misses; i += 1) {
      if (!derives(values[i], other[i], prefix)) missed += 1;
    }
    if (missed > misses) continue;
    const exceptions = new Map<number, Value>();
    for (let i = 0; i < n; i += 1) {
      if (!derives(values[i], other[i], prefix)) exceptions.set(i, values[i]);
    }
    return { form: "same", as: c, prefix, other: exceptions.size > 0 ? exceptions : null };
  }

  const distinct = new Map<Value, number>();
  let numbers = 0;
  let strings = 0;
  let records = 0;
  let ints = true;
  for (const value of values) {
    if (!isPrimitive(value)) records += 1;
    else if (typeof value === "number") {
      numbers += 1;
      if (ints && !isInt32(value)) ints = false;
    } else if (typeof value === "string") strings += 1;
    // A table keeps 0 for -0: that one row's value is kept aside.
    const tabled = isPrimitive(value) && !Object.is(value, -0);
    if (distinct.size <= DICT_MAX && tabled && !distinct.has(value)) {
      distinct.set(value, distinct.size);
    }
  }
  const other = new Map<number, Value>();
  const done = (column: Column): Column => {
    column.other = other.size > 0 ? other : null;
    return column;
  };

  if (records * 2 > n) return { form: "any", values, other: null };
  if (distinct.size <= DICT_MAX) {
    const codes = new Uint8Array(n);
    values.forEach((value, i) => {
      const code = Object.is(value, -0) ? undefined : distinct.get(value);
      if (code === undefined) other.set(i, value);
      else codes[i] = code;
    });
    return done({ form: "dict", table: [...distinct.keys()], codes, other: null });
  }
  if (numbers > 0 && numbers >= strings) {
    const packed = ints ? new Int32Array(n) : new Float64Array(n);
    values.forEach((value, i) => {
      if (typeof value === "number") packed[i] = value;
      else other.set(i, value);
    });
    return done({ form: "number", values: packed, other: null });
  }
  if (strings > 0) {
    const parts: string[] = [];
    const ends = new Int32Array(n);
    let end = 0;
    values.forEach((value, i) => {
      if (typeof value === "string") {
        parts.push(value);
        end += value.length;
      } else other.set(i, value);
      ends[i] = end;
    });
    return done({ form: "text", text: parts.join(""), ends: narrowed(ends, end), other: null });
  }
  return { form: "any", values, other: null };
}

function textOf(value: Value): string {
  return value === undefined || value === null || value === ABSENT ? "" : String(value);
}

const SEARCHED = ["name", "product_name", "code", "product_code"] as const;

/** Name, product name, code and product code, lower-cased, one per line: what the filter reads. */
export function searchTextOf(row: Row): string {
  return SEARCHED.map((key) => textOf(row[key]).toLowerCase()).join("\n");
}

/**
 * The row's searched texts, lower-cased, each once and none empty, one per
 * line: a text without a line break occurs in it exactly when it occurs in
 * `searchTextOf(row)`, at about half the length (a product's name and code
 * are usually repeated as its product name and product code). `at[k]` gets
 * where the text of SEARCHED[k] starts in it.
 */
function distinctSearchText(row: Row, at: number[]): string {
  let joined = "";
  const seen: string[] = [];
  const starts: number[] = [];
  SEARCHED.forEach((key, k) => {
    const text = textOf(row[key]).toLowerCase();
    const before = seen.indexOf(text);
    if (text === "" || before !== -1) {
      at[k] = before === -1 ? 0 : starts[before];
      return;
    }
    at[k] = seen.length === 0 ? 0 : joined.length + 1;
    joined = seen.length === 0 ? text : `${joined}\n${text}`;
    seen.push(text);
    starts.push(at[k]);
  });
  return joined;
}

/**
 * A text column of a searched member as places in the search text and the
 * letters to upper-case; null when too many of its rows would not come back
 * exactly that way (a lower-case letter that upper-cases to another letter
 * or to more than one).
 */
function casedColumn(
  column: Extract<Column, { form: "text" }>,
  values: Value[],
  at: Int32Array,
  rowStarts: Int32Array,
): Column | null {
  const n = values.length;
  const other = new Map(column.other ?? []);
  const upper = new Uint8Array((column.text.length + 7) >>> 3);
  let marked = false;
  for (let i = 0; i < n; i += 1) {
    const value = values[i];
    if (typeof value !== "string") continue;
    const lower = value.toLowerCase();
    const start = i === 0 ? 0 : column.ends[i - 1];
    let exact = lower.length === value.length;
    for (let j = 0; exact && j < value.length; j += 1) {
      if (value[j] === lower[j]) continue;
      if (lower[j].toUpperCase() !== value[j]) exact = false;
      const bit = start + j;
      upper[bit >>> 3] |= 1 << (bit & 7);
      marked = true;
    }
    if (!exact) other.set(i, value);
  }
  if ((other.size - (column.other?.size ?? 0)) * 16 > n) return null;
  // Usually the first text of each row (a name): its place is the row's.
  const first = at.every((start, i) => start === rowStarts[i] || values[i] === "");
  return {
    form: "cased",
    ends: column.ends,
    at: first
      ? null
      : narrowed(
          at,
          at.reduce((max, start) => Math.max(max, start), 0),
        ),
    upper: marked ? upper : null,
    other: other.size > 0 ? other : null,
  };
}

/** `lower` with the letters marked in `upper` from bit `from` on upper-cased. */
function recased(lower: string, upper: Uint8Array, from: number): string {
  let out = "";
  let done = 0;
  for (let j = 0; j < lower.length; j += 1) {
    const bit = from + j;
    if ((upper[bit >>> 3] & (1 << (bit & 7))) === 0) continue;
    out += lower.slice(done, j) + lower[j].toUpperCase();
    done = j + 1;
  }
  return done === 0 ? lower : out + lower.slice(done);
}

/** Whether no letter of the `length` from bit `from` on is marked. */
function unmarked(upper: Uint8Array | null, from: number, length: number): boolean {
  if (upper === null) return true;
  for (let bit = from; bit < from + length; bit += 1) {
    if ((upper[bit >>> 3] & (1 << (bit & 7))) !== 0) return false;
  }
  return true;
}

export class RowBlock {
  readonly size: number;
  private readonly keys: string[];
  private readonly index: Map<string, number>;
  private readonly columns: Column[];
  private readonly search: string;
  private readonly searchEnds: Offsets;
  // The last filter search in this block: the first place at or after `from`
  // where `q` occurs (-1: nowhere). Rows are asked in order, so one pass of
  // indexOf serves the whole block.
  private memoQ = "";
  private memoFrom = 0;
  private memoAt = -1;

  constructor(rows: readonly Row[]) {
    const n = rows.length;
    this.size = n;
    // One pass over the rows, member by member: rows of one list share their
    // members' order, so the column is usually the one at the same place.
    const keys: string[] = [];
    const index = new Map<string, number>();
    const values: Value[][] = [];
    for (let i = 0; i < n; i += 1) {
      const row = rows[i];
      const members = Object.keys(row);
      for (let at = 0; at < members.length; at += 1) {
        const key = members[at];
        let c = keys[at] === key ? at : index.get(key);
        if (c === undefined) {
          c = keys.length;
          keys.push(key);
          index.set(key, c);
          values.push(new Array<Value>(n).fill(ABSENT));
        }
        const value = row[key];
        values[c][i] = value === undefined ? ABSENT : value;
      }
    }
    this.keys = keys;
    this.index = index;
    const ends = new Int32Array(rows.length);
    const starts = SEARCHED.map(() => new Int32Array(n));
    const at = [0, 0, 0, 0];
    let end = 0;
    const texts = rows.map((row, i) => {
      const text = distinctSearchText(row, at);
      at.forEach((start, k) => (starts[k][i] = end + start));
      end += text.length;
      ends[i] = end;
      return text;
    });
    this.search = texts.join("");
    this.searchEnds = narrowed(ends, end);
    const rowStarts = new Int32Array(n);
    rowStarts.set(ends.subarray(0, n - 1), 1);
    this.columns = values.map((column, c) => {
      const packed = packColumn(column, values.slice(0, c));
      const k = (SEARCHED as readonly string[]).indexOf(keys[c]);
      if (k === -1 || packed.form !== "text") return packed;
      return casedColumn(packed, column, starts[k], rowStarts) ?? packed;
    });
  }

  /** Where row `i`'s text of a cased column starts in the search text. */
  private placeIn(at: Offsets | null, i: number): number {
    if (at !== null) return at[i];
    return i === 0 ? 0 : this.searchEnds[i - 1];
  }

  private valueAt(c: number, i: number): Value {
    const column = this.columns[c];
    if (column.other !== null) {
      const value = column.other.get(i);
      if (value !== undefined) return value;
    }
    switch (column.form) {
      case "same": {
        const base = this.valueAt(column.as, i);
        return typeof base === "string" && column.prefix !== "" ? column.prefix + base : base;
      }
      case "dict":
        return column.table[column.codes[i]];
      case "number":
        return column.values[i];
      case "text":
        return column.text.slice(i === 0 ? 0 : column.ends[i - 1], column.ends[i]);
      case "cased": {
        const start = i === 0 ? 0 : column.ends[i - 1];
        const from = this.placeIn(column.at, i);
        const lower = this.search.slice(from, from + column.ends[i] - start);
        return column.upper === null ? lower : recased(lower, column.upper, start);
      }
      case "any":
        return column.values[i];
    }
  }

  /** The row as it was packed (a new object each time). */
  row(i: number): Row {
    const row: Row = {};
    for (let c = 0; c < this.keys.length; c += 1) {
      const value = this.valueAt(c, i);
      if (value === ABSENT) continue;
      const key = this.keys[c];
      // A member named like the prototype stays a member.
      if (key === "__proto__") {
        Object.defineProperty(row, key, {
          value,
          enumerable: true,
          writable: true,
          configurable: true,
        });
      } else row[key] = value;
    }
    return row;
  }

  /** One member of a row; undefined when the row has none. */
  field(i: number, key: string): Value {
    const c = this.index.get(key);
    if (c === undefined) return undefined;
    const value = this.valueAt(c, i);
    return value === ABSENT ? undefined : value;
  }

  /**
   * Whether `text(member)` is `term`, without building the member's string
   * for text columns (a scan compares every row's codes).
   */
  fieldIs(i: number, key: string, term: string, text: (value: Value) => string): boolean {
    const c = this.index.get(key);
    if (c === undefined) return text(undefined) === term;
    let column = this.columns[c];
    while (
      column.form === "same" &&
      column.prefix === "" &&
      (column.other === null || !column.other.has(i))
    ) {
      column = this.columns[column.as];
    }
    if (column.form === "text" && (column.other === null || !column.other.has(i))) {
      const start = i === 0 ? 0 : column.ends[i - 1];
      return column.ends[i] - start === term.length && column.text.startsWith(term, start);
    }
    if (column.form === "cased" && (column.other === null || !column.other.has(i))) {
      const start = i === 0 ? 0 : column.ends[i - 1];
      if (column.ends[i] - start !== term.length) return false;
      if (unmarked(column.upper, start, term.length)) {
        return this.search.startsWith(term, this.placeIn(column.at, i));
      }
    }
    return text(this.field(i, key)) === term;
  }

  /** The row's filter text, as `searchTextOf` gives it. */
  text(i: number): string {
    return SEARCHED.map((key) => textOf(this.field(i, key)).toLowerCase()).join("\n");
  }

  /** Whether the row's filter text contains `q` (fastest when rows are asked in order). */
  textHas(i: number, q: string): boolean {
    if (q === "") return true;
    // Only a text with a line break can tell the kept texts from all four.
    if (q.includes("\n")) return this.text(i).includes(q);
    const start = i === 0 ? 0 : this.searchEnds[i - 1];
    const end = this.searchEnds[i];
    if (end - start < q.length) return false;
    let at: number;
    if (
      q === this.memoQ &&
      this.memoFrom <= start &&
      (this.memoAt === -1 || this.memoAt >= start)
    ) {
      at = this.memoAt;
    } else {
      at = this.search.indexOf(q, start);
      this.memoQ = q;
      this.memoFrom = start;
      this.memoAt = at;
    }
    // An occurrence running into the next row's text is no match for this one.
    return at !== -1 && at + q.length <= end;
  }

  /** Whether the row's filter text contains every one of `words`. */
  textHasAll(i: number, words: readonly string[]): boolean {
    const text = words.some((word) => word.includes("\n"))
      ? this.text(i)
      : this.search.slice(i === 0 ? 0 : this.searchEnds[i - 1], this.searchEnds[i]);
    return words.every((word) => text.includes(word));
  }
}
