import { isDesktopHost } from "../../core/bridge";
import { failureText } from "../../core/api/failure";
import { printImage, TimeLimitError } from "../image";
import type { ReceiptKind } from "../model/receiptKind";
import { receiptFigures, type ReceiptLine, type ReceiptOptions } from "../model/receiptModel";
import { printText } from "../text";
import { HOST_TIMEOUT, PRINT_FAILED, TEXT_HOST_TIMEOUT } from "../texts";
import { saleReceiptText } from "./receiptText";
import { renderReceiptImage } from "./renderReceiptImage";

export const HOST_TIMEOUT_MS = 15000;

/** How the receipt went out; `imageFailure` tells why the text stood in for the picture. */
export interface SaleReceiptOutcome {
  form: ReceiptKind;
  imageFailure?: string;
}

export const saleReceiptDeps = {
  isDesktopHost,
  browserPrint: () => window.print(),
  renderReceiptImage,
  printImage: (printer: string, png: string) =>
    printImage(printer, png, { ms: HOST_TIMEOUT_MS, message: HOST_TIMEOUT }),
  printText: (printer: string, content: string) =>
    printText(printer, content, { ms: HOST_TIMEOUT_MS, message: TEXT_HOST_TIMEOUT }),
};

/**
 * Prints one sale receipt as a picture, or as text when that is the chosen
 * kind or when the picture cannot be made or the host refuses it. Fails with
 * the failing step's text.
 */
export async function printSaleReceipt(
  printer: string,
  lines: readonly ReceiptLine[],
  grandTotal: number,
  paper: string,
  options: ReceiptOptions,
  kind: ReceiptKind = "image",
): Promise<SaleReceiptOutcome> {
  const deps = saleReceiptDeps;
  const figures = receiptFigures(lines, grandTotal, options);
  if (!deps.isDesktopHost()) {
    // Development in a plain browser: its own print dialog stands in for a printer.
    deps.browserPrint();
    return { form: kind };
  }
  const text = () => saleReceiptText({ lines, grandTotal, options, figures }, paper);
  if (kind === "text") {
    await deps.printText(printer, text());
    return { form: "text" };
  }
  let image: string;
  try {
    image = await deps.renderReceiptImage(
      lines,
      grandTotal,
      paper,
      options,
      figures.printedPayments,
      figures.outstanding,
      figures.totalQuantity,
    );
  } catch (failure) {
    await deps.printText(printer, text());
    return { form: "text", imageFailure: failureText(failure, PRINT_FAILED) };
  }
  try {
    await deps.printImage(printer, image);
    return { form: "image" };
  } catch (failure) {
    // Past our wait the host may still print the picture; text behind it
    // would come out as a second receipt.
    if (failure instanceof TimeLimitError) throw failure;
    await deps.printText(printer, text());
    return { form: "text", imageFailure: failureText(failure, PRINT_FAILED) };
  }
}
