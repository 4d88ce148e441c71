import { getSalePrintData, type Id } from "../../core/api";
import { showToast } from "../../core/state/chrome";
import { useConfigStore } from "../../core/state/config";
import { currentSession } from "../../core/state/currentSession";
import { readRecord, readText } from "../../core/records/read";
import { markReceipt } from "../image/marks";
import { mapPrintData } from "../model/receiptModel";
import { printSaleReceipt } from "../sale/printSaleReceipt";
import {
  CHOOSE_PRINTER_FIRST,
  PRINT_DATA_UNAVAILABLE,
  PRINT_FAILED,
  PRINT_FAILED_PREFIX,
  printDataReady,
  printSent,
  printSentAsText,
  printTextReady,
} from "../texts";
import { usePrinterState } from "./printerState";
import { useReceiptKind } from "./receiptKindState";
import { failureText } from "../../core/api/failure";

export const printSaleDeps = {
  getSalePrintData,
  printSaleReceipt,
};

/**
 * Prints the receipt of one stored sale from the backend's print data and tells
 * the outcome in the toast. Never fails: a print fault must not cost the sale.
 */
export async function printSale(saleId: unknown, printer?: string): Promise<void> {
  const target = printer ?? usePrinterState.getState().printer;
  if (target === "") {
    showToast(CHOOSE_PRINTER_FIRST);
    return;
  }
  markReceipt("ruvel-receipt-start");
  const id = saleId as Id;
  usePrinterState.setState({ printingSaleId: id });
  try {
    const session = currentSession();
    if (!session) throw new Error(PRINT_DATA_UNAVAILABLE);
    const data = await printSaleDeps.getSalePrintData(session, id);
    markReceipt("ruvel-receipt-data");
    await printMapped(target, data);
  } catch (failure) {
    showToast(PRINT_FAILED_PREFIX + failureText(failure, PRINT_FAILED));
  } finally {
    usePrinterState.setState({ printingSaleId: null });
  }
}

/** A receipt made on this till, from print data it built itself (no server to ask). */
export interface LocalReceipt {
  /** Shaped as the backend's print data of a sale. */
  printData: unknown;
  /** The line printed above everything else, such as "OFFLINE". */
  heading: string;
}

/** Prints a receipt from local data at once; never fails, the toast tells the outcome. */
export async function printLocalReceipt(receipt: LocalReceipt, printer?: string): Promise<void> {
  const target = printer ?? usePrinterState.getState().printer;
  if (target === "") {
    showToast(CHOOSE_PRINTER_FIRST);
    return;
  }
  markReceipt("ruvel-receipt-start");
  try {
    await printMapped(target, receipt.printData, receipt.heading);
  } catch (failure) {
    showToast(PRINT_FAILED_PREFIX + failureText(failure, PRINT_FAILED));
  }
}

async function printMapped(target: string, data: unknown, heading?: string): Promise<void> {
  const reference = readText(readRecord(readRecord(data).inv).reference_no);
  const kind = useReceiptKind.getState().kind;
  showToast(kind === "text" ? printTextReady(reference) : printDataReady(reference));
  const { lines, grandTotal, options } = mapPrintData(data, useConfigStore.getState().config);
  if (heading !== undefined && heading !== "") options.heading = heading;
  markReceipt("ruvel-receipt-mapped");
  const outcome = await printSaleDeps.printSaleReceipt(
    target,
    lines,
    grandTotal,
    usePrinterState.getState().paper,
    options,
    kind,
  );
  const { imageFailure } = outcome;
  showToast(
    imageFailure === undefined ? printSent(reference) : printSentAsText(reference, imageFailure),
  );
}
