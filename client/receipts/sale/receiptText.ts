import { formatLocalDateTime } from "../../core/format";
import { receiptColumns } from "../model/paper";
import { adjustmentLines, type ReceiptLine, type ReceiptPayment } from "../model/receiptModel";
import { amountText, cleanText, rupiahText, sentenceLines } from "../model/text";
import { BOLD_OFF, BOLD_ON, Columns, printableText, TEXT_START } from "../text";
import * as T from "../texts";
import type { ReceiptBlockInput } from "./receiptBlock";

// The sale receipt as ESC/POS text: the sections and figures of the picture in
// the paper's columns. Every text from the backend or the shop's staff passes
// through printableText before it is measured or laid out.

const oneLine = (value: unknown) => printableText(cleanText(value));
const sentences = (value: unknown) =>
  sentenceLines(value)
    .split("\n")
    .map(printableText)
    .filter((line) => line !== "");

class TextBuilder {
  readonly lines: string[] = [];
  private prefix = TEXT_START;

  constructor(readonly columns: Columns) {}

  add(...lines: string[]): void {
    for (const line of lines) {
      this.lines.push(this.prefix + line);
      this.prefix = "";
    }
  }

  /** Bold from the first line on; it is switched off where the next line starts. */
  bold(...lines: string[]): void {
    // Right after another bold run, bold simply stays on.
    this.prefix = this.prefix.endsWith(BOLD_OFF)
      ? this.prefix.slice(0, -BOLD_OFF.length)
      : this.prefix + BOLD_ON;
    this.add(...lines);
    this.prefix = BOLD_OFF;
  }

  pair(left: string, right: string): void {
    this.add(...this.columns.pair(left, right));
  }

  separator(): void {
    this.add(this.columns.separator());
  }
}

function quantityText(line: ReceiptLine): string {
  const unit = oneLine(line.unit);
  return unit !== "" ? `${String(line.qty)} ${unit}` : String(line.qty);
}

function items(b: TextBuilder, lines: readonly ReceiptLine[]): void {
  lines.forEach((line, index) => {
    const number = `${index + 1}. `;
    const indent = number.length;
    const [first = "", ...rest] = b.columns.indented(oneLine(line.displayName), indent);
    b.add(number + first.slice(indent), ...rest);
    const trace = [
      line.expiredProduct !== "" ? `Exp: ${oneLine(line.expiredProduct)}` : "",
      line.serialNo !== "" ? `SN: ${oneLine(line.serialNo)}` : "",
    ].filter((part) => part !== "");
    const joined = trace.join(" | ");
    // Expiry and serial share a line when they fit; otherwise each has its own.
    const traceLines = joined.length <= b.columns.width - indent ? [joined] : trace;
    b.add(...traceLines.flatMap((part) => b.columns.indented(part, indent)));
    b.pair(
      `${" ".repeat(indent)}${quantityText(line)} x ${amountText(line.salePrice - line.discount)}`,
      amountText(line.printSubtotal),
    );
  });
}

function totals(b: TextBuilder, input: ReceiptBlockInput): void {
  const { options, lines, figures } = input;
  b.pair(
    `${T.ITEMS_PREFIX}${lines.length} (${amountText(figures.totalQuantity)})`,
    `${T.TOTAL_PREFIX}${amountText(options.subtotal)}`,
  );
  for (const [label, amount] of adjustmentLines(options)) b.pair(label, amount);
  b.bold(...b.columns.pair(T.GRAND_TOTAL, rupiahText(input.grandTotal)));
}

function payment(b: TextBuilder, paid: ReceiptPayment): void {
  const receiver = oneLine(paid.receiver);
  if (receiver !== "") b.pair(T.RECEIVED_BY, receiver);
  const method = oneLine(paid.method) || T.DEFAULT_PAYMENT_METHOD;
  const reference = oneLine(paid.reference);
  b.pair(reference !== "" ? `${method} ${reference}` : method, amountText(paid.amount));
  const note = oneLine(paid.note);
  if (note !== "") b.add(...b.columns.indented(`${T.PAYMENT_NOTE_PREFIX}${note}`, 0));
  if (paid.balance > 0) b.pair(T.CHANGE, amountText(paid.balance));
  if (paid.balance < 0) b.bold(...b.columns.pair(T.SHORT, amountText(Math.abs(paid.balance))));
}

/** The whole receipt text: the host adds ESC @ before it and the cut after it. */
export function saleReceiptText(input: ReceiptBlockInput, paper: string): string {
  const columns = new Columns(receiptColumns(paper));
  const b = new TextBuilder(columns);
  const { options, figures } = input;

  const heading = oneLine(options.heading);
  if (heading !== "") b.bold(...columns.centre(heading));
  b.bold(...columns.centre(oneLine(options.shopName) || T.DEFAULT_SHOP_NAME));
  b.separator();
  b.pair(T.REF_LABEL, oneLine(options.reference) || "-");
  b.pair(T.DATE_LABEL, oneLine(options.date) || printableText(formatLocalDateTime(new Date())));
  const customer = oneLine(options.customer);
  if (customer !== "") b.pair(T.CUSTOMER_LABEL, customer);

  b.separator();
  b.pair(`${T.HEAD_ITEM} x ${T.HEAD_PRICE}`, T.HEAD_TOTAL);
  items(b, input.lines);
  b.separator();
  totals(b, input);

  if (figures.printedPayments.length > 0) {
    b.separator();
    for (const paid of figures.printedPayments) payment(b, paid);
  }

  const { outstanding } = figures;
  if (outstanding < 0) b.pair(T.CHANGE, amountText(Math.abs(outstanding)));
  if (outstanding > 0) b.bold(...columns.pair(T.SHORT, amountText(outstanding)));
  if (options.totalDebt > 0) b.bold(...columns.pair(T.TOTAL_DEBT, amountText(options.totalDebt)));
  if (outstanding > 0) {
    b.separator();
    const due = oneLine(options.dueDate);
    if (due !== "") b.pair(T.DUE_DATE_LABEL, due);
    b.bold(...columns.centre(T.ASK_FOR_UPDATE));
  }

  const note = sentences(options.note);
  if (note.length > 0) {
    b.separator();
    b.add(...note.flatMap((line) => columns.indented(line, 0)));
  }

  b.separator();
  const footer = sentences(options.footer);
  b.add(...(footer.length > 0 ? footer : [T.THANK_YOU]).flatMap((line) => columns.centre(line)));

  if (options.earnedPoints !== 0 || options.totalPoints !== 0) {
    b.separator();
    b.pair(T.POINTS_EARNED, amountText(options.earnedPoints));
    b.pair(T.POINTS_TOTAL, amountText(options.totalPoints));
  }
  return `${b.lines.join("\n")}\n\n\n`;
}
