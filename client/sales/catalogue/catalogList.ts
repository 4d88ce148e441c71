// The catalogue's rows of one load, packed in blocks (see rowBlock.ts), and
// the rows the panel shows, as plain row numbers into those blocks: a list of
// a large assortment then costs four bytes a row instead of an object a row.
import { RowBlock } from "./rowBlock";

type Row = Record<string, unknown>;

const PLACE_BITS = 10;
const PLACE_MASK = (1 << PLACE_BITS) - 1;
/** Rows per packed block at most. */
export const BLOCK_ROWS = 1 << PLACE_BITS;

/**
 * A row's block times BLOCK_ROWS plus its place in the block: numbers rise in
 * shown order; a block of fewer rows leaves the numbers after its last unused.
 */
export type RowNumber = number;

export class CatalogList {
  private readonly blocks: RowBlock[] = [];
  /** How many rows come before each block. */
  private readonly starts: number[] = [];
  private count = 0;

  /** The rows, already in shown order, packed. */
  constructor(rows: readonly Row[] = []) {
    this.append(rows);
  }

  get length(): number {
    return this.count;
  }

  /** Packs `rows` (in shown order) after those already here. */
  append(rows: readonly Row[]): void {
    for (let start = 0; start < rows.length; start += BLOCK_ROWS) {
      const block = new RowBlock(rows.slice(start, start + BLOCK_ROWS));
      this.starts.push(this.count);
      this.blocks.push(block);
      this.count += block.size;
    }
  }

  /** The number of the `n`th row in shown order (0 ≤ n < length). */
  numberAt(n: number): RowNumber {
    let low = 0;
    let high = this.starts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >>> 1;
      if (this.starts[middle] <= n) low = middle;
      else high = middle - 1;
    }
    return (low << PLACE_BITS) | (n - this.starts[low]);
  }

  /** Whether `row` is a row here: a cursor from `next` stays valid for rows appended later. */
  has(row: RowNumber): boolean {
    return row >>> PLACE_BITS < this.blocks.length;
  }

  /** The row after `row` in shown order (the first row is 0). */
  next(row: RowNumber): RowNumber {
    const block = row >>> PLACE_BITS;
    return (row & PLACE_MASK) + 1 < this.blocks[block].size ? row + 1 : (block + 1) << PLACE_BITS;
  }

  /** The row exactly as the backend listed it (and as it is cached), built anew on each read. */
  row(row: RowNumber): Row {
    return this.blocks[row >>> PLACE_BITS].row(row & PLACE_MASK);
  }

  /** Every row as an object again, in shown order: only for a write or a rebuild. */
  toRows(): Row[] {
    const rows: Row[] = [];
    for (const block of this.blocks)
      for (let i = 0; i < block.size; i += 1) rows.push(block.row(i));
    return rows;
  }

  /** One member of a row, read without building the row. */
  field(row: RowNumber, key: string): unknown {
    return this.blocks[row >>> PLACE_BITS].field(row & PLACE_MASK, key);
  }

  /** Whether `text(member)` is exactly `term`, read without building the row. */
  fieldIs(row: RowNumber, key: string, term: string, text: (value: unknown) => string): boolean {
    return this.blocks[row >>> PLACE_BITS].fieldIs(row & PLACE_MASK, key, term, text);
  }

  id(row: RowNumber): number {
    const value = this.field(row, "id");
    const number = typeof value === "number" ? value : Number(value);
    return Number.isFinite(number) ? number : 0;
  }

  /** The row's name, product name, code and product code, lower-cased, one per line. */
  text(row: RowNumber): string {
    return this.blocks[row >>> PLACE_BITS].text(row & PLACE_MASK);
  }

  /** Whether the row's text contains `q` (fastest when rows are asked in order). */
  matches(row: RowNumber, q: string): boolean {
    return this.blocks[row >>> PLACE_BITS].textHas(row & PLACE_MASK, q);
  }

  /** Whether the row's text contains every one of `words`. */
  matchesAll(row: RowNumber, words: readonly string[]): boolean {
    return this.blocks[row >>> PLACE_BITS].textHasAll(row & PLACE_MASK, words);
  }
}

/** Row numbers collected in order, in a typed array that grows by doubling. */
export class RowNumbers {
  private numbers = new Int32Array(256);
  private count = 0;

  get length(): number {
    return this.count;
  }

  push(row: RowNumber): void {
    if (this.count === this.numbers.length) {
      const more = new Int32Array(this.numbers.length * 2);
      more.set(this.numbers);
      this.numbers = more;
    }
    this.numbers[this.count++] = row;
  }

  /** The numbers so far; later pushes never change them. */
  view(): Int32Array {
    return this.numbers.subarray(0, this.count);
  }
}

/** Some rows of a list in shown order: what the panel shows. */
export class RowSelection {
  private constructor(
    readonly list: CatalogList,
    /** null: every row of the list, as many as it had. */
    private readonly numbers: Int32Array | null,
    readonly length: number,
  ) {}

  static all(list: CatalogList): RowSelection {
    return new RowSelection(list, null, list.length);
  }

  static of(list: CatalogList, numbers: Int32Array): RowSelection {
    return new RowSelection(list, numbers, numbers.length);
  }

  /** The number of the `n`th row shown. */
  numberAt(n: number): RowNumber {
    return this.numbers === null ? this.list.numberAt(n) : this.numbers[n];
  }

  /** The `n`th row shown, built anew; undefined past the end. */
  row(n: number): Row | undefined {
    return n >= 0 && n < this.length ? this.list.row(this.numberAt(n)) : undefined;
  }

  /** The rows shown as objects again, in order. */
  toRows(): Row[] {
    return Array.from({ length: this.length }, (_, n) => this.list.row(this.numberAt(n)));
  }

  /** One member of the `n`th row shown. */
  field(n: number, key: string): unknown {
    return this.list.field(this.numberAt(n), key);
  }
}
