import { describe, expect, it } from "vitest";
import {
  decodeLastPriceRows,
  decodeProductDetail,
  decodeProductRow,
  decodeProductRows,
  decodeStockCheckRow,
  decodeUnitEntry,
  productPrice,
} from "./product";

describe("product rows", () => {
  it("turns numeric text into numbers and keeps members it does not know", () => {
    const row = decodeProductRow({
      id: "15",
      name: "Kopi Susu",
      code: 899100,
      unit_price: "12500.00",
      available_stock: "48",
      featured: "1",
      views: "230",
      product_unit_code: "PCS",
      alert_quantity: "5",
    });
    expect(row).toMatchObject({
      id: "15",
      name: "Kopi Susu",
      code: "899100",
      unit_price: 12500,
      available_stock: 48,
      featured: 1,
      views: 230,
      product_unit_code: "PCS",
      alert_quantity: "5",
    });
  });

  it("reads missing members as their defaults, and leaves optional numbers absent", () => {
    const row = decodeProductRow({ id: 3 });
    expect(row).toMatchObject({
      id: 3,
      name: "",
      product_name: "",
      code: "",
      product_code: "",
      product_unit_code: "",
      txn_kind: "",
      featured: 0,
      promotion: 0,
      views: 0,
      image_url: "",
      available_units: [],
    });
    for (const member of ["unit_price", "price", "available_stock", "quantity", "konversi"]) {
      expect(row).not.toHaveProperty(member);
    }
  });

  it("survives members of the wrong type", () => {
    const row = decodeProductRow({
      id: 4,
      name: { first: "x" },
      unit_price: "Rp 5.000",
      price: [1],
      featured: true,
      available_units: "PCS,BOX",
      unit: { id: 2 },
    });
    expect(row).toMatchObject({ id: 4, name: "", featured: 0, available_units: [], unit: null });
    expect(row).not.toHaveProperty("unit_price");
    expect(row).not.toHaveProperty("price");
  });

  it("leaves out rows without an id and anything that is not a list", () => {
    expect(
      decodeProductRows([{ id: 1 }, { name: "no id" }, "x", null, { id: "" }, { id: "2" }]),
    ).toEqual([expect.objectContaining({ id: 1 }), expect.objectContaining({ id: "2" })]);
    expect(decodeProductRows({ data: [{ id: 1 }] })).toEqual([]);
    expect(decodeProductDetail("not a product")).toBeNull();
  });
});

describe("a product's price", () => {
  it.each([
    ["the unit price first", { unit_price: "1500", price: 2000 }, 1500],
    ["a unit price of 0 as a price", { unit_price: 0, price: 2000 }, 0],
    ["the price when the unit price is empty", { unit_price: "", price: "2000" }, 2000],
    ["the price when the unit price is unreadable", { unit_price: "1.500.000", price: 2000 }, 2000],
    ["nothing when neither is sent", {}, undefined],
  ])("takes %s", (_name, fields, price) => {
    const row = decodeProductRow({ id: 1, ...fields });
    expect(row && productPrice(row)).toBe(price);
  });
});

describe("unit entries", () => {
  it.each([
    [
      "numeric text",
      {
        unit_id: "2",
        unit_code: "BOX",
        unit_name: "Box",
        price: "120000",
        konversi: "12",
        cost: "96000",
        promo_active: "1",
      },
      {
        unit_id: "2",
        unit_code: "BOX",
        unit_name: "Box",
        price: 120000,
        konversi: 12,
        cost: 96000,
        promo_active: true,
      },
    ],
    [
      "average cost under its other name",
      { unit_id: 1, avg_cost: "950.5" },
      {
        unit_id: 1,
        unit_code: "",
        unit_name: "",
        promo_active: false,
        avg_hpp: 950.5,
        avg_cost: "950.5",
      },
    ],
    [
      "no last price for this customer",
      { unit_id: 1, last_customer_price: null },
      { unit_id: 1, last_customer_price: null },
    ],
    ["wrong types", { unit_id: [], price: "n/a", konversi: {} }, { unit_id: null, unit_code: "" }],
  ])("%s", (_name, raw, expected) => {
    expect(decodeUnitEntry(raw)).toMatchObject(expected);
  });

  it("leaves absent numbers absent, so a line can fall back to the product's", () => {
    const entry = decodeUnitEntry({ unit_id: 1, price: "" });
    expect(entry).not.toHaveProperty("price");
    expect(entry).not.toHaveProperty("konversi");
    expect(entry).not.toHaveProperty("last_customer_price");
  });
});

describe("last prices and stock-check rows", () => {
  it("reads last prices", () => {
    expect(
      decodeLastPriceRows([{ unit_id: 2, unit_code: "BOX", last_customer_price: "118000" }, 5]),
    ).toEqual([{ unit_id: 2, unit_code: "BOX", last_customer_price: 118000 }]);
  });

  it.each([
    [
      { product_id: "9", found: false },
      { product_id: "9", found: false },
    ],
    [
      { id: 9, found: 0 },
      { product_id: 9, found: false },
    ],
    [
      { product_id: 9, found: "1", quantity: "30" },
      { product_id: 9, found: true, quantity: 30 },
    ],
    // Only an explicit "not found" marks a line; an unreadable flag does not.
    [{ product_id: 9 }, { product_id: 9, found: true }],
    [
      { product_id: 9, found: "maybe" },
      { product_id: 9, found: true },
    ],
    [
      {
        product_id: 9,
        cost: "9600",
        avg_cost: "9400",
        available_units: [{ unit_id: 1, cost: "800" }],
      },
      {
        product_id: 9,
        found: true,
        cost: 9600,
        avg_cost: 9400,
        available_units: [expect.objectContaining({ cost: 800 })],
      },
    ],
  ])("%j", (raw, expected) => {
    expect(decodeStockCheckRow(raw)).toEqual(expected);
  });

  it("keeps the line's units unless the row brings a list", () => {
    expect(decodeStockCheckRow({ product_id: 1, available_units: "none" })).not.toHaveProperty(
      "available_units",
    );
    expect(decodeStockCheckRow({ product_id: 1, available_units: [] })?.available_units).toEqual(
      [],
    );
  });
});
