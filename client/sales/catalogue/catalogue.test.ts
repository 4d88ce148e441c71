import { beforeEach, describe, expect, it } from "vitest";
import { useChromeStore } from "../../core/state/chrome";
import { useConfigStore } from "../../core/state/config";
import { useSessionStore } from "../../core/state/session";
import {
  countColumns,
  filterCatalog,
  moveInGrid,
  prepareCatalog,
  productWithCode,
  rankOf,
  type GridKey,
} from "./catalogueModel";
import {
  CHUNK,
  FIRST_PAGE,
  loadCatalogue,
  resetCatalogue,
  setCatalogFilter,
  toggleFeatured,
  useCatalogue,
  type CatalogueDeps,
} from "./catalogueState";
import { searchTextOf } from "./rowBlock";

const session = { host: "https://toko.id", token: "t" };
const shownRows = () => useCatalogue.getState().shown.toRows();

describe("rank and order", () => {
  it.each([
    [{ featured: 1 }, 2],
    [{ featured: "3", promotion: 1 }, 2],
    [{ promotion: 1 }, 1],
    [{ featured: 0, promotion: "0" }, 0],
    [{ featured: null, promotion: "x" }, 0],
  ])("%j ranks %i", (row, rank) => {
    expect(rankOf(row)).toBe(rank);
  });

  it("lists featured, then promoted, then the most viewed; the newest id within a tie", () => {
    const rows = [
      { id: 1, name: "a", views: 50 },
      { id: 2, name: "b", promotion: 1, views: 999 },
      { id: 3, name: "c", featured: 1 },
      { id: 4, name: "d", views: 50 },
      { id: 5, name: "e", views: 70 },
      { id: 6, name: "f", promotion: 1 },
      { id: 7, name: "g", featured: 1, views: 0 },
      { id: "8", name: "h" },
      "not a row",
    ];
    expect(
      prepareCatalog(rows)
        .toRows()
        .map((row) => row.id),
    ).toEqual([7, 3, 6, 2, 5, 4, 1, "8"]);
  });
});

describe("a scanned code the catalogue knows", () => {
  const entries = prepareCatalog([
    { id: 11, code: "IDM01", barcode: "8991002101104" },
    { id: 11, code: "IDM01", barcode: "8991002101111" },
    { id: 12, code: "TEH02", barcode: "8886008101053" },
    { id: 13, code: "SAMA", barcode: "555" },
    { id: 14, code: "555", barcode: null },
  ]);
  it.each([
    ["a unit barcode", "8991002101111", 11],
    ["a product code, on several unit rows", "IDM01", 11],
    ["with spaces around", " 8886008101053 ", 12],
    ["the barcode of one and the code of another", "555", null],
    ["part of a code", "89910021", null],
    ["nothing", "  ", null],
  ])("%s", (_case, code, id) => {
    expect(productWithCode(entries, code)).toBe(id);
  });
});

describe("filter", () => {
  const entries = prepareCatalog([
    { id: 1, name: "Indomie Goreng", code: "IDM01" },
    { id: 2, product_name: "Kopi Kapal Api", product_code: "KKA" },
    { id: 3, name: "Teh Botol", code: "TB" },
  ]);
  it.each([
    ["", [3, 2, 1]],
    ["  ", [3, 2, 1]],
    [" goreng ", [1]],
    ["KAPAL", [2]],
    ["kka", [2]],
    ["idm", [1]],
    ["o", [3, 2, 1]],
    ["xyz", []],
    // A match never joins the end of one field to the start of the next.
    ["gorengidm", []],
  ])("%j shows %j", (filter, ids) => {
    expect(
      filterCatalog(entries, filter)
        .toRows()
        .map((row) => row.id),
    ).toEqual(ids);
  });
});

