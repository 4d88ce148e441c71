import { describe, expect, it } from "vitest";
import { customerDebt, decodePaymentForm, initialAmount } from "./paymentForm";
import { testListedSale } from "./testSale";

// The listed sale's figures differ from every form below, so a form read from the list shows.
const listed = testListedSale;

const decode = (fields: Record<string, unknown>) => decodePaymentForm(fields, listed);

describe("payment form figures", () => {
  it.each([
    [
      "the form's own balance",
      { grand_total: "300000", paid: 100000, balance: "175000.00" },
      { grand_total: 300000, paid: 100000, balance: 175000 },
    ],
    [
      "grand total minus paid without a balance",
      { grand_total: 300000, paid: 120000 },
      { grand_total: 300000, paid: 120000, balance: 180000 },
    ],
    [
      "the listed sale's figures when the form has none",
      {},
      { grand_total: 250000, paid: 150000, balance: 100000 },
    ],
  ])("%s", (_name, sale, expected) => {
    expect(decode({ sale }).sale).toMatchObject(expected);
  });

  it.each([
    ["the suggestion", { balance: 100000, suggested_amount: "120000" }, 120000],
    ["the balance without a suggestion", { balance: 100000 }, 100000],
    ["never below 0", { balance: -5000 }, 0],
  ])("opens with %s", (_name, sale, amount) => {
    expect(initialAmount(decode({ sale }))).toBe(amount);
  });

  it.each([
    ["the form's whole debt", { total_kurang_bayar: 500000, sale: { balance: 80000 } }, 500000],
    ["the sale's debt", { sale: { balance: 80000, total_kurang_bayar: "300000" } }, 300000],
    ["the balance without a debt figure", { sale: { balance: 80000 } }, 80000],
  ])("the customer's debt is %s", (_name, fields, debt) => {
    expect(customerDebt(decode(fields))).toBe(debt);
  });
});

describe("payment form methods", () => {
  it("keeps every offered method, labelled by its value when it has no label", () => {
    const form = decode({
      paid_options: [
        { value: "cash", label: "Tunai" },
        { value: "BCA", label: "Transfer BCA" },
        { value: "QRIS" },
        { value: "", label: "Kosong" },
      ],
    });
    expect(form.methods).toEqual([
      { value: "cash", label: "Tunai" },
      { value: "BCA", label: "Transfer BCA" },
      { value: "QRIS", label: "QRIS" },
    ]);
  });
});
