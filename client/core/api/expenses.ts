import { callApi } from "./callApi";
import { formEncode, isGiven, withQuery, type Fields, type Id } from "./encodings";
import { asRecord, isRecord, listOrEmpty, numberOr, type Answer } from "./envelope";
import { KEY_PREFIX, makeIdempotencyKey } from "./idempotency";
import { formRequest } from "./requests";
import type { Session } from "./session";

export interface ExpenseFilter {
  limit?: number;
  offset?: number;
  warehouseId?: Id | null;
  search?: string;
  startDate?: string;
  endDate?: string;
}

export interface ExpenseList {
  items: Answer[];
  total: number;
  totalAmount: number;
}

export function expensesQuery(filter: ExpenseFilter = {}): string {
  const fields: Fields = [
    ["limit", filter.limit ?? 50],
    ["offset", filter.offset ?? 0],
  ];
  if (isGiven(filter.warehouseId)) fields.push(["warehouse_id", filter.warehouseId]);
  const search = filter.search?.trim() ?? "";
  if (search !== "") fields.push(["search", search]);
  if (isGiven(filter.startDate)) fields.push(["start_date", filter.startDate]);
  if (isGiven(filter.endDate)) fields.push(["end_date", filter.endDate]);
  return formEncode(fields);
}

export async function listExpenses(
  session: Session,
  filter: ExpenseFilter = {},
): Promise<ExpenseList> {
  const answer = asRecord(
    await callApi(session, withQuery("/go-api/expenses", expensesQuery(filter))),
  );
  return {
    items: listOrEmpty<Answer>(answer.data),
    total: numberOr(answer.total, 0),
    totalAmount: numberOr(answer.total_amount, 0),
  };
}

/** `categories`, `warehouses`, `warehouseId` or `warehouse_id`: from `data`, else the answer. */
export async function getExpenseFormData(session: Session): Promise<Answer> {
  const answer = asRecord(await callApi(session, "/go-api/expenses/form-data"));
  return isRecord(answer.data) ? answer.data : answer;
}

export interface ExpenseEntry {
  categoryId: Id;
  warehouseId: Id;
  amount: number;
  paidBy: string;
  reference?: string;
  note?: string;
  /** The form's local date-time, YYYY-MM-DDTHH:MM. */
  date?: string;
}

/** "2026-05-02T14:05" → "2026-05-02 14:05:00"; other lengths only lose their T. */
export function expenseDateText(date: string): string {
  const spaced = date.replace("T", " ");
  return date.length === 16 ? `${spaced}:00` : spaced;
}

/** Returns the answer; `success` = false or `status` = "error" is a refusal. */
export async function createExpense(
  session: Session,
  expense: ExpenseEntry,
  key?: string,
): Promise<Answer> {
  const fields: Fields = [
    ["category_id", expense.categoryId],
    ["warehouse_id", expense.warehouseId],
    ["amount", expense.amount],
    ["paid_by", expense.paidBy],
    ["reference", expense.reference],
    ["note", expense.note],
  ];
  if (isGiven(expense.date)) fields.push(["date", expenseDateText(expense.date as string)]);
  const options = formRequest("POST", fields, key || makeIdempotencyKey(KEY_PREFIX.expense));
  return asRecord(await callApi(session, "/go-api/expenses", options));
}
