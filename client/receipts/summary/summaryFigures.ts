import { readNumber, readRecord, readText } from "../../core/records/read";

// What the close summary prints, read from the register figures the backend
// reported before the close and the amounts the cashier counted.

export interface CountedAmounts {
  cash: number;
  transfer: number;
  cc: number;
  note: string;
}

const NON_CASH = ["cc", "cheque", "gift_card", "ppp", "stripe", "other", "authorize"] as const;

function at(record: unknown, path: string): unknown {
  let value: unknown = record;
  for (const part of path.split(".")) value = readRecord(value)[part];
  return value;
}

const num = (summary: unknown, path: string) => readNumber(at(summary, path));

export interface SummaryFigures {
  openTime: string;
  closeTime: string;
  openingCash: number;
  cashSales: number;
  nonCashSales: number;
  totalSales: number;
  expenses: number;
  purchases: number;
  returns: number;
  withdrawals: number;
  expectedCash: number;
  counted: CountedAmounts;
  difference: number;
}

export function summaryFigures(summary: unknown, counted: CountedAmounts): SummaryFigures {
  const expectedCash = num(summary, "cash_calc.expected_total_cash");
  return {
    openTime: readText(at(summary, "register_open_time")),
    closeTime: readText(at(summary, "register_close_time")),
    openingCash: num(summary, "opening_cash"),
    cashSales: num(summary, "sales.cash.paid"),
    nonCashSales: NON_CASH.reduce((sum, method) => sum + num(summary, `sales.${method}.paid`), 0),
    totalSales: num(summary, "sales.total.paid"),
    expenses: num(summary, "expenses"),
    purchases: num(summary, "purchase_cash_payments"),
    returns: num(summary, "returns.total"),
    withdrawals: num(summary, "special_cash.tarik_tunai.qty"),
    expectedCash,
    counted,
    difference: counted.cash - expectedCash,
  };
}
