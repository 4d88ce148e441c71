import { addSettingsSection } from "../core/ui/settingsSections";
import {
  PaperSettingSection,
  PrinterSettingSection,
  ReceiptKindSettingSection,
} from "./settings/ReceiptSettings";

/** Puts the printer, paper and receipt-kind controls into the settings panel; returns their removal. */
export function startReceipts(): () => void {
  const stops = [
    addSettingsSection({ order: 20, key: "receipt-printer", Section: PrinterSettingSection }),
    addSettingsSection({ order: 40, key: "receipt-paper", Section: PaperSettingSection }),
    addSettingsSection({ order: 45, key: "receipt-kind", Section: ReceiptKindSettingSection }),
  ];
  return () => stops.forEach((stop) => stop());
}
