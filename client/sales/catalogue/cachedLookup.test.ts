import { describe, expect, it } from "vitest";
import { findCachedProducts, type CachedDetails } from "./cachedLookup";
import { prepareCatalog } from "./catalogueModel";

// Rows as the warehouse list carries them: the sale unit's barcode only.
const indomie = {
  id: 1,
  name: "Indomie Goreng",
  product_name: "Indomie Goreng",
  code: "8991000000010",
  product_code: "8991000000010",
  barcode: "8991000000010",
  unit: 1,
  product_unit_id: 1,
  product_unit_code: "pcs",
  unit_code: "pcs",
  unit_price: 3500,
  price: 3500,
  available_stock: 40,
};
const sedaap = {
  ...indomie,
  id: 2,
  name: "Mie Sedaap Goreng",
  product_name: "Mie Sedaap Goreng",
  code: "8991000000027",
  product_code: "8991000000027",
  barcode: "8991000000027",
};
const teh = {
  ...indomie,
  id: 3,
  name: "Teh Botol",
  product_name: "Teh Botol",
  code: "TB-01",
  product_code: "TB-01",
  barcode: "8991000000034",
};
// Indomie's detail, kept from a pick made online: its carton has its own code and barcode.
const indomieDetail = {
  ...indomie,
  available_units: [
    {
      unit_id: 1,
      unit_code: "pcs",
      unit_name: "Pcs",
      price: 3500,
      konversi: 1,
      barcode: "8991000000010",
    },
    {
      unit_id: 3,
      unit_code: "IDM-DUS",
      unit_name: "Dus",
      price: 130000,
      konversi: 40,
      barcode: "8993000000010",
    },
  ],
};
// A product picked online whose warehouse list was never cached.
const kopi = {
  id: 9,
  name: "Kopi Kapal Api",
  code: "8991000000099",
  product_code: "8991000000099",
  unit: 1,
  unit_price: 1500,
  available_units: [{ unit_id: 1, unit_code: "pcs", price: 1500, barcode: "8991000000099" }],
};

const entries = prepareCatalog([indomie, sedaap, teh]);
const details: CachedDetails = new Map([
  ["1", indomieDetail],
  ["9", kopi],
]);

describe("finding products in the local cache", () => {
  it.each([
    ["a barcode", "8991000000027", [[2, 1, 3500]]],
    ["a product code, blanks around it", "  TB-01 ", [[3, 1, 3500]]],
    ["a unit code", "IDM-DUS", [[1, 3, 130000]]],
    ["a unit barcode: that unit's row", "8993000000010", [[1, 3, 130000]]],
    ["a product known only by its detail", "8991000000099", [[9, 1, 1500]]],
    [
      "the words of a name, in the catalogue's order",
      "mie goreng",
      [
        [2, 1, 3500],
        [1, 1, 3500],
      ],
    ],
    [
      "the sale unit's code, shared by several",
      "pcs",
      [
        [3, 1, 3500],
        [2, 1, 3500],
        [1, 1, 3500],
        [9, 1, 1500],
      ],
    ],
    ["nothing", "8990000000000", []],
    ["an empty text", "   ", []],
  ])("%s", (_case, term, expected) => {
    const rows = findCachedProducts(entries, details, term);
    expect(rows.map((row) => [row.id, row.unit, row.unit_price])).toEqual(expected);
  });

  it("an exact code wins over names that contain it", () => {
    const named = prepareCatalog([{ ...sedaap, name: "Paket TB-01" }, teh]);
    expect(findCachedProducts(named, new Map(), "TB-01").map((row) => row.id)).toEqual([3]);
  });

  it("a unit row carries that unit's members for the line", () => {
    const [row] = findCachedProducts(entries, details, "8993000000010");
    expect(row).toMatchObject({
      product_unit_id: 3,
      product_unit_code: "IDM-DUS",
      unit_name: "Dus",
      konversi: 40,
      barcode: "8993000000010",
      available_stock: 40,
    });
  });

  it("finds nothing when nothing is cached", () => {
    expect(findCachedProducts(prepareCatalog([]), new Map(), "8991000000010")).toEqual([]);
  });

  it("lists at most the search's ten rows", () => {
    const many = prepareCatalog(
      Array.from({ length: 25 }, (_, i) => ({ id: i + 1, name: `Roti ${i}`, code: `R${i}` })),
    );
    expect(findCachedProducts(many, new Map(), "roti")).toHaveLength(10);
  });
});
