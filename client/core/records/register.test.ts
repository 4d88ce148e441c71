import { describe, expect, it } from "vitest";
import {
  decodeRegisterCashRows,
  decodeRegisterMethods,
  decodeRegisterPaymentRows,
  decodeRegisterSummary,
  decodeRegisterTransactionRows,
  type RegisterSummary,
} from "./register";
import { decodeExpenseRows } from "./expense";

const NO_SALES = {
  cash: 0,
  cc: 0,
  cheque: 0,
  gift_card: 0,
  ppp: 0,
  stripe: 0,
  other: 0,
  authorize: 0,
  total: 0,
};

const EMPTY: RegisterSummary = {
  has_open_register: false,
  user_id: "",
  register_open_time: "",
  register_close_time: "",
  opening_cash: 0,
  expected_total_cash: 0,
  customer_refund_returns: 0,
  sales_paid: NO_SALES,
  cash_refunds: 0,
  expenses: 0,
  purchase_cash_payments: 0,
  returns_total: 0,
  tarik_tunai: 0,
};

describe("the register summary", () => {
  it("reads every figure from its dotted path, numbers as text included", () => {
    expect(
      decodeRegisterSummary({
        has_open_register: true,
        user_id: 4,
        register_open_time: "2026-12-14 08:00:00",
        register_close_time: "2026-12-14 17:00:00",
        opening_cash: "100000",
        cash_calc: { expected_total_cash: "150000.5", customer_refund_returns: -3000 },
        sales: {
          cash: { paid: 60000 },
          cc: { paid: "25000" },
          cheque: { paid: 40000 },
          authorize: { paid: 1 },
          voucher: { paid: 9999 },
          total: { paid: 125001 },
        },
        cash_refunds: "5000",
        expenses: 12000,
        purchase_cash_payments: "7500",
        returns: { total: 2500 },
        special_cash: { tarik_tunai: { qty: "20000" } },
      }),
    ).toEqual({
      has_open_register: true,
      user_id: "4",
      register_open_time: "2026-12-14 08:00:00",
      register_close_time: "2026-12-14 17:00:00",
      opening_cash: 100000,
      expected_total_cash: 150000.5,
      customer_refund_returns: -3000,
      sales_paid: {
        ...NO_SALES,
        cash: 60000,
        cc: 25000,
        cheque: 40000,
        authorize: 1,
        total: 125001,
      },
      cash_refunds: 5000,
      expenses: 12000,
      purchase_cash_payments: 7500,
      returns_total: 2500,
      tarik_tunai: 20000,
    });
  });

  it.each([
    ["nothing", undefined],
    ["a list", [{ has_open_register: true }]],
    ["text", "ok"],
    ["an empty answer", {}],
  ])("reads %s as a closed register with no figures", (_name, answer) => {
    expect(decodeRegisterSummary(answer)).toEqual(EMPTY);
  });

  it.each([
    ["a member that is not a record on the way", { cash_calc: 150000, sales: { cash: 5 } }],
    ["unreadable numbers", { opening_cash: "1.500.000", sales: { total: { paid: "abc" } } }],
    ["wrong-typed texts", { user_id: null, register_open_time: ["08:00"] }],
  ])("counts %s as 0 or empty", (_name, answer) => {
    expect(decodeRegisterSummary(answer)).toEqual(EMPTY);
  });

  it.each([true, "true", 1, "1"])("only a sent true is an open register: %j", (value) => {
    expect(decodeRegisterSummary({ has_open_register: value }).has_open_register).toBe(
      value === true,
    );
  });
});

describe("the register's lists", () => {
  it("reads payment methods: code trimmed, display amount else paid", () => {
    expect(
      decodeRegisterMethods([
        { code: " CASH ", name: "Tunai", activity_count: "3", paid: "10", display_amount: "12" },
        { code: 5, name: "BCA", paid: -5000, display_amount: "" },
        { name: "QRIS", paid: 7, display_amount: "abc" },
        "not a row",
      ]),
    ).toEqual([
      { code: "CASH", name: "Tunai", activityCount: 3, paid: 10, amount: 12 },
      { code: "5", name: "BCA", activityCount: 0, paid: -5000, amount: -5000 },
      { code: "", name: "QRIS", activityCount: 0, paid: 7, amount: 7 },
    ]);
  });

  it("reads cash history, transactions and payment history with missing members", () => {
    expect(decodeRegisterCashRows([{ type: "opening", amount: "500000" }, {}, null])).toEqual([
      { type: "opening", date: "", note: "", amount: 500000 },
      { type: "", date: "", note: "", amount: 0 },
    ]);
    expect(
      decodeRegisterTransactionRows([{ kind: "topup", transaction_count: "2", quantity: "1.5" }]),
    ).toEqual([
      {
        kind: "topup",
        transaction_count: 2,
        item_count: 0,
        quantity: 1.5,
        sales_total: 0,
        service_revenue: 0,
      },
    ]);
    expect(decodeRegisterPaymentRows([{ id: 9, entry_type: "sale", paid: "-2500" }])).toEqual([
      {
        id: "9",
        entry_type: "sale",
        customer: "",
        sale_reference: "",
        payment_reference: "",
        date: "",
        paid: -2500,
      },
    ]);
  });

  it.each([[{ rows: [] }], ["rows"], [null]])("reads %j as no rows", (answer) => {
    expect(decodeRegisterCashRows(answer)).toEqual([]);
    expect(decodeRegisterMethods(answer)).toEqual([]);
  });
});

describe("expense rows", () => {
  it("reads ids and amounts as sent, missing members empty", () => {
    expect(
      decodeExpenseRows([{ id: 12, amount: "25000", category: "Listrik", paid_by: null }, []]),
    ).toEqual([
      {
        id: "12",
        reference: "",
        category: "Listrik",
        warehouse_name: "",
        date: "",
        note: "",
        amount: 25000,
        paid_by: "",
        user: "",
      },
    ]);
  });
});
