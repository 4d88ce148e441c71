import { isDesktopHost } from "../../core/bridge";
import { printImage } from "../image";
import { receiptFigures, type ReceiptLine, type ReceiptOptions } from "../model/receiptModel";
import { HOST_TIMEOUT } from "../texts";
import { renderReceiptImage } from "./renderReceiptImage";

export const HOST_TIMEOUT_MS = 15000;

/** Prints one sale receipt as an image; fails with the failing step's text. */
export async function printSaleReceipt(
  printer: string,
  lines: readonly ReceiptLine[],
  grandTotal: number,
  paper: string,
  options: ReceiptOptions,
): Promise<void> {
  const figures = receiptFigures(lines, grandTotal, options);
  if (!isDesktopHost()) {
    // Development in a plain browser: its own print dialog stands in for a printer.
    window.print();
    return;
  }
  const image = await renderReceiptImage(
    lines,
    grandTotal,
    paper,
    options,
    figures.printedPayments,
    figures.outstanding,
    figures.totalQuantity,
  );
  await printImage(printer, image, { ms: HOST_TIMEOUT_MS, message: HOST_TIMEOUT });
}
