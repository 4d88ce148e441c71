import { describe, expect, it } from "vitest";
import { newPaymentEntry, type PaymentEntry } from "../../core/records/payment";
import { localDateString } from "../../core/format/dateTime";
import {
  changeAllocation,
  defaultDueDate,
  isReady,
  pressQuickCash,
  QUICK_CASH,
  quickCashLabel,
  resetTargetRow,
  firstCashRow,
  type QuickCashCounts,
  type Readiness,
} from "./paymentModel";
import { isValidPhone, normalizePhone } from "../customers/phone";

function row(method: string, amount: number, extra: Partial<PaymentEntry> = {}): PaymentEntry {
  return { ...newPaymentEntry(method, amount), ...extra };
}

describe("change allocation", () => {
  it.each([
    ["cash 50 000 + transfer 60 000 on 100 000", 100000, [50000, 60000], [0, 10000]],
    ["one row paying too much", 87000, [100000], [13000]],
    [
      "the row that covers the rest carries the excess, later rows are change",
      100000,
      [120000, 5000],
      [20000, 5000],
    ],
    ["short payment has no change", 100000, [40000], [0]],
    ["exact split", 100000, [30000, 70000], [0, 0]],
  ])("%s", (_name, total, amounts, change) => {
    expect(changeAllocation(total, amounts)).toEqual(change);
  });
});

describe("quick cash", () => {
  it("87 000 pre-filled: 100K replaces it, a second 100K adds", () => {
    let state: { amount: number; counts: QuickCashCounts } = { amount: 87000, counts: {} };
    state = pressQuickCash(state.amount, state.counts, 87000, 100000);
    expect(state.amount).toBe(100000);
    state = pressQuickCash(state.amount, state.counts, 87000, 100000);
    expect(state).toEqual({ amount: 200000, counts: { 100000: 2 } });
  });

  it("after a press, reaching the exact total again still adds", () => {
    let state: { amount: number; counts: QuickCashCounts } = { amount: 100000, counts: {} };
    const amounts = [50000, 50000, 50000].map((value) => {
      state = pressQuickCash(state.amount, state.counts, 100000, value);
      return state.amount;
    });
    expect(amounts).toEqual([50000, 100000, 150000]);
  });

  it("adds to an amount the cashier typed", () => {
    expect(pressQuickCash(20000, {}, 87000, 50000).amount).toBe(70000);
  });

  it("a row reset to 0 then pressed starts from 0 even when the total is 0", () => {
    expect(pressQuickCash(0, {}, 50000, 5000).amount).toBe(5000);
  });

  it("labels 0.5, 1K … 100K", () => {
    expect(QUICK_CASH.map(quickCashLabel)).toEqual([
      "0.5",
      "1K",
      "2K",
      "5K",
      "10K",
      "20K",
      "50K",
      "75K",
      "100K",
    ]);
  });

  it("Alt+digit works on the first cash row; Alt+0 falls back to the first row", () => {
    const noCash = [row("TRANSFER", 1), row("QRIS", 1)];
    const mixed = [row("TRANSFER", 1), row("Cash", 1)];
    expect([firstCashRow(noCash), resetTargetRow(noCash)]).toEqual([-1, 0]);
    expect([firstCashRow(mixed), resetTargetRow(mixed)]).toEqual([1, 1]);
  });
});

describe("phone", () => {
  it.each([
    ["+62 812-3456-7890", "081234567890", true],
    ["0812345678", "0812345678", true],
    ["081234567", "081234567", false],
    ["0212345678", "0212345678", false],
  ])("%j → %j", (typed, normalized, valid) => {
    expect(normalizePhone(typed)).toBe(normalized);
    expect(isValidPhone(typed)).toBe(valid);
  });
});

describe("due date default", () => {
  it.each([
    [0, 7],
    ["", 7],
    ["30", 30],
    [30, 30],
    ["-5", 1],
  ])("term %j → %d days", (term, days) => {
    expect(defaultDueDate(term)).toBe(localDateString(days));
  });
});

describe("readiness", () => {
  const ready: Readiness = {
    saving: false,
    phoneChecking: false,
    phoneError: "",
    phone: "",
    hasCustomer: true,
    hasWarehouse: true,
    proofMissing: false,
    mutationMissing: false,
    problemLines: 0,
    remaining: 0,
    dueDate: "",
  };
  it.each<[string, Partial<Readiness>]>([
    ["a paid sale with everything chosen", {}],
    [
      "owed with a valid phone and a due date",
      { remaining: 1000, phone: "081234567890", dueDate: "2026-12-20" },
    ],
    ["a paid sale whose unneeded phone had an error", { phoneError: "dipakai", phone: "0812" }],
  ])("ready: %s", (_name, change) => {
    expect(isReady({ ...ready, ...change })).toBe(true);
  });
  it.each<[string, Partial<Readiness>]>([
    ["saving", { saving: true }],
    ["phone check running", { phoneChecking: true }],
    [
      "owed with a phone error",
      { remaining: 1000, phone: "081234567890", dueDate: "2026-12-20", phoneError: "dipakai" },
    ],
    ["no customer", { hasCustomer: false }],
    ["no warehouse", { hasWarehouse: false }],
    ["proof missing", { proofMissing: true }],
    ["mutation missing", { mutationMissing: true }],
    ["problem lines", { problemLines: 1 }],
    ["owed without a valid phone", { remaining: 1000, phone: "0812", dueDate: "2026-12-20" }],
    ["owed without a due date", { remaining: 1000, phone: "081234567890", dueDate: "" }],
  ])("not ready: %s", (_name, change) => {
    expect(isReady({ ...ready, ...change })).toBe(false);
  });
});
