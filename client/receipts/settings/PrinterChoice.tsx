import { RefreshCw } from "lucide-react";
import { NO_PRINTER, PRINTER_LABEL, RELOAD_PRINTERS } from "../texts";
import { refreshPrinters } from "../printing/devices";
import { choosePrinter, usePrinterState } from "../printing/printerState";

/** The printer list with the chosen printer kept in it even when the host no longer names it. */
export function PrinterChoice() {
  const printer = usePrinterState((state) => state.printer);
  const printers = usePrinterState((state) => state.printers);
  const loading = usePrinterState((state) => state.loadingPrinters);
  const names = printer !== "" && !printers.includes(printer) ? [...printers, printer] : printers;
  return (
    <>
      <label className="field">
        <span>{PRINTER_LABEL}</span>
        <select
          name="receipt-printer"
          aria-label={PRINTER_LABEL}
          value={printer}
          onChange={(event) => choosePrinter(event.target.value)}
        >
          <option value="">{NO_PRINTER}</option>
          {names.map((name) => (
            <option key={name} value={name}>
              {name}
            </option>
          ))}
        </select>
      </label>
      <button
        type="button"
        className="secondary"
        disabled={loading}
        onClick={() => void refreshPrinters()}
      >
        <RefreshCw size={16} aria-hidden="true" className={loading ? "spin" : undefined} />
        {RELOAD_PRINTERS}
      </button>
    </>
  );
}
