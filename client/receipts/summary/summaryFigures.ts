import { nonCashSales, type RegisterSummary } from "../../core/records/register";

// What the close summary prints, read from the register figures the backend
// reported before the close and the amounts the cashier counted.

export interface CountedAmounts {
  cash: number;
  transfer: number;
  cc: number;
  note: string;
}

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

export function summaryFigures(summary: RegisterSummary, counted: CountedAmounts): SummaryFigures {
  const expectedCash = summary.expected_total_cash;
  return {
    openTime: summary.register_open_time,
    closeTime: summary.register_close_time,
    openingCash: summary.opening_cash,
    cashSales: summary.sales_paid.cash,
    nonCashSales: nonCashSales(summary),
    totalSales: summary.sales_paid.total,
    expenses: summary.expenses,
    purchases: summary.purchase_cash_payments,
    returns: summary.returns_total,
    withdrawals: summary.tarik_tunai,
    expectedCash,
    counted,
    difference: counted.cash - expectedCash,
  };
}
