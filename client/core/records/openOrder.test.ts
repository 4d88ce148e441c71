import { describe, expect, it } from "vitest";
import { decodeOpenOrderDetail, decodeOpenOrderItems, decodeOpenOrderRows } from "./openOrder";

describe("open-order rows", () => {
  it("reads rows with missing and odd members; a row without an id stays listed", () => {
    expect(
      decodeOpenOrderRows([
        {
          id: "9",
          suspend_note: "Ambil sore",
          customer: "Warung Bu Sri",
          date: "2026-12-14 09:00:00",
          total_formatted: "12.500",
          total: "12500",
        },
        { suspend_note: "tanpa id", total: "abc", customer_name: 5 },
        "not a row",
      ]),
    ).toEqual([
      {
        id: "9",
        suspend_note: "Ambil sore",
        customer: "Warung Bu Sri",
        customer_name: "",
        date: "2026-12-14 09:00:00",
        total_formatted: "12.500",
        total: 12500,
      },
      {
        id: null,
        suspend_note: "tanpa id",
        customer: "",
        customer_name: "5",
        date: "",
        total_formatted: "",
        total: 0,
      },
    ]);
  });

  it.each([[{ bills: [] }], ["bills"], [null]])("reads %j as no rows", (answer) => {
    expect(decodeOpenOrderRows(answer)).toEqual([]);
  });
});

describe("open-order detail", () => {
  it("reads the sale as text and ids, an empty one when missing", () => {
    expect(
      decodeOpenOrderDetail({
        sale: { id: 9, warehouse_id: 1, customer_id: "3", customer_phone: 812, note: null },
      }).sale,
    ).toEqual({
      id: 9,
      warehouse_id: "1",
      biller_id: "",
      customer_id: "3",
      customer: "",
      customer_name: "",
      customer_phone: "812",
      payment_term: "",
      note: "",
      staff_note: "",
    });
    expect(decodeOpenOrderDetail({ success: true, sale: [], items: "none" })).toMatchObject({
      sale: { id: null, customer_id: null, warehouse_id: "" },
      items: [],
    });
  });

  it("reads items: numbers from text, an unreadable number absent, other members kept", () => {
    const [item, bare] = decodeOpenOrderItems([
      {
        product_id: 10,
        quantity: "2",
        real_unit_price: "",
        unit_price: "3000",
        product_unit_id: 5,
        item_discount: "abc",
        discount: "100",
        option_id: 7,
        available_units: [{ unit_id: 5, price: "3000" }, "bad"],
      },
      { product_name: "Teh" },
      null,
    ]);
    expect(item).toMatchObject({
      product_id: 10,
      quantity: 2,
      unit_price: 3000,
      product_unit_id: 5,
      discount: 100,
      option_id: 7,
      available_units: [{ unit_id: 5, price: 3000 }],
    });
    expect(item).not.toHaveProperty("real_unit_price");
    expect(item).not.toHaveProperty("item_discount");
    expect(bare).toMatchObject({ product_id: null, product_name: "Teh", serial_no: "" });
    // An item that names no unit sends none on with its line.
    expect(bare).not.toHaveProperty("product_unit_id");
  });
});
