import type { PosConfig, SaleLine, SalePayment, SaleSubmission } from "../../core/api";
import type { Id } from "../../core/api/encodings";
import type { CartLine } from "../../core/records/cartLine";
import type { PaymentEntry } from "../../core/records/payment";
import { readRecord, readText } from "../../core/records/read";
import { cartTotals, lineSubtotal } from "../cart/model/cartModel";
import { changeAllocation } from "./paymentModel";

// The wire form of a sale and of a hold. Both build their lines here so a
// held cart and a sold cart never drift apart.

function present(...values: unknown[]): unknown {
  return values.find((value) => value !== undefined && value !== null && value !== "");
}

/**
 * One sale line. The line's own tax travels with sales as well as holds: the
 * subtotal includes it, and a line whose parts do not add up to its subtotal
 * is refused by a backend that checks the total.
 */
export function saleLine(line: CartLine): SaleLine {
  return {
    product_id: line.id,
    product_code: readText(present(line.product_code, line.code)),
    product_name: line.displayName,
    product_type: readText(line.product_type) || "standard",
    txn_kind: readText(line.txn_kind),
    option_id: present(line.option_id) ?? null,
    quantity: line.qty,
    unit_quantity: line.qty,
    unit_price: line.salePrice,
    net_unit_price: line.salePrice,
    real_unit_price: line.salePrice,
    fee: line.fee,
    admin: line.admin,
    cost_price: line.cost_price || 0,
    tax_rate_id: present(line.tax_rate_id) ?? null,
    discount: 0,
    item_discount: line.discount,
    item_tax: line.item_tax ?? 0,
    subtotal: lineSubtotal(line),
    serial_no: line.serialNo,
    expired_product: line.expiredProduct,
    konversi: line.konversi,
    product_unit_id: present(line.unitId, line.product_unit_id) ?? null,
    product_unit_code: readText(present(line.product_unit_code, line.unit_code, line.unit)),
    available_units: Array.isArray(line.available_units) ? line.available_units : [],
  };
}

export function saleLines(cart: readonly CartLine[]): SaleLine[] {
  return cart.map((line) => saleLine(line));
}

/** Rows with a method and an amount, with their share of the change; never empty. */
export function salePayments(total: number, rows: readonly PaymentEntry[]): SalePayment[] {
  const paying = rows.filter((row) => row.method !== "" && row.amount > 0);
  if (paying.length === 0) {
    return [{ paid_by: "CASH", amount: 0, payment_note: "", balance_amount: 0 }];
  }
  const change = changeAllocation(
    total,
    paying.map((row) => row.amount),
  );
  return paying.map((row, index) => ({
    paid_by: row.method,
    amount: row.amount,
    payment_note: row.note,
    balance_amount: change[index],
    ...(row.attachment ? { attachment: row.attachment } : {}),
    bank_mutation_token: row.mutationToken,
    bank_mutation_bypass: row.mutationBypass ? "1" : "0",
    bank_mutation_bypass_reason: row.mutationBypassReason,
  }));
}

/** The chosen biller, else the configuration's in its order of preference, else "". */
export function resolveBiller(chosen: string, config: PosConfig | null): string {
  if (chosen !== "") return chosen;
  if (!config) return "";
  const user = readRecord(config.user);
  const firstBiller = Array.isArray(config.billers) ? readRecord(config.billers[0]).id : undefined;
  return readText(
    present(
      user.biller_id,
      user.biller,
      config.default_biller,
      config.default_biller_id,
      config.biller_id,
      firstBiller,
    ),
  );
}

export interface SaleInput {
  customerId: Id;
  warehouseId: Id;
  billerId: Id;
  cart: readonly CartLine[];
  rows: readonly PaymentEntry[];
  note: string;
  staffNote: string;
  /** Sent only while something remains unpaid. */
  dueDate: string;
  /** The loaded open order this sale completes, or "". */
  openOrderId: string;
}

/** The sale without its idempotency key. */
export function buildSaleSubmission(input: SaleInput): SaleSubmission {
  const total = cartTotals(input.cart).total;
  const paid = input.rows.reduce((sum, row) => sum + row.amount, 0);
  const sale: SaleSubmission = {
    customerId: input.customerId,
    warehouseId: input.warehouseId,
    billerId: input.billerId,
    products: saleLines(input.cart),
    payments: salePayments(total, input.rows),
    note: input.note,
    staffNote: input.staffNote,
  };
  if (total - paid > 0 && input.dueDate !== "") sale.dueDate = input.dueDate;
  if (input.openOrderId !== "") sale.deleteId = input.openOrderId;
  return sale;
}
