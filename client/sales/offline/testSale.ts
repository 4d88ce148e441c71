// Tests only: a cash sale paid in full, as checkout builds it.
import type { SaleSubmission } from "../../core/api";

export function cashSale(subtotal: number, staffNote = ""): SaleSubmission {
  return {
    customerId: 1,
    warehouseId: 2,
    billerId: 3,
    products: [{ product_id: 10, product_code: "A1", product_name: "Kopi", quantity: 1, subtotal }],
    payments: [{ paid_by: "cash", amount: subtotal, payment_note: "", balance_amount: 0 }],
    note: "",
    staffNote,
  };
}

/** One field of a posted form. */
export function fieldOf(form: ReadonlyArray<readonly [string, unknown]>, name: string): unknown {
  return form.find(([field]) => field === name)?.[1];
}
