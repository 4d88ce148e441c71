import { describe, expect, it } from "vitest";
import {
  decodeLastPriceRows,
  decodeProductRow,
  decodeStockCheckRows,
  type ProductRow,
} from "../../../core/records/product";
import { lineStatus } from "../../cart/model/cartModel";
import { buildCartLine } from "./buildLine";

const units = [
  {
    unit_id: 1,
    unit_code: "pcs",
    unit_name: "Pcs",
    konversi: 1,
    price: 3500,
    cost: 2800,
    avg_hpp: 2900,
  },
  {
    unit_id: 3,
    unit_code: "dus",
    unit_name: "Dus",
    konversi: 40,
    price: 130000,
    cost: 112000,
    avg_hpp: 116000,
  },
];

function row(fields: Record<string, unknown>): ProductRow {
  return decodeProductRow({ id: 11, name: "Indomie Goreng", ...fields }) as ProductRow;
}

const detail = row({
  unit: 1,
  product_unit_id: 1,
  unit_code: "pcs",
  unit_price: 3500,
  konversi: 1,
  available_stock: 120,
  cost_price: 2800,
  avg_hpp: 2900,
  available_units: units,
  alert_quantity: 10,
});

describe("a new line from a pick", () => {
  it("takes the unit of the row that matched: a carton barcode adds a carton", () => {
    const carton = row({
      unit: 3,
      product_unit_id: 3,
      product_unit_code: "dus",
      unit_price: 130000,
    });
    const line = buildCartLine({ picked: carton, detail, lastPrices: [], stockRows: [] });
    expect(line).toMatchObject({
      unitId: 3,
      unit: "Dus",
      konversi: 40,
      salePrice: 130000,
      product_unit_id: 3,
      product_unit_code: "dus",
      cost_price: 112000,
      avg_hpp: 116000,
      qty: 1,
      discount: 0,
      serialNo: "",
      expiredProduct: "",
      displayName: "Indomie Goreng",
      alert_quantity: 10,
    });
    expect(line.cartId).toMatch(/^11-\d+$/);
  });

  it.each([
    ["the picked row names no unit: the detail's", {}, 1, "Pcs", 3500],
    ["a unit the detail does not list: the first entry", { unit: 99 }, 1, "Pcs", 3500],
  ])("default unit when %s", (_name, fields, unitId, unit, price) => {
    const line = buildCartLine({ picked: row(fields), detail, lastPrices: [], stockRows: [] });
    expect(line).toMatchObject({ unitId, unit, salePrice: price });
  });

  it.each([
    ["the detail's unit price", { unit_price: 4000, price: 4100 }, {}, 4000],
    ["the detail's price", { price: 4100 }, {}, 4100],
    ["the picked row's unit price", {}, { unit_price: 4200 }, 4200],
    ["nothing: 0", {}, {}, 0],
  ])("without units the price is %s", (_name, detailFields, pickedFields, price) => {
    const line = buildCartLine({
      picked: row(pickedFields),
      detail: row(detailFields),
      lastPrices: [],
      stockRows: [],
    });
    expect(line).toMatchObject({ salePrice: price, unit: "pcs", konversi: 1 });
    expect(line.unitId).toBeUndefined();
  });

  it("fee and admin of a nominal kind", () => {
    const topup = row({ txn_kind: "topup", price: 1, fee: 1500 });
    expect(
      buildCartLine({ picked: topup, detail: topup, lastPrices: [], stockRows: [] }),
    ).toMatchObject({
      fee: 1500,
      admin: 0,
    });
    const cash = row({ txn_kind: "tarik_tunai", price: 5000 });
    expect(buildCartLine({ picked: cash, detail: cash, lastPrices: [], stockRows: [] }).fee).toBe(
      5000,
    );
  });

  it("adds the customer's last price to each unit by id or by code", () => {
    const lastPrices = decodeLastPriceRows([
      { unit_id: "3", unit_code: "x", last_customer_price: "125000" },
      { unit_id: 7, unit_code: "pcs", last_customer_price: 3400 },
    ]);
    const line = buildCartLine({ picked: row({}), detail, lastPrices, stockRows: [] });
    expect(line.available_units.map((unit) => unit.last_customer_price)).toEqual([3400, 125000]);
    const none = buildCartLine({ picked: row({}), detail, lastPrices: [], stockRows: [] });
    expect(none.available_units.map((unit) => unit.last_customer_price)).toEqual([null, null]);
  });

  it("applies the stock check: stock, the unit's costs, not found", () => {
    const stockRows = decodeStockCheckRows([
      {
        product_id: 11,
        found: true,
        quantity: 30,
        cost_price: 3000,
        avg_hpp: 3100,
        available_units: [{ unit_id: 3, cost: 120000, avg_cost: 124000 }],
      },
    ]);
    const carton = row({ unit: 3 });
    const line = buildCartLine({ picked: carton, detail, lastPrices: [], stockRows });
    expect(line).toMatchObject({
      available_stock: 30,
      cost_price: 120000,
      avg_hpp: 124000,
      correctionMissing: false,
    });
    expect(lineStatus(line).belowCost).toBe(false);
    expect(lineStatus({ ...line, qty: 1 }).exceed).toBe(true);

    const pcs = buildCartLine({ picked: row({}), detail, lastPrices: [], stockRows });
    expect(pcs).toMatchObject({ cost_price: 3000, avg_hpp: 3100 });

    const missing = decodeStockCheckRows([{ product_id: "11", found: false }]);
    const gone = buildCartLine({ picked: row({}), detail, lastPrices: [], stockRows: missing });
    expect(gone).toMatchObject({ correctionMissing: true, available_stock: 120, cost_price: 2800 });
    expect(lineStatus(gone).invalid).toBe(true);
  });
});
