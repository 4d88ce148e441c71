import { renderInFrame } from "../image";
import { receiptPixelWidth } from "../model/paper";
import type { ReceiptLine, ReceiptOptions, ReceiptPayment } from "../model/receiptModel";
import { RENDER_NO_DOCUMENT, RENDER_TIMEOUT } from "../texts";
import { buildReceiptBlock } from "./receiptBlock";
import { receiptCss } from "./receiptStyles";

export const RENDER_TIMEOUT_MS = 12000;

/** The sale receipt as a PNG (base64, no data-URL prefix) at the paper's dot width. */
export function renderReceiptImage(
  lines: readonly ReceiptLine[],
  grandTotal: number,
  paper: string,
  options: ReceiptOptions,
  printedPayments: ReceiptPayment[],
  outstanding: number,
  totalQuantity: number,
): Promise<string> {
  return renderInFrame({
    width: receiptPixelWidth(paper),
    css: receiptCss(paper),
    build: (doc) =>
      buildReceiptBlock(doc, {
        lines,
        grandTotal,
        options,
        figures: { printedPayments, outstanding, totalQuantity, paid: options.paidTotal },
      }),
    renderLimit: { ms: RENDER_TIMEOUT_MS, message: RENDER_TIMEOUT },
    noDocumentMessage: RENDER_NO_DOCUMENT,
  });
}
