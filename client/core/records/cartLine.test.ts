import { afterEach, describe, expect, it, vi } from "vitest";
import {
  decodeCartLine,
  decodeCartLines,
  newCartId,
  withUniqueCartIds,
  type CartLine,
} from "./cartLine";
import { decodeCartSnapshot } from "./cartSnapshot";

afterEach(() => {
  vi.useRealTimers();
});

describe("newCartId", () => {
  it("is the product id and the time, and never repeats within the millisecond", () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(1_800_000_000_000);
    const ids = Array.from({ length: 50 }, () => newCartId(12));
    expect(new Set(ids).size).toBe(ids.length);
    expect(ids[0]).toMatch(/^12-\d{13}$/);
    expect(Number(ids[0].slice(3))).toBeGreaterThanOrEqual(1_800_000_000_000);
  });

  it("stays ahead when the clock steps back", () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(1_900_000_000_000);
    const first = newCartId("A");
    vi.setSystemTime(1_899_999_999_000);
    const second = newCartId("A");
    expect(Number(second.slice(2))).toBeGreaterThan(Number(first.slice(2)));
  });
});

const STORED_LINE = {
  cartId: "15-1800000000000",
  id: "15",
  displayName: "Kopi Susu",
  qty: 2,
  unit: "Box",
  unitId: "2",
  konversi: 12,
  salePrice: 120000,
  discount: 500,
  fee: 120000,
  admin: 0,
  serialNo: "",
  expiredProduct: "2027-01-31",
  available_units: [{ unit_id: "2", unit_code: "BOX", unit_name: "Box", price: 120000 }],
  available_stock: 48,
  cost_price: 96000,
  avg_hpp: 95000,
  product_code: "KS-01",
  product_unit_id: "1",
  alert_quantity: "5",
};

describe("decodeCartLine", () => {
  it("gives back a well-formed line as it was, through a JSON round trip", () => {
    const line = decodeCartLine(JSON.parse(JSON.stringify(STORED_LINE)));
    expect(line).toMatchObject(STORED_LINE);
    expect(decodeCartLine(JSON.parse(JSON.stringify(line)))).toEqual(line);
  });

  it.each([
    [
      "numeric text",
      { qty: "3", salePrice: "15000.5", konversi: "12", item_tax: "150" },
      { qty: 3, salePrice: 15000.5, konversi: 12, item_tax: 150 },
    ],
    ["a conversion of 0 or unreadable", { konversi: 0 }, { konversi: 1 }],
    ["a conversion of 0 or unreadable", { konversi: "abc" }, { konversi: 1 }],
    ["missing quantity and unit", { qty: undefined, unit: undefined }, { qty: 1, unit: "pcs" }],
    ["a transient quantity of 0 stays (the line shows invalid)", { qty: 0 }, { qty: 0 }],
    ["missing name", { displayName: "", name: "Kopi" }, { displayName: "Kopi" }],
    ["units that are not a list", { available_units: { 0: "x" } }, { available_units: [] }],
    [
      "cost figures of the wrong type",
      { cost_price: null, avg_hpp: "n/a" },
      { cost_price: 0, avg_hpp: 0 },
    ],
    ["a not-found mark as text", { correctionMissing: "1" }, { correctionMissing: true }],
  ])("%s", (_name, change, expected) => {
    expect(decodeCartLine({ ...STORED_LINE, ...change })).toMatchObject(expected);
  });

  it("leaves unknown stock absent and drops the editor's typed quantity", () => {
    const line = decodeCartLine({
      ...STORED_LINE,
      available_stock: null,
      item_tax: "",
      qtyInput: "7",
    });
    expect(line).not.toHaveProperty("available_stock");
    expect(line).not.toHaveProperty("item_tax");
    expect(line).not.toHaveProperty("qtyInput");
  });

  it.each([
    [null],
    ["line"],
    [[STORED_LINE]],
    [{ ...STORED_LINE, id: undefined }],
    [{ ...STORED_LINE, id: "" }],
    [{ ...STORED_LINE, id: {} }],
  ])("refuses %j", (value) => {
    expect(decodeCartLine(value)).toBeNull();
  });
});

describe("restoring a cart snapshot", () => {
  it("drops malformed lines and gives lines without a key a fresh, distinct one", () => {
    const { cart } = decodeCartSnapshot({
      cart: [
        { id: 1, displayName: "Teh", qty: 1 },
        "garbage",
        { id: 1, displayName: "Teh", qty: 2, cartId: "" },
        { qty: 5 },
        STORED_LINE,
      ],
      customer: null,
    });
    expect(cart.map((line) => line.displayName)).toEqual(["Teh", "Teh", "Kopi Susu"]);
    expect(cart[0].cartId).toMatch(/^1-\d+$/);
    expect(new Set(cart.map((line) => line.cartId)).size).toBe(3);
    expect(cart[2].cartId).toBe(STORED_LINE.cartId);
  });

  it("makes repeated keys distinct, keeping the first", () => {
    const lines = decodeCartLines([
      { ...STORED_LINE, cartId: "open-5-15-2" },
      { ...STORED_LINE, cartId: "open-5-15-2" },
      { ...STORED_LINE, cartId: "open-5-15-2-2" },
      { ...STORED_LINE, cartId: "open-5-15-2" },
    ]);
    expect(lines.map((line) => line.cartId)).toEqual([
      "open-5-15-2",
      "open-5-15-2-3",
      "open-5-15-2-2",
      "open-5-15-2-4",
    ]);
  });

  it("returns the same lines when every key is already distinct", () => {
    const lines = [decodeCartLine(STORED_LINE)] as CartLine[];
    expect(withUniqueCartIds(lines)[0]).toBe(lines[0]);
  });

  it.each([
    [
      "an id",
      { id: 8, name: "Budi", payment_term: 30 },
      { id: 8, name: "Budi", company: "", payment_term: "30" },
    ],
    ["no id", { name: "Budi" }, null],
    ["an empty id", { id: "", name: "Budi" }, null],
    ["not a record", "Budi", null],
  ])("a stored customer with %s", (_name, customer, expected) => {
    const restored = decodeCartSnapshot({ cart: [], customer }).customer;
    if (expected === null) expect(restored).toBeNull();
    else expect(restored).toMatchObject(expected);
  });

  it.each([[undefined], [null], ["{}"], [[]], [{ cart: "lines", customer: [] }]])(
    "reads %j as an empty cart without a customer",
    (snapshot) => {
      expect(decodeCartSnapshot(snapshot)).toEqual({ cart: [], customer: null });
    },
  );
});
