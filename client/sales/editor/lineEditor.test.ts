import { beforeEach, describe, expect, it } from "vitest";
import { useWorkStore } from "../../core/state/work";
import { testLine } from "../cart/model/testLines";
import { useCartUi } from "../cart/model/cartState";
import { editLine, openLineEditor, saveLineEditor, useLineEditor } from "./editorState";
import {
  checkLineForSave,
  priceComparison,
  stepEditorQty,
  stepUnit,
  stockPill,
  typeEditorQty,
} from "./lineEditorModel";

const units = [
  {
    unit_id: 1,
    unit_code: "pcs",
    unit_name: "",
    konversi: 1,
    price: 100000,
    regular_price: 100000,
    promo_active: false,
  },
  {
    unit_id: 3,
    unit_code: "dus",
    unit_name: "Dus",
    konversi: 12,
    price: 1100000,
    regular_price: 1200000,
    promo_active: true,
  },
  { unit_id: 4, unit_code: "", unit_name: "", price: 0 },
];
const line = (fields: Record<string, unknown> = {}) =>
  testLine({
    salePrice: 100000,
    available_units: units,
    cost_price: 80000,
    available_stock: 50,
    alert_quantity: 24,
    ...fields,
  });

describe("excess-digit guard and saving", () => {
  it.each([
    ["399 999 against a unit of 100 000 passes", {}, 399999, true],
    ["400 000 is refused", {}, 400000, false],
    ["a unit without a price never refuses", { unitId: 4 }, 9999999, true],
    ["a line without a chosen unit never refuses", { unitId: 77 }, 9999999, true],
    ["nominal kinds never refuse", { txn_kind: "topup" }, 400000, true],
  ])("%s", (_name, fields, salePrice, ok) => {
    const check = checkLineForSave(line({ ...fields, salePrice }));
    expect(check.ok).toBe(ok);
    if (!check.ok) {
      expect(check.error).toBe(
        "Harga jual terlihat kelebihan digit. Periksa kembali sebelum masuk cart.",
      );
    }
  });

  it.each([
    ["an empty quantity saves as 1", "", 1],
    ["0 saves as 1", "0", 1],
    ["typed digits", "12", 12],
  ])("%s", (_name, typed, qty) => {
    const check = checkLineForSave(typeEditorQty(line({ qty: 5 }), typed));
    expect(check.ok && check.line.qty).toBe(qty);
    expect(check.ok && "qtyInput" in check.line).toBe(false);
  });
});

describe("quantity and unit in the editor", () => {
  it("an emptied quantity reads 0 until saved; + and − count from 1, else from the typed quantity", () => {
    const empty = typeEditorQty(line({ qty: 3 }), "");
    expect(empty).toMatchObject({ qty: 0, qtyInput: "" });
    expect(stepEditorQty(empty, 1)).toMatchObject({ qty: 2, qtyInput: "2" });
    expect(stepEditorQty(empty, -1)).toMatchObject({ qty: 1 });
    expect(stepEditorQty(typeEditorQty(line(), "7"), -1)).toMatchObject({ qty: 6, qtyInput: "6" });
    expect(stepEditorQty(typeEditorQty(line(), "7"), 1)).toMatchObject({ qty: 8, qtyInput: "8" });
  });

  it("arrows walk the unit list, clamped; price and konversi follow, cost stays", () => {
    const pcs = line({ unitId: 1 });
    const dus = stepUnit(pcs, 1);
    expect(dus).toMatchObject({
      unitId: 3,
      unit: "Dus",
      salePrice: 1100000,
      konversi: 12,
      cost_price: 80000,
    });
    expect(stockPill(dus).units).toBe(4);
    const third = stepUnit(dus, 1);
    // No price: the price stays; no konversi: 1; no name or code: "pcs".
    expect(third).toMatchObject({ unitId: 4, unit: "pcs", salePrice: 1100000, konversi: 1 });
    expect(stepUnit(third, 1).unitId).toBe(4);
    expect(stepUnit(pcs, -1).unitId).toBe(1);
    // An unknown unit counts as the first.
    expect(stepUnit(line({ unitId: 99 }), 1).unitId).toBe(3);
    const bare = line({ available_units: [] });
    expect(stepUnit(bare, 1)).toBe(bare);
  });

  it("stock pill in the chosen unit, low against the alert level", () => {
    expect(stockPill(line({ unitId: 1 }))).toEqual({ units: 50, low: false });
    expect(stockPill(line({ unitId: 3, konversi: 12, available_stock: 20 }))).toEqual({
      units: 1,
      low: true,
    });
    expect(stockPill(line({ available_stock: null, quantity: 7 }))).toEqual({
      units: 7,
      low: false,
    });
  });

  it.each([
    ["promo unit with its own price", { unitId: 3 }, { regular: 1200000, promo: 1100000 }],
    ["no promotion: '-'", { unitId: 1 }, { regular: 100000, promo: null }],
    [
      "promotion at the regular price: '-'",
      { unitId: 1, promotion: 1 },
      { regular: 100000, promo: null },
    ],
    [
      "a customer price without a promotion: '-'",
      {
        unitId: 5,
        available_units: [
          { unit_id: 5, unit_code: "pcs", price: 95000, regular_price: 100000, promo_active: 0 },
        ],
      },
      { regular: 100000, promo: null },
    ],
    ["no regular price: hidden", { unitId: 4 }, null],
    ["nominal kinds: hidden", { unitId: 1, txn_kind: "topup" }, null],
  ])("price comparison: %s", (_name, fields, expected) => {
    expect(priceComparison(line(fields))).toEqual(expected);
  });
});

describe("saving from the editor", () => {
  beforeEach(() => useCartUi.setState({ active: 1, pending: {} }));

  it("a new line that matches a cart line only adds its quantity", () => {
    const inCart = line({ id: 1, unitId: 1, qty: 2, salePrice: 95000, serialNo: "A1" });
    useWorkStore.setState({ cart: [testLine({ id: 9 }), inCart] });
    openLineEditor(line({ id: 1, unitId: 1 }), true, "pos");
    editLine((edited) => ({ ...typeEditorQty(edited, "3"), salePrice: 120000, serialNo: "B2" }));
    saveLineEditor();
    const [top] = useWorkStore.getState().cart;
    expect(top).toMatchObject({ cartId: inCart.cartId, qty: 5, salePrice: 95000, serialNo: "A1" });
    expect(useCartUi.getState().active).toBe(0);
    expect(useLineEditor.getState().line).toBeNull();
  });

  it("an existing line is replaced in place; a refused price keeps the editor open", () => {
    const first = line({ id: 1 });
    const second = line({ id: 2 });
    useWorkStore.setState({ cart: [first, second] });
    openLineEditor(second, false, "pos");
    editLine((edited) => ({ ...edited, salePrice: 400000 }));
    saveLineEditor();
    expect(useLineEditor.getState().error).not.toBe("");
    expect(useWorkStore.getState().cart[1].salePrice).toBe(100000);
    editLine((edited) => ({ ...edited, salePrice: 110000, discount: 5000 }));
    saveLineEditor();
    expect(useWorkStore.getState().cart.map((each) => [each.id, each.salePrice])).toEqual([
      [1, 100000],
      [2, 110000],
    ]);
  });
});
