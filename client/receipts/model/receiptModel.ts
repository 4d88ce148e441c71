import {
  decodeSalePrintData,
  type PrintPayment,
  type PrintRow,
} from "../../core/records/printData";
import { readRecord, readText } from "../../core/records/read";
import {
  DEFAULT_PAYMENT_METHOD,
  DEFAULT_PRODUCT_NAME,
  DEFAULT_SHOP_NAME,
  NOMINAL_UNIT,
  ORDER_DISCOUNT,
  ORDER_TAX,
  PRODUCT_DISCOUNT,
  PRODUCT_TAX,
  SHIPPING,
} from "../texts";
import { amountText } from "./text";

/** One printed item, named as on a cart line. */
export interface ReceiptLine {
  displayName: string;
  /** On a nominal line, the nominal amount. */
  qty: number;
  unit: string;
  salePrice: number;
  discount: number;
  fee: number;
  admin: number;
  item_tax: number;
  printSubtotal: number;
  serialNo: string;
  expiredProduct: string;
}

export interface ReceiptPayment {
  method: string;
  amount: number;
  note: string;
  reference: string;
  receiver: string;
  /** Above 0 the change given on this payment, below 0 what is still short. */
  balance: number;
}

export interface ReceiptOptions {
  /** A line above the shop name, for a receipt not made from the server's data ("OFFLINE"). */
  heading?: string;
  shopName: string;
  reference: string;
  date: string;
  customer: string;
  payments: ReceiptPayment[];
  dueDate?: string;
  note: string;
  footer: string;
  totalDebt: number;
  earnedPoints: number;
  totalPoints: number;
  subtotal: number;
  paidTotal: number;
  productDiscount: number;
  orderDiscount: number;
  productTax: number;
  orderTax: number;
  shipping: number;
}

export interface MappedReceipt {
  lines: ReceiptLine[];
  grandTotal: number;
  options: ReceiptOptions;
}

function isNominal(row: PrintRow): boolean {
  return (
    row.is_nominal_row || row.fee + row.admin > 0 || (row.quantity <= 0 && row.unit_quantity > 0)
  );
}

function mapRow(row: PrintRow): ReceiptLine {
  const nominal = isNominal(row);
  return {
    displayName: row.product_name !== "" ? row.product_name : DEFAULT_PRODUCT_NAME,
    qty: nominal ? row.unit_quantity : row.quantity,
    unit: nominal ? NOMINAL_UNIT : row.product_unit_code,
    salePrice: nominal ? row.fee + row.admin : (row.net_unit_price ?? row.unit_price),
    discount: 0,
    fee: row.fee,
    admin: row.admin,
    item_tax: 0,
    printSubtotal: row.subtotal,
    serialNo: row.serial_no,
    expiredProduct: row.expired_product,
  };
}

function mapPayment(payment: PrintPayment): ReceiptPayment {
  return {
    method: payment.paid_by !== "" ? payment.paid_by : DEFAULT_PAYMENT_METHOD,
    amount: payment.pos_paid !== null && payment.pos_paid !== 0 ? payment.pos_paid : payment.amount,
    note: payment.note,
    reference: payment.reference_no,
    receiver: [payment.first_name, payment.last_name].filter((name) => name !== "").join(" "),
    balance: payment.pos_balance,
  };
}

const orDefault = (text: string, fallback: string) => (text !== "" ? text : fallback);

/** A sale's print data as lines, grand total and options; never fails on odd fields. */
export function mapPrintData(printData: unknown, config: unknown): MappedReceipt {
  const data = decodeSalePrintData(printData);
  const siteName = readText(readRecord(readRecord(config).settings).site_name);
  const { inv } = data;
  const options: ReceiptOptions = {
    shopName: orDefault(data.biller.name, orDefault(siteName, DEFAULT_SHOP_NAME)),
    reference: orDefault(inv.reference_no, "-"),
    date: orDefault(inv.date, "-"),
    customer: data.customer.name,
    payments: data.payments.map(mapPayment),
    note: inv.note,
    footer: data.biller.invoice_footer,
    totalDebt: inv.total_kurang_bayar,
    earnedPoints: data.points.this_sale_points,
    totalPoints: data.points.customer_award_points,
    subtotal: inv.total,
    paidTotal: inv.paid,
    productDiscount: inv.product_discount,
    orderDiscount: inv.order_discount,
    productTax: inv.product_tax,
    orderTax: inv.order_tax,
    shipping: inv.shipping,
  };
  if (inv.due_date !== "") options.dueDate = inv.due_date;
  return { lines: data.rows.map(mapRow), grandTotal: inv.grand_total, options };
}

export interface ReceiptFigures {
  totalQuantity: number;
  printedPayments: ReceiptPayment[];
  paid: number;
  /** Above 0 the sale is short by this much; below 0 change is due. */
  outstanding: number;
}

export function receiptFigures(
  lines: readonly ReceiptLine[],
  grandTotal: number,
  options: ReceiptOptions,
): ReceiptFigures {
  return {
    totalQuantity: lines.reduce((sum, line) => sum + line.qty, 0),
    printedPayments: options.payments.filter((payment) => payment.amount > 0),
    paid: options.paidTotal,
    outstanding: grandTotal - options.paidTotal,
  };
}

/**
 * The lines between the subtotal and the grand total, label and amount as
 * printed: discounts (as "-"), taxes and shipping, each only when above 0.
 */
export function adjustmentLines(options: ReceiptOptions): Array<[string, string]> {
  const rows: Array<[string, number, string]> = [
    [PRODUCT_DISCOUNT, options.productDiscount, "-"],
    [ORDER_DISCOUNT, options.orderDiscount, "-"],
    [PRODUCT_TAX, options.productTax, ""],
    [ORDER_TAX, options.orderTax, ""],
    [SHIPPING, options.shipping, ""],
  ];
  return rows
    .filter(([, value]) => value > 0)
    .map(([label, value, sign]) => [label, `${sign}${amountText(value)}`]);
}
