import { create } from "zustand";
import { demoStart } from "../../core/shell/demoStart";
import { readLocal, writeLocal } from "../../core/storage";
import { PAPER_KEY, storedPaper } from "../model/paper";

export const PRINTER_KEY = "ruvel-printer";

interface PrinterState {
  /** The chosen printer; "" means none. Kept even when the list no longer names it. */
  printer: string;
  paper: string;
  /** Loaded on demand, never stored. */
  printers: string[];
  loadingPrinters: boolean;
  /** The sale whose receipt is being printed, if any. */
  printingSaleId: string | number | null;
}

export const usePrinterState = create<PrinterState>()(() => ({
  printer: readLocal(PRINTER_KEY) ?? demoStart().printer,
  paper: storedPaper(),
  printers: [],
  loadingPrinters: false,
  printingSaleId: null,
}));

export function choosePrinter(printer: string): void {
  writeLocal(PRINTER_KEY, printer);
  usePrinterState.setState({ printer });
}

export function choosePaper(paper: string): void {
  writeLocal(PAPER_KEY, paper);
  usePrinterState.setState({ paper });
}

/** The chosen printer, else whatever is stored under the printer key, else "". */
export function salePrinter(): string {
  const chosen = usePrinterState.getState().printer;
  return chosen !== "" ? chosen : (readLocal(PRINTER_KEY) ?? "");
}
