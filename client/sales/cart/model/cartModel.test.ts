import { describe, expect, it } from "vitest";
import { decodeStockCheckRows } from "../../../core/records/product";
import {
  applyStockFacts,
  cartTotals,
  commitQty,
  isSameCartLine,
  lineDetailText,
  lineStatus,
  lineSubtotal,
  mergeCartLine,
  stepQty,
  typeQty,
} from "./cartModel";
import { testLine } from "./testLines";

describe("line subtotal", () => {
  it.each([
    ["price × qty", {}, 3, 30000],
    ["discount per unit", { discount: 500 }, 2, 19000],
    ["item tax for the whole line", { item_tax: 1100 }, 2, 21100],
    ["no rounding of odd amounts", { salePrice: 333.5, discount: 0.25 }, 3, 999.75],
    ["topup: nominal + fee + admin", { txn_kind: "topup", fee: 1500 }, 50000, 51500],
    [
      "nominal with konversi 0 counts 1",
      { txn_kind: "txn:digital", konversi: 0, admin: 1500 },
      20000,
      21500,
    ],
    ["discount above price is not clamped", { discount: 12000 }, 1, -2000],
  ])("%s", (_name, fields, qty, expected) => {
    expect(lineSubtotal(testLine({ ...fields, qty }))).toBe(expected);
  });
});

describe("line status", () => {
  const flags = (fields: Record<string, unknown>) => {
    const status = lineStatus(testLine(fields));
    return Object.entries(status)
      .filter(([, on]) => on)
      .map(([name]) => name)
      .sort()
      .join(" ");
  };
  it.each([
    ["a plain line", {}, ""],
    [
      "3 cartons of 12 against 30 pieces (base units)",
      { qty: 3, konversi: 12, available_stock: 30 },
      "danger exceed",
    ],
    ["2 cartons of 12 against 30 pieces", { qty: 2, konversi: 12, available_stock: 30 }, ""],
    ["exactly the stock", { qty: 30, available_stock: 30 }, ""],
    ["no stock figure is never exceed", { qty: 999 }, ""],
    ["a null stock figure is never exceed", { qty: 999, available_stock: null }, ""],
    ["non-stock kinds never exceed", { txn_kind: "semi_digital", qty: 9, available_stock: 0 }, ""],
    ["nominal kinds never exceed", { txn_kind: "topup", qty: 50000, available_stock: 0 }, ""],
    ["kind stock compares", { txn_kind: "stock", qty: 2, available_stock: 1 }, "danger exceed"],
    ["quantity 0", { qty: 0 }, "danger invalid"],
    ["not found by the stock check", { correctionMissing: true }, "danger invalid"],
    ["net 9500 below cost 9600", { discount: 500, cost_price: 9600 }, "belowCost warning"],
    ["net below average cost", { avg_hpp: 10001 }, "belowCost warning"],
    ["no cost figures: never below cost", { salePrice: 1 }, ""],
    [
      "nominal kinds never below cost",
      { txn_kind: "tarik_tunai", salePrice: 0, cost_price: 5 },
      "",
    ],
    [
      "below cost and exceed: danger only",
      { cost_price: 20000, qty: 2, available_stock: 1 },
      "belowCost danger exceed",
    ],
    ["a discount above the price is invalid", { discount: 10001 }, "danger invalid"],
    ["a discount of the whole price is a free line", { discount: 10000 }, ""],
  ])("%s", (_name, fields, expected) => {
    expect(flags(fields)).toBe(expected);
  });
});

