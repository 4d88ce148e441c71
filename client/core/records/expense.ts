import { isRecord } from "../api/envelope";
import { readList, readNumber, readText } from "./read";

/** A row of the expense list. */
export interface ExpenseRow {
  /** As text; "" when absent. */
  id: string;
  reference: string;
  category: string;
  warehouse_name: string;
  date: string;
  note: string;
  amount: number;
  paid_by: string;
  /** Who recorded it. */
  user: string;
}

export function decodeExpenseRow(value: unknown): ExpenseRow | null {
  if (!isRecord(value)) return null;
  return {
    id: readText(value.id),
    reference: readText(value.reference),
    category: readText(value.category),
    warehouse_name: readText(value.warehouse_name),
    date: readText(value.date),
    note: readText(value.note),
    amount: readNumber(value.amount),
    paid_by: readText(value.paid_by),
    user: readText(value.user),
  };
}

export function decodeExpenseRows(value: unknown): ExpenseRow[] {
  return readList(value, decodeExpenseRow);
}