describe("grid keys", () => {
  it.each<[number, GridKey, number, number, number]>([
    [1, "ArrowDown", 7, 15, 8], // card 2 → card 9 (zero-based 1 → 8)
    [11, "ArrowDown", 7, 15, 14], // card 12 of 15 → the last card
    [14, "ArrowRight", 7, 15, 14],
    [0, "ArrowLeft", 7, 15, 0],
    [3, "ArrowUp", 7, 15, 0],
    [9, "ArrowUp", 7, 15, 2],
    [0, "ArrowDown", 1, 3, 1],
    [0, "ArrowDown", 7, 0, 0],
  ])("from %i %s with %i columns of %i cards → %i", (from, key, columns, count, to) => {
    expect(moveInGrid(from, key, columns, count)).toBe(to);
  });

  it("counts the columns from the cards on the first card's row, also from a later rendered row", () => {
    const rowTops = (firstTop: number, columns: number, rows: number) =>
      Array.from(
        { length: columns * rows },
        (_, index) => firstTop + Math.floor(index / columns) * 190,
      );
    expect(countColumns(rowTops(0, 7, 3))).toBe(7);
    // Only rows 40 to 44 are rendered: the first rendered card starts a row.
    expect(countColumns(rowTops(40 * 190 - 3200, 7, 5))).toBe(7);
    expect(countColumns(rowTops(12, 1, 4))).toBe(1);
    expect(countColumns([])).toBe(1);
  });
});

