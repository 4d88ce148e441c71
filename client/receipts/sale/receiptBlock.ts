import { formatLocalDateTime } from "../../core/format";
import {
  adjustmentLines,
  type ReceiptFigures,
  type ReceiptLine,
  type ReceiptOptions,
} from "../model/receiptModel";
import { amountText, cleanText, rupiahText, sentenceLines } from "../model/text";
import * as T from "../texts";

// The sale receipt as DOM nodes. Names, notes and footers come from the backend
// and the shop's staff, so every text goes in as textContent, never as markup.

export interface ReceiptBlockInput {
  lines: readonly ReceiptLine[];
  grandTotal: number;
  options: ReceiptOptions;
  figures: ReceiptFigures;
}

type Part = string | Node;

class BlockBuilder {
  constructor(private readonly doc: Document) {}

  el(tag: string, className: string, ...parts: Part[]): HTMLElement {
    const element = this.doc.createElement(tag);
    if (className !== "") element.className = className;
    for (const part of parts) {
      element.append(typeof part === "string" ? this.doc.createTextNode(part) : part);
    }
    return element;
  }

  div(className: string, ...parts: Part[]): HTMLElement {
    return this.el("div", className, ...parts);
  }

  bold(text: string): HTMLElement {
    return this.el("b", "", text);
  }

  pair(className: string, left: Part | Part[], right: Part | Part[]): HTMLElement {
    const side = (content: Part | Part[]) =>
      this.el("span", "", ...(Array.isArray(content) ? content : [content]));
    return this.div(`pair${className ? ` ${className}` : ""}`, side(left), side(right));
  }

  dash(): HTMLElement {
    return this.div("dash");
  }
}

function itemBlock(b: BlockBuilder, line: ReceiptLine, index: number): HTMLElement {
  const item = b.div(
    "item",
    b.div("name", b.bold(`${index + 1}.`), b.el("span", "", cleanText(line.displayName))),
  );
  const trace = [
    line.expiredProduct !== "" ? `Exp: ${line.expiredProduct}` : "",
    line.serialNo !== "" ? `SN: ${line.serialNo}` : "",
  ].filter((part) => part !== "");
  if (trace.length > 0) item.append(b.div("trace", trace.join(" • ")));
  const quantity = line.unit !== "" ? `${String(line.qty)} ${line.unit}` : String(line.qty);
  item.append(
    b.div(
      "item-values",
      b.el("span", "", quantity),
      b.el("span", "", amountText(line.salePrice - line.discount)),
      b.el("span", "", b.bold(amountText(line.printSubtotal))),
    ),
  );
  return item;
}

function totalsBlock(b: BlockBuilder, input: ReceiptBlockInput): HTMLElement {
  const { options, lines, figures } = input;
  const totals = b.div(
    "totals",
    b.pair(
      "",
      `${T.ITEMS_PREFIX}${lines.length} (${amountText(figures.totalQuantity)})`,
      `${T.TOTAL_PREFIX}${amountText(options.subtotal)}`,
    ),
  );
  for (const [label, amount] of adjustmentLines(options)) totals.append(b.pair("", label, amount));
  totals.append(b.pair("grand", T.GRAND_TOTAL, rupiahText(input.grandTotal)));
  return totals;
}

function paymentRows(b: BlockBuilder, input: ReceiptBlockInput): HTMLElement[] {
  const { printedPayments } = input.figures;
  if (printedPayments.length === 0) return [];
  const rows: HTMLElement[] = [b.dash()];
  for (const payment of printedPayments) {
    if (payment.receiver !== "") rows.push(b.pair("small", T.RECEIVED_BY, payment.receiver));
    const method = payment.method !== "" ? payment.method : T.DEFAULT_PAYMENT_METHOD;
    const label = payment.reference !== "" ? `${method} ${payment.reference}` : method;
    rows.push(b.pair("", label, amountText(payment.amount)));
    const note = cleanText(payment.note);
    if (note !== "") rows.push(b.div("small", `${T.PAYMENT_NOTE_PREFIX}${note}`));
    if (payment.balance > 0) rows.push(b.pair("", T.CHANGE, amountText(payment.balance)));
    if (payment.balance < 0) {
      rows.push(b.pair("warning", T.SHORT, amountText(Math.abs(payment.balance))));
    }
  }
  return rows;
}

/** Builds the receipt block with `doc`; the caller attaches it where it is laid out. */
export function buildReceiptBlock(doc: Document, input: ReceiptBlockInput): HTMLElement {
  const b = new BlockBuilder(doc);
  const { options, figures } = input;
  const block = b.div("receipt");
  const add = (...nodes: HTMLElement[]) => block.append(...nodes);

  const heading = cleanText(options.heading);
  if (heading !== "") add(b.div("heading", heading));
  add(b.div("title", cleanText(options.shopName) || T.DEFAULT_SHOP_NAME), b.dash());

  const info = b.div(
    "info",
    b.pair("", T.REF_LABEL, cleanText(options.reference) || "-"),
    b.pair("", T.DATE_LABEL, cleanText(options.date) || formatLocalDateTime(new Date())),
  );
  const customer = cleanText(options.customer);
  if (customer !== "") info.append(b.pair("", T.CUSTOMER_LABEL, customer));
  add(info, b.dash());

  add(
    b.div(
      "head",
      b.el("span", "", T.HEAD_ITEM),
      b.el("span", "", T.HEAD_PRICE),
      b.el("span", "", T.HEAD_TOTAL),
    ),
  );
  input.lines.forEach((line, index) => add(itemBlock(b, line, index)));

  add(b.dash(), totalsBlock(b, input), ...paymentRows(b, input));

  const { outstanding } = figures;
  if (outstanding < 0) add(b.pair("", T.CHANGE, amountText(Math.abs(outstanding))));
  if (outstanding > 0) add(b.pair("warning", T.SHORT, amountText(outstanding)));
  if (options.totalDebt > 0) {
    add(b.pair("warning", T.TOTAL_DEBT, amountText(options.totalDebt)));
  }
  if (outstanding > 0) {
    add(b.dash());
    if (options.dueDate !== undefined && options.dueDate !== "") {
      add(b.pair("small", T.DUE_DATE_LABEL, options.dueDate));
    }
    add(b.div("center small warning", T.ASK_FOR_UPDATE));
  }

  const note = sentenceLines(options.note);
  if (note !== "") add(b.dash(), b.div("small invoice-note", note));

  add(b.dash(), b.div("footer", sentenceLines(options.footer) || T.THANK_YOU));

  if (options.earnedPoints !== 0 || options.totalPoints !== 0) {
    add(
      b.dash(),
      b.pair(
        "small",
        [b.bold(T.POINTS_EARNED), ` ${amountText(options.earnedPoints)}`],
        [b.bold(T.POINTS_TOTAL), ` ${amountText(options.totalPoints)}`],
      ),
    );
  }
  add(b.div("end-space"));
  return block;
}
