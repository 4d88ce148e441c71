import { describe, expect, it } from "vitest";
import { decodeSaleListRow, type SaleListRow } from "../../core/records/saleList";
import {
  appendUnique,
  canTakePayment,
  clampHighlight,
  filterNotApplied,
  initialFilter,
  mayHaveMore,
  paymentMethodsText,
  shownChange,
  shownPaymentAmount,
  visibleRows,
} from "./salesModel";

function row(fields: Record<string, unknown>): SaleListRow {
  const decoded = decodeSaleListRow({ grand_total: 100000, paid: 0, ...fields });
  if (!decoded) throw new Error("row without id");
  return decoded;
}

describe("visible rows", () => {
  const rows = [
    row({ id: 1, reference_no: "SL/001", customer: "Warung Bu Sri", created_by: "Sari" }),
    row({ id: 2, reference_no: "SL/002", customer_name: "Budi Santoso", created_by: "Budi" }),
  ];
  it.each([
    ["", [1, 2]],
    ["  ", [1, 2]],
    ["sl/002", [2]],
    ["BU SRI", [1]],
    [" santoso ", [2]],
    ["budi", [2]],
    ["tidak ada", []],
  ])("%j shows sales %j", (search, ids) => {
    expect(visibleRows(rows, search).map((each) => each.id)).toEqual(ids);
  });
});

describe("paging", () => {
  it("skips a sale already listed, its id compared as text", () => {
    const first = [row({ id: 12 }), row({ id: "13" })];
    // A sale stored between pages pushes the last row of page 1 onto page 2.
    const next = [row({ id: "12" }), row({ id: 13 }), row({ id: 14 }), row({ id: 14 })];
    expect(appendUnique(first, next).map((each) => String(each.id))).toEqual(["12", "13", "14"]);
  });

  it.each([
    [0, false],
    [24, false],
    [25, true],
  ])("a page of %i rows may be followed by more: %s", (length, more) => {
    expect(mayHaveMore(length)).toBe(more);
  });

  it.each([
    [-1, 3, 0],
    [5, 3, 2],
    [1, 3, 1],
    [4, 0, 0],
  ])("highlight %i among %i rows is %i", (index, count, expected) => {
    expect(clampHighlight(index, count)).toBe(expected);
  });
});

describe("filter bar not yet applied", () => {
  const loaded = { ...initialFilter(), startDate: "2026-12-01", endDate: "2026-12-04" };
  it.each([
    ["the loaded values", {}, false],
    ["only a typed search text", { search: "SL/12" }, false],
    ["another first day", { startDate: "2026-11-20" }, true],
    ["another last day", { endDate: "2026-12-03" }, true],
    ["another payment status", { paymentStatus: "unpaid" }, true],
    ["another sale status", { saleStatus: "returned" }, true],
  ])("%s → %s", (_name, change, pending) => {
    expect(filterNotApplied({ ...loaded, ...change }, loaded)).toBe(pending);
  });
});

describe("later payment allowed", () => {
  it.each([
    [{ balance: 50000, payment_status: "partial" }, true],
    [{ balance: 0, payment_status: "partial" }, false],
    [{ balance: 50000, payment_status: "PAID" }, false],
    [{ balance: 50000, payment_status: "Paid " }, false],
    [{ grand_total: 100000, paid: 40000, payment_status: "partial" }, true],
    [{ grand_total: 100000, paid: 100000, payment_status: "" }, false],
  ])("%j → %s", (fields, allowed) => {
    expect(canTakePayment(row({ id: 1, ...fields }))).toBe(allowed);
  });
});

describe("payment methods text", () => {
  const methods = [
    { value: "cash", label: "Tunai" },
    { value: "BCA", label: "Transfer BCA" },
  ];
  it.each([
    ["CASH,bca", "Tunai, Transfer BCA"],
    [" cash , , OVO ", "Tunai, OVO"],
    ["", ""],
  ])("%j → %j", (codes, text) => {
    expect(paymentMethodsText(codes, methods)).toBe(text);
  });
});

describe("payments in the detail", () => {
  it.each([
    [{ paid_by: "cash", pos_paid: 100000, amount: 85000, pos_balance: 15000 }, 100000, 15000],
    [{ paid_by: "DEPOSIT", pos_paid: 50000, amount: 50000, pos_balance: 0 }, 50000, 0],
    [{ paid_by: "cash", pos_paid: null, amount: 85000, pos_balance: 0 }, 85000, 0],
    [{ paid_by: "BCA", pos_paid: 100000, amount: 85000, pos_balance: 15000 }, 85000, 0],
  ])("%j shows %i with change %i", (payment, shown, change) => {
    expect(shownPaymentAmount(payment)).toBe(shown);
    expect(shownChange(payment)).toBe(change);
  });
});
