import { isRecord } from "../api/envelope";
import { readId, readList, readNumber, readOptionalNumber, readText, type Id } from "./read";

/** One sale of the sales list. */
export interface SaleListRow {
  id: Id;
  reference_no: string;
  customer: string;
  customer_name: string;
  date: string;
  grand_total: number;
  paid: number;
  /** Absent when the backend sent none: then grand total minus paid is what is owed. */
  balance?: number;
  payment_status: string;
  /** Comma-separated method codes. */
  payment_methods: string;
  created_by: string;
  biller: string;
}

/** A listed sale, or null when it has no id (it could be neither opened nor printed). */
export function decodeSaleListRow(value: unknown): SaleListRow | null {
  if (!isRecord(value)) return null;
  const id = readId(value.id);
  if (id === null) return null;
  const row: SaleListRow = {
    id,
    reference_no: readText(value.reference_no),
    customer: readText(value.customer),
    customer_name: readText(value.customer_name),
    date: readText(value.date),
    grand_total: readNumber(value.grand_total),
    paid: readNumber(value.paid),
    payment_status: readText(value.payment_status),
    payment_methods: readText(value.payment_methods),
    created_by: readText(value.created_by),
    biller: readText(value.biller),
  };
  const balance = readOptionalNumber(value.balance);
  if (balance !== undefined) row.balance = balance;
  return row;
}

export function decodeSaleListRows(value: unknown): SaleListRow[] {
  return readList(value, decodeSaleListRow);
}

/** What is still owed on a listed sale: `balance`, else grand total minus paid. */
export function saleRowOutstanding(row: SaleListRow): number {
  return row.balance ?? row.grand_total - row.paid;
}
