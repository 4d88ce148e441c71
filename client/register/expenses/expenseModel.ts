import type { ExpenseEntry } from "../../core/api/expenses";
import { readRecord, readText } from "../../core/records/read";

// The expense form as plain data: its choices, its start values and the
// entry it sends.

/** The category whose note is an employee's name (wages). */
export const WAGE_CATEGORY_ID = "1";

export interface Choice {
  value: string;
  label: string;
}

export interface ExpenseForm {
  reference: string;
  date: string;
  categoryId: string;
  warehouseId: string;
  amount: string;
  paidBy: string;
  note: string;
}

export interface ExpenseChoices {
  categories: Choice[];
  warehouses: Choice[];
  employees: string[];
}

const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

function choices(rows: unknown[]): Choice[] {
  return rows.map((row) => {
    const record = readRecord(row);
    return { value: readText(record.id), label: readText(record.name) };
  });
}

/** The choice lists; without warehouses of its own (none or an empty list) the form offers the configuration's. */
export function expenseChoices(formData: unknown, configWarehouses: unknown): ExpenseChoices {
  const data = readRecord(formData);
  const own = list(data.warehouses);
  const warehouses = own.length > 0 ? own : list(configWarehouses);
  return {
    categories: choices(list(data.categories)),
    warehouses: choices(warehouses),
    employees: list(data.pegawai)
      .map((row) => readText(readRecord(row).nama_pegawai))
      .filter((name) => name !== ""),
  };
}

const pad2 = (value: number) => String(value).padStart(2, "0");

/** The local date and time to the minute, as a date-and-time input holds it. */
export function localMinute(now: Date = new Date()): string {
  const date = `${String(now.getFullYear()).padStart(4, "0")}-${pad2(now.getMonth() + 1)}-${pad2(now.getDate())}`;
  return `${date}T${pad2(now.getHours())}:${pad2(now.getMinutes())}`;
}

export function startForm(
  formData: unknown,
  choicesOf: ExpenseChoices,
  cashierWarehouseId: string,
  paymentMethods: ReadonlyArray<{ value: string }>,
  now: Date = new Date(),
): ExpenseForm {
  const data = readRecord(formData);
  // Only a warehouse the list offers: any other would be sent while the list
  // shows "Pilih gudang".
  const offered = new Set(choicesOf.warehouses.map((choice) => choice.value));
  const warehouseId = [data.warehouseId, data.warehouse_id, cashierWarehouseId]
    .map((value) => readText(value).trim())
    .find((value) => value !== "" && offered.has(value));
  return {
    reference: "",
    date: localMinute(now),
    categoryId: choicesOf.categories[0]?.value ?? "",
    warehouseId: warehouseId ?? choicesOf.warehouses[0]?.value ?? "",
    amount: "",
    paidBy: paymentMethods[0]?.value || "CASH",
    note: "",
  };
}

export const isWageCategory = (categoryId: string) => categoryId === WAGE_CATEGORY_ID;

/** The entry to send, or null when category, warehouse or a positive amount is missing. */
export function expenseEntry(form: ExpenseForm): ExpenseEntry | null {
  const digits = form.amount.replace(/\D/g, "");
  const amount = digits === "" ? 0 : Number(digits);
  if (form.categoryId === "" || form.warehouseId === "" || !(amount > 0)) return null;
  const entry: ExpenseEntry = {
    categoryId: form.categoryId,
    warehouseId: form.warehouseId,
    amount,
    paidBy: form.paidBy,
    reference: form.reference,
    note: form.note,
  };
  if (form.date !== "") entry.date = form.date;
  return entry;
}
