import { addSettingsSection } from "../core/ui/settingsSections";
import { PaperSettingSection, PrinterSettingSection } from "./settings/ReceiptSettings";

/** Puts the printer and paper controls into the settings panel; returns their removal. */
export function startReceipts(): () => void {
  const stops = [
    addSettingsSection({ order: 20, key: "receipt-printer", Section: PrinterSettingSection }),
    addSettingsSection({ order: 40, key: "receipt-paper", Section: PaperSettingSection }),
  ];
  return () => stops.forEach((stop) => stop());
}