describe("merging", () => {
  it.each([
    ["same id as text and unit id", { id: 7, unitId: 2 }, { id: "7", unitId: "2" }, true],
    ["other unit", { id: 7, unitId: 2 }, { id: 7, unitId: 3 }, false],
    [
      "unit key falls back to product_unit_id",
      { id: 7, unitId: null, product_unit_id: 4 },
      { id: 7, unitId: null, product_unit_id: "4" },
      true,
    ],
    [
      "then to the unit name",
      { id: 7, unitId: null, unit: "dus" },
      { id: 7, unitId: null, unit: "pcs" },
      false,
    ],
    ["other product", { id: 7 }, { id: 8 }, false],
  ])("%s", (_name, a, b, same) => {
    expect(isSameCartLine(testLine(a), testLine(b))).toBe(same);
  });

  it("adds quantity to the same line, moves it to the top and takes only the fresh facts", () => {
    const first = testLine({ id: 1 });
    const old = testLine({
      id: 2,
      qty: 2,
      salePrice: 9000,
      discount: 100,
      serialNo: "SN-1",
      expiredProduct: "2027-01-31",
      available_stock: 50,
      cost_price: 7000,
      avg_hpp: 7100,
      correctionMissing: true,
    });
    const last = testLine({ id: 3 });
    const added = testLine({
      id: 2,
      qty: 3,
      salePrice: 12000,
      discount: 0,
      serialNo: "SN-2",
      expiredProduct: "",
      unit: "pieces",
      available_stock: 40,
      cost_price: 7500,
      avg_hpp: 7600,
      available_units: [{ unit_id: 1, unit_code: "pcs", price: 12000 }],
    });
    const merged = mergeCartLine([first, old, last], added);
    expect(merged.map((line) => line.id)).toEqual([2, 1, 3]);
    expect(merged[0]).toMatchObject({
      cartId: old.cartId,
      qty: 5,
      salePrice: 9000,
      discount: 100,
      unit: "pcs",
      serialNo: "SN-1",
      expiredProduct: "2027-01-31",
      available_stock: 40,
      cost_price: 7500,
      avg_hpp: 7600,
      available_units: added.available_units,
    });
    expect(merged[0].correctionMissing).toBeUndefined();
  });

  it("keeps the old stock figure when the new line has none; a new line goes on top", () => {
    const old = testLine({ id: 2, available_stock: 50 });
    expect(mergeCartLine([old], testLine({ id: 2 }))[0].available_stock).toBe(50);
    const other = testLine({ id: 9 });
    expect(mergeCartLine([old], other)).toEqual([other, old]);
  });
});

describe("quantity field", () => {
  it.each([
    ["typing digits sets qty at once", "12", { qty: 12, pending: "12" }],
    ["non-digits are stripped", "1a2", { qty: 12, pending: "12" }],
    ["typing 0 makes the line invalid until committed", "0", { qty: 0, pending: "0" }],
    ["an emptied field keeps qty", "", { qty: 4, pending: "" }],
  ])("%s", (_name, typed, expected) => {
    const result = typeQty(testLine({ qty: 4 }), typed);
    expect({ qty: result.line.qty, pending: result.pending }).toEqual(expected);
  });

  it.each([
    ["pending 7", 4, "7", 7],
    ["pending 0 commits as 1", 4, "0", 1],
    ["empty pending commits as 1", 4, "", 1],
    ["no pending keeps qty", 4, undefined, 4],
    ["qty 0 without pending becomes 1", 0, undefined, 1],
  ])("commit: %s", (_name, qty, pending, expected) => {
    expect(commitQty(testLine({ qty }), pending).qty).toBe(expected);
  });

  it("steps by one, never below 1, with no upper bound", () => {
    expect(stepQty(testLine({ qty: 1 }), -1).qty).toBe(1);
    expect(stepQty(testLine({ qty: 0 }), -1).qty).toBe(1);
    expect(stepQty(testLine({ qty: 5, available_stock: 5 }), 1).qty).toBe(6);
    expect(stepQty(testLine({ txn_kind: "topup", qty: 50000 }), 1).qty).toBe(50001);
  });
});

