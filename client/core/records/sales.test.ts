import { describe, expect, it } from "vitest";
import { decodeCustomers, customerDisplayName } from "./customer";
import { decodePaymentMethods, isCashMethod, newPaymentEntry } from "./payment";
import { decodeSalePrintData } from "./printData";
import { decodeSaleDetail, personFullName } from "./saleDetail";
import { decodeSaleListRows, saleRowOutstanding } from "./saleList";

describe("sale list rows", () => {
  it("reads numeric text, missing and wrong-typed members", () => {
    const [full, bare, odd] = decodeSaleListRows([
      {
        id: 31,
        reference_no: "SALE/2026/0031",
        customer: "Toko Maju",
        date: "2026-12-13 08:05:00",
        grand_total: "87000.0000",
        paid: "50000",
        balance: "37000",
        payment_status: "partial",
        payment_methods: "cash,transfer",
        created_by: "Kasir 1",
      },
      { id: "32" },
      { id: 33, grand_total: 100000, paid: [], balance: "", payment_methods: ["cash"] },
      { reference_no: "no id" },
    ]);
    expect(full).toMatchObject({ grand_total: 87000, paid: 50000, balance: 37000, biller: "" });
    expect(bare).toEqual({
      id: "32",
      reference_no: "",
      customer: "",
      customer_name: "",
      date: "",
      grand_total: 0,
      paid: 0,
      payment_status: "",
      payment_methods: "",
      created_by: "",
      biller: "",
    });
    expect(odd).toMatchObject({ paid: 0, payment_methods: "" });
    expect(odd).not.toHaveProperty("balance");
    expect(saleRowOutstanding(full)).toBe(37000);
    expect(saleRowOutstanding(odd)).toBe(100000);
  });

  it.each([[{ data: [] }], ["rows"], [null]])("reads %j as no rows", (answer) => {
    expect(decodeSaleListRows(answer)).toEqual([]);
  });
});

describe("sale detail", () => {
  it("reads a full detail", () => {
    const detail = decodeSaleDetail({
      inv: {
        id: 31,
        customer: "Toko Maju",
        grand_total: "87000",
        paid: "100000",
        balance: "-13000",
        rounding: "0.5",
      },
      created_by: { first_name: "Sari", last_name: "" },
      rows: [
        { id: 1, product_name: "Kopi", quantity: "2.0000", unit_price: "43500", subtotal: "87000" },
      ],
      payments: [
        { id: 4, paid_by: "cash", pos_paid: "100000", amount: "87000", pos_balance: "13000" },
        {
          id: 5,
          paid_by: "transfer",
          pos_paid: null,
          amount: 5000,
          attachment_url: "https://shop/x",
        },
      ],
    });
    expect(detail.inv).toMatchObject({
      id: 31,
      grand_total: 87000,
      paid: 100000,
      balance: -13000,
      rounding: 0.5,
    });
    expect(personFullName(detail.created_by)).toBe("Sari");
    expect(personFullName(detail.updated_by)).toBe("");
    expect(detail.rows[0]).toMatchObject({
      quantity: 2,
      unit_price: 43500,
      subtotal: 87000,
      item_discount: 0,
    });
    expect(detail.rows[0]).not.toHaveProperty("real_unit_price");
    expect(detail.payments.map((payment) => payment.pos_paid)).toEqual([100000, null]);
  });

  it.each([[undefined], [[]], [{ inv: "x", rows: {}, payments: "none", created_by: 5 }]])(
    "reads %j as an empty detail",
    (data) => {
      const detail = decodeSaleDetail(data);
      expect(detail.rows).toEqual([]);
      expect(detail.payments).toEqual([]);
      expect(detail.inv).toMatchObject({ id: null, reference_no: "", grand_total: 0, balance: 0 });
      expect(detail.created_by).toEqual({ first_name: "", last_name: "" });
    },
  );
});