describe("loading", () => {
  let saved: unknown[][];
  let savedRows: unknown[][];
  let later: Array<() => void>;
  function deps(overrides: Partial<CatalogueDeps>): CatalogueDeps {
    return {
      loadCatalog: () => Promise.resolve([]),
      saveCatalog: (_h, _w, rows) => {
        saved.push(rows);
        return Promise.resolve();
      },
      loadCatalogRows: () => Promise.resolve(null),
      saveCatalogRows: (_h, _w, rows) => {
        savedRows.push(rows);
        return Promise.resolve();
      },
      getDesktopProducts: () => Promise.resolve([]),
      setProductFeatured: () => Promise.resolve({ success: true }),
      later: (work) => later.push(work),
      ...overrides,
    };
  }

  beforeEach(() => {
    saved = [];
    savedRows = [];
    later = [];
    useSessionStore.setState({ session });
    useConfigStore.setState({ warehouseId: "2" });
    useChromeStore.getState().clearToast();
    resetCatalogue();
  });

  it("shows the cache first and keeps it when the refresh fails", async () => {
    let fail: (reason: unknown) => void = () => {};
    const load = loadCatalogue(
      session,
      "2",
      false,
      deps({
        loadCatalog: () => Promise.resolve([{ id: 1, name: "Cached" }]),
        getDesktopProducts: () => new Promise((_ok, no) => (fail = no)),
      }),
    );
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(useCatalogue.getState()).toMatchObject({ loading: false });
    expect(shownRows().map((row) => row.name)).toEqual(["Cached"]);
    fail(new Error("Koneksi API gagal: timeout"));
    await load;
    expect(shownRows().map((row) => row.name)).toEqual(["Cached"]);
    expect(useChromeStore.getState().toast.message).toBe("Koneksi API gagal: timeout");
    expect(saved).toEqual([]);
  });

  it("replaces the rows with the backend's and writes them after the paint", async () => {
    const fresh = [
      { id: 1, name: "A", views: 1 },
      { id: 2, name: "B", views: 5 },
    ];
    await loadCatalogue(
      session,
      "2",
      true,
      deps({ getDesktopProducts: () => Promise.resolve(fresh) }),
    );
    expect(shownRows().map((row) => row.id)).toEqual([2, 1]);
    expect(saved).toEqual([]);
    later.forEach((work) => work());
    expect(saved[0]).toEqual([fresh[1], fresh[0]]);
  });

  it("a featured product moves first, the filter clears, the rows are cached", async () => {
    await loadCatalogue(
      session,
      "2",
      false,
      deps({
        getDesktopProducts: () =>
          Promise.resolve([
            { id: 1, name: "Gula", views: 9 },
            { id: 2, name: "Garam", views: 1 },
          ]),
      }),
    );
    setCatalogFilter("gar");
    const [garam] = shownRows();
    let sent: unknown[] = [];
    await toggleFeatured(
      garam,
      deps({
        setProductFeatured: (...args) => {
          sent = args.slice(1);
          return Promise.resolve({ success: true });
        },
      }),
    );
    expect(sent).toEqual([2, true]);
    expect(useCatalogue.getState().filter).toBe("");
    expect(shownRows().map((row) => row.id)).toEqual([2, 1]);
    expect(useChromeStore.getState().toast.message).toBe("Garam ditambahkan ke Featured.");
    later.forEach((work) => work());
    expect(saved.at(-1)).toEqual([
      { id: 2, name: "Garam", views: 1, featured: 1 },
      { id: 1, name: "Gula", views: 9 },
    ]);
  });

  it("a refused featured change keeps the rows and says why", async () => {
    await loadCatalogue(
      session,
      "2",
      false,
      deps({ getDesktopProducts: () => Promise.resolve([{ id: 1, name: "Gula", featured: 1 }]) }),
    );
    const [gula] = shownRows();
    await toggleFeatured(
      gula,
      deps({ setProductFeatured: () => Promise.resolve({ status: "error" }) }),
    );
    expect(useChromeStore.getState().toast.message).toBe("Gagal mengubah Featured.");
    expect(shownRows()[0].featured).toBe(1);
  });

  /** Stored pages of `count` rows in shown order (ids count … 1), read as the panel asks. */
  function pages(count: number) {
    const stored = Array.from({ length: count }, (_, index) => ({
      id: count - index,
      name: `Produk ${count - index}`,
    }));
    const asked: Array<[number, number]> = [];
    return {
      asked,
      loadCatalogRows: (_h: string, _w: string, offset: number, limit: number) => {
        asked.push([offset, limit]);
        return Promise.resolve(stored.slice(offset, offset + limit));
      },
    };
  }
  const settle = () => new Promise((resolve) => setTimeout(resolve, 20));

  it("paints the first page of the stored pages, then reads the rest in chunks", async () => {
    const count = FIRST_PAGE + CHUNK + 7;
    const stored = pages(count);
    let answer: (rows: unknown[]) => void = () => {};
    const load = loadCatalogue(
      session,
      "2",
      false,
      deps({
        loadCatalogRows: stored.loadCatalogRows,
        loadCatalog: () => Promise.reject(new Error("the whole list is never read")),
        getDesktopProducts: () => new Promise((ok) => (answer = ok)),
      }),
    );
    await settle();
    expect(stored.asked[0]).toEqual([0, FIRST_PAGE]);
    expect(useCatalogue.getState().loading).toBe(false);
    for (let round = 0; round < 10 && useCatalogue.getState().shown.length < count; round += 1) {
      await settle();
    }
    const shown = shownRows().map((row) => row.id);
    expect(shown).toHaveLength(count);
    expect(shown[0]).toBe(count);
    expect(shown.at(-1)).toBe(1);
    setCatalogFilter("produk 1");
    await settle();
    expect(shownRows().every((row) => searchTextOf(row).includes("produk 1"))).toBe(true);
    answer([{ id: 9, name: "Baru" }]);
    await load;
    later.forEach((work) => work());
    await settle();
    expect(savedRows.at(-1)).toEqual([{ id: 9, name: "Baru" }]);
  });

  it("a featured change while the cache is still read is not written over the cache", async () => {
    const stored = pages(FIRST_PAGE + CHUNK);
    const load = loadCatalogue(
      session,
      "2",
      false,
      deps({
        // The second chunk never comes.
        loadCatalogRows: (host, warehouse, offset, limit) =>
          offset === 0
            ? stored.loadCatalogRows(host, warehouse, offset, limit)
            : new Promise(() => {}),
        getDesktopProducts: () => new Promise(() => {}),
      }),
    );
    await Promise.resolve();
    await new Promise((resolve) => setTimeout(resolve, 0));
    const [first] = shownRows();
    expect(useCatalogue.getState().shown.length).toBeLessThan(FIRST_PAGE + CHUNK);
    await toggleFeatured(first, deps({}));
    expect(shownRows()[0].featured).toBe(1);
    later.forEach((work) => work());
    await settle();
    expect(saved).toEqual([]);
    expect(savedRows).toEqual([]);
    void load;
  });

  it("without stored pages the whole cached list is shown and stored in pages for the next start", async () => {
    await loadCatalogue(
      session,
      "2",
      false,
      deps({
        loadCatalog: () =>
          Promise.resolve([
            { id: 1, name: "A" },
            { id: 2, name: "B" },
          ]),
        getDesktopProducts: () => Promise.reject(new Error("offline")),
      }),
    );
    expect(shownRows().map((row) => row.id)).toEqual([2, 1]);
    later.forEach((work) => work());
    expect(savedRows).toEqual([
      [
        { id: 2, name: "B" },
        { id: 1, name: "A" },
      ],
    ]);
    expect(saved).toEqual([]);
  });
});