describe("display", () => {
  it.each([
    ["plain", {}, "1# 10.000 / pcs × 2 = 20.000"],
    ["with discount", { discount: 500 }, "1# 10.000 - 500 = 9.500 / pcs × 2 = 19.000"],
    [
      "nominal",
      { txn_kind: "topup", fee: 1500, qty: 50000 },
      "1# Nominal: 50.000 • Fee: 1.500 • Admin: 0 = 51.500",
    ],
  ])("%s", (_name, fields, text) => {
    expect(lineDetailText(testLine({ qty: 2, ...fields }), 1)).toBe(text);
  });

  it("totals count lines, quantities and problem lines", () => {
    const lines = [
      testLine({ qty: 2 }),
      testLine({ qty: 3, salePrice: 5000, cost_price: 6000 }),
      testLine({ txn_kind: "topup", qty: 50000, fee: 1500 }),
    ];
    expect(cartTotals(lines)).toEqual({
      total: 20000 + 15000 + 51500,
      lineCount: 3,
      quantitySum: 50005,
      problemCount: 1,
    });
  });
});

describe("stock check facts", () => {
  const carton = {
    unit_id: 3,
    unit_code: "dus",
    konversi: 40,
    price: 110000,
    cost: 96000,
    avg_hpp: 98000,
  };
  const rows = decodeStockCheckRows([
    {
      product_id: "1",
      found: true,
      quantity: "25",
      cost_price: 2400,
      avg_hpp: 2450,
      available_units: [
        { unit_id: 1, unit_code: "pcs", konversi: 1, cost: 2400, avg_hpp: 2450 },
        carton,
      ],
    },
    { id: 2, found: false },
  ]);

  it("takes the unit entry's cost and average cost for a carton line", () => {
    const line = testLine({ id: 1, unitId: 3, konversi: 40, salePrice: 100000 });
    const [updated] = applyStockFacts([line], new Set([line.cartId]), rows);
    expect(updated).toMatchObject({
      available_stock: 25,
      cost_price: 96000,
      avg_hpp: 98000,
      correctionMissing: false,
    });
    expect(lineStatus(updated).belowCost).toBe(false);
    const cheap = testLine({ id: 1, unitId: 3, konversi: 40, salePrice: 97000 });
    expect(lineStatus(applyStockFacts([cheap], new Set([cheap.cartId]), rows)[0]).belowCost).toBe(
      true,
    );
  });

  it("falls back to the row's figures, marks missing products, leaves lines without a row", () => {
    const pcs = testLine({ id: 1, unitId: 99, cost_price: 1, avg_hpp: 1 });
    const gone = testLine({ id: 2 });
    const unknown = testLine({ id: 3, available_stock: 8 });
    const checked = new Set([pcs, gone, unknown].map((line) => line.cartId));
    const [a, b, c] = applyStockFacts([pcs, gone, unknown], checked, rows);
    expect(a).toMatchObject({ cost_price: 2400, avg_hpp: 2450, available_stock: 25 });
    expect(lineStatus(b).invalid).toBe(true);
    expect(c).toBe(unknown);
  });

  it("keeps the customer's last prices from the line unless the check sends its own", () => {
    const line = testLine({
      id: 1,
      available_units: [
        { unit_id: 1, unit_code: "pcs", last_customer_price: 9000 },
        { unit_id: 3, unit_code: "dus", last_customer_price: null },
      ],
    });
    const lastPrices = (checkRows: ReturnType<typeof decodeStockCheckRows>) =>
      applyStockFacts([line], new Set([line.cartId]), checkRows)[0].available_units.map(
        (entry) => entry.last_customer_price,
      );
    expect(lastPrices(rows)).toEqual([9000, null]);
    const priced = decodeStockCheckRows([
      {
        product_id: 1,
        available_units: [
          { unit_id: 1, unit_code: "pcs", last_customer_price: 8500 },
          { ...carton, last_customer_price: 105000 },
        ],
      },
    ]);
    expect(lastPrices(priced)).toEqual([8500, 105000]);
  });

  it("applies to the cart as it is now: edits and new lines made meanwhile stay", () => {
    const checkedLine = testLine({ id: 1, qty: 1 });
    const edited = { ...checkedLine, qty: 7 };
    const addedMeanwhile = testLine({ id: 1, unitId: 3, cost_price: 5 });
    const result = applyStockFacts([addedMeanwhile, edited], new Set([checkedLine.cartId]), rows);
    expect(result[0]).toBe(addedMeanwhile);
    expect(result[1]).toMatchObject({ qty: 7, available_stock: 25 });
  });
});
