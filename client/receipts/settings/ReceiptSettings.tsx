import { PlugZap } from "lucide-react";
import { useEffect } from "react";
import { SettingsSection } from "../../core/ui/SettingsPanel";
import { PAPER_CHOICES } from "../model/paper";
import { readReceiptKind, RECEIPT_KIND_CHOICES } from "../model/receiptKind";
import { refreshPrinters, testDrawer } from "../printing/devices";
import { choosePaper, usePrinterState } from "../printing/printerState";
import { chooseReceiptKind, useReceiptKind } from "../printing/receiptKindState";
import {
  DRAWER_TEST_FAILED,
  DRAWER_TEST_OK,
  PAPER_LABEL,
  PRINTER_LABEL,
  RECEIPT_KIND_LABEL,
  TEST_DRAWER,
} from "../texts";
import { PrinterChoice } from "./PrinterChoice";

/** The receipt printer section of the settings panel; opening the panel reloads the list. */
export function PrinterSettingSection() {
  const printer = usePrinterState((state) => state.printer);
  useEffect(() => {
    void refreshPrinters();
  }, []);
  return (
    <SettingsSection title={PRINTER_LABEL}>
      <div className="printer-setting" data-testid="printer-setting">
        <PrinterChoice />
        <button
          type="button"
          className="secondary"
          disabled={printer === ""}
          onClick={() => void testDrawer(DRAWER_TEST_OK, DRAWER_TEST_FAILED)}
        >
          <PlugZap size={16} aria-hidden="true" />
          {TEST_DRAWER}
        </button>
      </div>
    </SettingsSection>
  );
}

export function PaperSettingSection() {
  const paper = usePrinterState((state) => state.paper);
  return (
    <SettingsSection title={PAPER_LABEL}>
      <select
        name="receipt-paper"
        aria-label={PAPER_LABEL}
        value={paper}
        onChange={(event) => choosePaper(event.target.value)}
      >
        {PAPER_CHOICES.map((choice) => (
          <option key={choice.value} value={choice.value}>
            {choice.label}
          </option>
        ))}
      </select>
    </SettingsSection>
  );
}

/** "Jenis struk": the picture (default) or text for printers that print text faster or only. */
export function ReceiptKindSettingSection() {
  const kind = useReceiptKind((state) => state.kind);
  return (
    <SettingsSection title={RECEIPT_KIND_LABEL}>
      <select
        name="receipt-kind"
        aria-label={RECEIPT_KIND_LABEL}
        value={kind}
        onChange={(event) => chooseReceiptKind(readReceiptKind(event.target.value))}
      >
        {RECEIPT_KIND_CHOICES.map((choice) => (
          <option key={choice.value} value={choice.value}>
            {choice.label}
          </option>
        ))}
      </select>
    </SettingsSection>
  );
}