describe("sale print data", () => {
  it("reads numbers from text and keeps null where a price or till amount is absent", () => {
    const data = decodeSalePrintData({
      inv: {
        reference_no: "SALE/31",
        date: "13/12/2026 08:05",
        grand_total: "85000",
        paid: "100000",
      },
      rows: [
        {
          product_name: "Top up",
          is_nominal_row: 1,
          unit_quantity: "500000",
          fee: "5000",
          admin: "2500",
        },
        {
          product_name: "Kopi",
          quantity: "2",
          net_unit_price: null,
          unit_price: "42500",
          is_nominal_row: "0",
        },
        { product_name: "Teh", quantity: 1, net_unit_price: "", is_nominal_row: true },
        "not a row",
      ],
      biller: { name: "Toko Ruvel" },
      payments: [
        { paid_by: "cash", pos_paid: "100000", amount: "85000", pos_balance: "15000" },
        { paid_by: "" },
      ],
      points: { this_sale_points: "2" },
    });
    expect(data.inv).toMatchObject({
      date: "13/12/2026 08:05",
      grand_total: 85000,
      paid: 100000,
      due_date: "",
    });
    expect(data.rows).toHaveLength(3);
    expect(data.rows[0]).toMatchObject({
      is_nominal_row: true,
      unit_quantity: 500000,
      fee: 5000,
      admin: 2500,
    });
    expect(data.rows.map((row) => [row.net_unit_price, row.is_nominal_row])).toEqual([
      [null, true],
      [null, false],
      [null, true],
    ]);
    expect(data.payments[0]).toMatchObject({ pos_paid: 100000, amount: 85000, pos_balance: 15000 });
    expect(data.payments[1]).toMatchObject({ paid_by: "", pos_paid: null, amount: 0 });
    expect(data.biller).toEqual({ name: "Toko Ruvel", invoice_footer: "" });
    expect(data.customer).toEqual({ name: "" });
    expect(data.points).toEqual({ this_sale_points: 2, customer_award_points: 0 });
  });

  it("reads missing or wrong-typed members as empty", () => {
    const data = decodeSalePrintData({
      inv: [],
      rows: "x",
      biller: null,
      customer: "Budi",
      payments: {},
    });
    expect(data.rows).toEqual([]);
    expect(data.payments).toEqual([]);
    expect(data.inv.grand_total).toBe(0);
    expect(data.customer.name).toBe("");
  });
});

describe("customers and payments", () => {
  it("lists only customers with an id and names them company first", () => {
    const customers = decodeCustomers([
      { id: 1, company: "Toko Maju", name: "Budi", phone: 81234567890 },
      { id: 2, name: "", text: "Umum" },
      { name: "no id" },
    ]);
    expect(customers.map(customerDisplayName)).toEqual(["Toko Maju", "Umum"]);
    expect(customers[0].phone).toBe("81234567890");
    expect(decodeCustomers("Budi")).toEqual([]);
  });

  it("makes a fresh payment row", () => {
    expect(newPaymentEntry("CASH", 87000)).toEqual({
      method: "CASH",
      amount: 87000,
      note: "",
      attachment: null,
      mutationSender: "",
      mutationDate: "",
      mutationChecking: false,
      mutationToken: "",
      mutationBypass: false,
      mutationBypassReason: "",
    });
    expect(isCashMethod("Cash")).toBe(true);
    expect(isCashMethod("cashback")).toBe(false);
  });

  it.each([
    [
      {
        success: true,
        data: { rows: [{ code: "CASH", name: "Tunai" }, { code: "BCA", name: 5 }, { name: "x" }] },
      },
      [
        { value: "CASH", label: "Tunai" },
        { value: "BCA", label: "5" },
      ],
    ],
    [{ success: true, data: { rows: [] } }, null],
    [{ success: false, data: { rows: [{ code: "CASH" }] } }, null],
    [{ success: true, data: { rows: "CASH" } }, null],
    ["nothing", null],
  ])("payment methods of %j", (answer, methods) => {
    expect(decodePaymentMethods(answer)).toEqual(methods);
  });
});
