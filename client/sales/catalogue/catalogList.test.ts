import { describe, expect, it } from "vitest";
import { BLOCK_ROWS, CatalogList, RowSelection } from "./catalogList";
import { filterCatalog } from "./catalogueModel";

const rows = (from: number, count: number) =>
  Array.from({ length: count }, (_, i) => ({ id: from + i, name: `Produk ${from + i}` }));

/** A list read in parts as the cache gives them: full, short and one-row blocks. */
function partsList() {
  const list = new CatalogList(rows(0, 300));
  list.append(rows(300, 1000));
  list.append(rows(1300, BLOCK_ROWS + 5));
  list.append(rows(2329, 1));
  list.append([]);
  return list;
}

describe("a list of packed rows by row number", () => {
  it("visits every row once, in order, across the edges of its blocks", () => {
    const list = partsList();
    const ids: unknown[] = [];
    for (let row = 0; list.has(row); row = list.next(row)) ids.push(list.field(row, "id"));
    expect(list.length).toBe(2330);
    expect(ids).toEqual(rows(0, 2330).map((row) => row.id));
  });

  it.each([0, 299, 300, 1299, 1300, 1300 + BLOCK_ROWS - 1, 1300 + BLOCK_ROWS, 2328, 2329])(
    "finds row %i by its place in shown order",
    (n) => {
      const list = partsList();
      expect(list.row(list.numberAt(n))).toEqual({ id: n, name: `Produk ${n}` });
      expect(RowSelection.all(list).row(n)).toEqual({ id: n, name: `Produk ${n}` });
    },
  );

  it("filters across the edges of its blocks; a selection of all keeps its length as the list grows", () => {
    const list = partsList();
    const all = RowSelection.all(list);
    expect(
      filterCatalog(list, "produk 129")
        .toRows()
        .map((row) => row.id),
    ).toEqual([129, ...rows(1290, 10).map((row) => row.id)]);
    list.append(rows(2330, 3));
    expect(all.length).toBe(2330);
    expect(all.row(2330)).toBeUndefined();
    expect(RowSelection.all(list).toRows().at(-1)).toEqual({ id: 2332, name: "Produk 2332" });
    expect(list.toRows()).toEqual(rows(0, 2333));
  });

  it("an empty list has no rows", () => {
    const list = new CatalogList();
    expect(list.has(0)).toBe(false);
    expect(RowSelection.all(list).row(0)).toBeUndefined();
    expect(filterCatalog(list, "a").length).toBe(0);
  });
});
