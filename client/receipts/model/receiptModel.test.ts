import { describe, expect, it } from "vitest";
import { mapPrintData, receiptFigures } from "./receiptModel";

const row = (fields: Record<string, unknown>) => ({ inv: {}, rows: [fields] });
const payment = (fields: Record<string, unknown>) => ({ payments: [fields] });

describe("mapPrintData rows", () => {
  it.each([
    [
      "nominal flag 1 with fee and admin",
      { is_nominal_row: 1, unit_quantity: 500000, fee: 5000, admin: 2500, quantity: 1 },
      { qty: 500000, unit: "Rp", salePrice: 7500 },
    ],
    [
      "nominal by quantity 0 and a unit quantity",
      { fee: 0, admin: 0, quantity: 0, unit_quantity: 100000, product_unit_code: "pcs" },
      { qty: 100000, unit: "Rp", salePrice: 0 },
    ],
    [
      "nominal by fee alone, numbers as text",
      { quantity: "1", unit_quantity: "20000", fee: "1500", admin: "" },
      { qty: 20000, unit: "Rp", salePrice: 1500 },
    ],
    [
      "ordinary row prefers the net unit price",
      {
        quantity: 2,
        unit_quantity: 2,
        net_unit_price: "4500",
        unit_price: 5000,
        product_unit_code: "pcs",
      },
      { qty: 2, unit: "pcs", salePrice: 4500 },
    ],
    [
      "net unit price null falls back to the unit price",
      { quantity: "3", net_unit_price: null, unit_price: "5000" },
      { qty: 3, unit: "", salePrice: 5000 },
    ],
    ["neither price prints 0", { quantity: 1 }, { qty: 1, unit: "", salePrice: 0 }],
  ])("%s", (_name, fields, expected) => {
    const [line] = mapPrintData(row(fields), null).lines;
    expect(line).toMatchObject({ ...expected, discount: 0, item_tax: 0 });
  });

  it("fills names, subtotal and traces with their defaults", () => {
    const [plain, traced] = mapPrintData(
      {
        rows: [
          { quantity: 1, subtotal: "12500" },
          { product_name: "Susu", quantity: 1, serial_no: "SN1", expired_product: "2027-01-01" },
        ],
      },
      null,
    ).lines;
    expect(plain).toMatchObject({ displayName: "Produk", printSubtotal: 12500, serialNo: "" });
    expect(traced).toMatchObject({
      displayName: "Susu",
      serialNo: "SN1",
      expiredProduct: "2027-01-01",
    });
  });
});

describe("mapPrintData payments", () => {
  it.each([
    ["pos_paid given wins", { pos_paid: 100000, amount: 85000 }, 100000],
    ["pos_paid 0 uses the amount", { pos_paid: 0, amount: "85000" }, 85000],
    ["pos_paid null uses the amount", { pos_paid: null, amount: 85000 }, 85000],
    ["pos_paid as text", { pos_paid: "100000", amount: 85000 }, 100000],
    ["neither gives 0", {}, 0],
  ])("%s", (_name, fields, amount) => {
    expect(mapPrintData(payment(fields), null).options.payments[0].amount).toBe(amount);
  });

  it("defaults the method to Cash and joins the receiver's names that are present", () => {
    const [first, second] = mapPrintData(
      {
        payments: [
          { paid_by: "", first_name: "Sari", last_name: "", pos_balance: "15000" },
          { paid_by: "bca", first_name: "Sari", last_name: "Dewi", reference_no: "T1", note: "n" },
        ],
      },
      null,
    ).options.payments;
    expect(first).toEqual({
      method: "Cash",
      amount: 0,
      note: "",
      reference: "",
      receiver: "Sari",
      balance: 15000,
    });
    expect(second).toMatchObject({
      method: "bca",
      receiver: "Sari Dewi",
      reference: "T1",
      note: "n",
    });
  });
});

describe("mapPrintData options", () => {
  it.each([
    [
      "biller name",
      { biller: { name: "Toko Sari" } },
      { settings: { site_name: "Situs" } },
      "Toko Sari",
    ],
    [
      "site name when the biller has none",
      { biller: {} },
      { settings: { site_name: "Situs" } },
      "Situs",
    ],
    ["fixed name without either", {}, {}, "Ruvel POS"],
  ])("shop name from the %s", (_name, data, config, shopName) => {
    expect(mapPrintData(data, config).options.shopName).toBe(shopName);
  });

  it("reads numbers sent as text and fills missing members with their defaults", () => {
    const { grandTotal, options } = mapPrintData(
      {
        inv: {
          grand_total: "85000",
          total: "90000",
          paid: "50000",
          order_discount: "5000",
          total_kurang_bayar: "35000",
          due_date: "2026-12-20",
        },
        points: { this_sale_points: "3" },
      },
      null,
    );
    expect(grandTotal).toBe(85000);
    expect(options).toMatchObject({
      reference: "-",
      date: "-",
      customer: "",
      payments: [],
      dueDate: "2026-12-20",
      subtotal: 90000,
      paidTotal: 50000,
      orderDiscount: 5000,
      productDiscount: 0,
      totalDebt: 35000,
      earnedPoints: 3,
      totalPoints: 0,
    });
    expect("dueDate" in mapPrintData({ inv: {} }, null).options).toBe(false);
    expect(mapPrintData(null, undefined).grandTotal).toBe(0);
  });
});

describe("receiptFigures", () => {
  const mapped = (paid: number) =>
    mapPrintData(
      {
        inv: { grand_total: 85000, paid },
        rows: [{ quantity: 2 }, { is_nominal_row: true, unit_quantity: 50000 }],
        payments: [{ amount: 100000 }, { amount: 0 }, { amount: -5 }],
      },
      null,
    );

  it.each([
    [100000, -15000],
    [50000, 35000],
    [85000, 0],
  ])("paid %i gives outstanding %i", (paid, outstanding) => {
    const { lines, grandTotal, options } = mapped(paid);
    const figures = receiptFigures(lines, grandTotal, options);
    expect(figures.outstanding).toBe(outstanding);
    expect(figures.totalQuantity).toBe(50002);
    expect(figures.printedPayments.map((p) => p.amount)).toEqual([100000]);
  });
});
