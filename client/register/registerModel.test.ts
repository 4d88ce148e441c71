import { describe, expect, it } from "vitest";
import { decodeRegisterSummary, nonCashSales } from "../core/records/register";
import {
  cashCalcRows,
  cashDifference,
  closeFormFrom,
  countedAmount,
  findCashMethod,
  panelNonCash,
  retainMethods,
  rupiah,
} from "./registerModel";

const raw = {
  has_open_register: true,
  opening_cash: "100000",
  cash_calc: { expected_total_cash: "150000.4" },
  sales: {
    cash: { paid: 60000 },
    cc: { paid: "25000.6" },
    cheque: { paid: 40000 },
    gift_card: { paid: 1000 },
    ppp: { paid: 1000 },
    stripe: { paid: 1000 },
    other: { paid: 1000 },
    authorize: { paid: 1000 },
    // Not one of the seven: counts in the total alone.
    voucher: { paid: 9999 },
    total: { paid: 150000 },
  },
};
const summary = decodeRegisterSummary(raw);

describe("register figures", () => {
  it("adds up the seven non-cash methods only; the panel card is total minus cash", () => {
    expect(nonCashSales(summary)).toBeCloseTo(70000.6);
    expect(panelNonCash(summary)).toBe(90000);
    expect(
      panelNonCash(decodeRegisterSummary({ sales: { total: { paid: 10 }, cash: { paid: 50 } } })),
    ).toBe(0);
    expect(nonCashSales(decodeRegisterSummary({}))).toBe(0);
  });

  it.each([
    ["-50000", -50000],
    ["-", 0],
    ["", 0],
    ["5-0", 0],
    ["100000", 100000],
    ["Rp 100.000", 100000],
  ])("reads the counted amount %j as %d", (text, value) => {
    expect(countedAmount(text)).toBe(value);
  });

  it("takes the difference as counted minus expected", () => {
    expect(cashDifference(100000, summary)).toBeCloseTo(-50000.4);
    expect(cashDifference(0, decodeRegisterSummary({}))).toBe(0);
  });

  it("starts the close form from the expected cash, cheque and card sales, rounded", () => {
    expect(closeFormFrom(summary)).toEqual({
      cash: "150000",
      transfer: "40000",
      card: "25001",
      note: "",
    });
  });

  it("counts every deduction of the cash calculation as negative, whatever its sign", () => {
    const labels = {
      opening: "Kas awal",
      cashSales: "Penjualan tunai",
      refunds: "Refund",
      returns: "Retur",
      expenses: "Pengeluaran",
      purchases: "Pembelian",
      withdrawals: "Tarik tunai",
    };
    const rows = cashCalcRows(
      decodeRegisterSummary({
        ...raw,
        cash_refunds: "5000",
        cash_calc: { customer_refund_returns: -3000 },
        expenses: 12000,
        purchase_cash_payments: "-7500",
        special_cash: { tarik_tunai: { qty: 20000 } },
      }),
      labels,
    );
    expect(rows).toEqual([
      { label: "Kas awal", value: 100000 },
      { label: "Penjualan tunai", value: 60000, positive: true },
      { label: "Refund", value: -5000 },
      { label: "Retur", value: -3000 },
      { label: "Pengeluaran", value: -12000 },
      { label: "Pembelian", value: -7500 },
      { label: "Tarik tunai", value: -20000 },
    ]);
  });

  it("shows negatives as '- Rp' and the absolute value", () => {
    expect(rupiah(-1500)).toBe("- Rp1.500");
    expect(rupiah(12500)).toBe("Rp12.500");
    expect(rupiah(-0.2)).toBe("Rp0");
  });
});

describe("payment methods of the shift", () => {
  it("keeps used methods and finds the cash one by code, or by name without a code", () => {
    const methods = retainMethods([
      { code: "QRIS", name: "QRIS", activity_count: 0, paid: 0 },
      { code: "BCA", name: "BCA", activity_count: 0, paid: -5000 },
      { code: "", name: " Tunai ", activity_count: 2, paid: 10 },
      { code: "CASH", name: "Cash", activity_count: 1, paid: 10, display_amount: "12" },
    ]);
    expect(methods.map((method) => method.name)).toEqual(["BCA", " Tunai ", "Cash"]);
    expect(methods[0].amount).toBe(-5000);
    expect(methods[2].amount).toBe(12);
    // The first match has no code: it is the cash method, and nothing expands.
    expect(findCashMethod(methods)?.code).toBe("");
    expect(findCashMethod(methods.slice(2))?.code).toBe("CASH");
    expect(findCashMethod(methods.slice(0, 1))).toBeNull();
  });

  it.each([
    [
      "a cash code under another name",
      [
        ["TRF", "Cash"],
        ["cash", "Uang Kas"],
      ],
      "cash",
    ],
    ["the code over a name that reads cash", [["QRIS", "Tunai"]], null],
    ["a name only without a code", [["", "TUNAI"]], ""],
  ])("finds the cash method by %s", (_name, rows, code) => {
    const methods = retainMethods(
      rows.map(([methodCode, name]) => ({ code: methodCode, name, activity_count: 1, paid: 1 })),
    );
    expect(findCashMethod(methods)?.code ?? null).toBe(code);
  });
});
