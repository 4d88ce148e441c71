import type { PosConfig, SaleSubmission } from "../../core/api";
import { getDeviceId } from "../../core/auth/deviceId";
import { formatBackendDateTime } from "../../core/format";
import { isNominalKind } from "../../core/format/txnKind";
import { isCashMethod, type PaymentEntry } from "../../core/records/payment";
import { readNumber, readRecord, readText } from "../../core/records/read";
import { OFFLINE_UNAVAILABLE } from "../../core/texts";
import { recountOfflineQueue } from "./offlineDelivery";
import { SaleQueue, type QueuedSale } from "./saleQueue";

// The checkout's side of selling through an outage: which sales may be taken,
// storing one in the queue, and the receipt made from what the till knows.

export const offlineCheckoutDeps = {
  queue: new SaleQueue(),
  deviceId: getDeviceId,
  now: () => new Date(),
  recount: recountOfflineQueue,
};

function totalOf(sale: SaleSubmission): number {
  return sale.products.reduce((sum, line) => sum + readNumber(line.subtotal), 0);
}

/**
 * Only cash paid in full can be taken offline: no other method and nothing
 * owed (a debt needs the shop: the customer's phone, limit and due date).
 * The refusal text, or null when the sale may be queued.
 */
export function offlineSaleRefusal(
  total: number,
  rows: ReadonlyArray<Pick<PaymentEntry, "method" | "amount">>,
): string | null {
  const paying = rows.filter((row) => row.amount > 0);
  const cashOnly = paying.every((row) => isCashMethod(row.method));
  const paid = paying.reduce((sum, row) => sum + row.amount, 0);
  return cashOnly && paid >= total ? null : OFFLINE_UNAVAILABLE;
}

export interface OfflineCheckout {
  host: string;
  sale: SaleSubmission;
  /** The checkout's kept key for this sale. */
  key: string;
  /** The sale went out under `key` before (its answer never came). */
  alreadySent: boolean;
  cashier: string;
}

/**
 * Stores the sale in the queue once per key: a cart restored after a cut
 * between storing and resetting finds its sale there instead of selling it twice.
 * Resolves when the sale is on disk.
 */
export async function queueOfflineSale(input: OfflineCheckout): Promise<QueuedSale> {
  const { queue } = offlineCheckoutDeps;
  const queued =
    (await queue.byKey(input.key)) ??
    (await queue.enqueue({
      host: input.host,
      sale: input.sale,
      cashier: input.cashier,
      deviceId: offlineCheckoutDeps.deviceId(),
      key: input.key,
      alreadySent: input.alreadySent,
      soldAt: offlineCheckoutDeps.now(),
    }));
  // The pill shows it, and delivery starts as soon as the shop answers again.
  await offlineCheckoutDeps.recount().catch(() => undefined);
  return queued;
}

export interface OfflineReceiptInput {
  sale: SaleSubmission;
  queued: QueuedSale;
  config: PosConfig | null;
  customerName: string;
}

function billerOf(config: PosConfig | null, billerId: unknown): Record<string, unknown> {
  const billers = Array.isArray(config?.billers) ? config.billers : [];
  const id = readText(billerId);
  return readRecord(billers.find((biller) => readText(readRecord(biller).id) === id));
}

/**
 * The queued sale as the shop's print data would show it, from local data: the
 * provisional number and the local time stand in for the reference and date.
 */
export function offlinePrintData(input: OfflineReceiptInput): Record<string, unknown> {
  const { sale, queued, config } = input;
  const biller = billerOf(config, sale.billerId);
  const user = readRecord(config?.user);
  const total = totalOf(sale);
  const payments = sale.payments
    .filter((payment) => readNumber(payment.amount) > 0)
    .map((payment) => {
      const tendered = readNumber(payment.amount);
      const change = readNumber(payment.balance_amount);
      return {
        paid_by: payment.paid_by,
        amount: tendered - change,
        pos_paid: tendered,
        pos_balance: change,
        reference_no: "",
        note: readText(payment.payment_note),
        first_name: readText(user.first_name),
        last_name: readText(user.last_name),
      };
    });
  return {
    inv: {
      reference_no: queued.provisionalNumber,
      date: formatBackendDateTime(new Date(queued.soldAt)),
      grand_total: total,
      total,
      paid: payments.reduce((sum, payment) => sum + payment.amount, 0),
      note: readText(sale.note),
    },
    rows: sale.products.map((line) => ({
      product_name: line.product_name,
      quantity: line.quantity,
      unit_quantity: line.unit_quantity,
      net_unit_price: line.net_unit_price,
      unit_price: line.unit_price,
      product_unit_code: line.product_unit_code,
      fee: line.fee,
      admin: line.admin,
      is_nominal_row: isNominalKind(readText(line.txn_kind)),
      subtotal: line.subtotal,
      serial_no: line.serial_no,
      expired_product: line.expired_product,
    })),
    biller: { name: readText(biller.name), invoice_footer: readText(biller.invoice_footer) },
    customer: { name: input.customerName },
    payments,
  };
}
