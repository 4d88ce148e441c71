import { useEffect } from "react";
import { useChromeStore } from "./core/state/chrome";
import { SettingsPanel } from "./core/ui/SettingsPanel";
import { WarehouseBillerDialog } from "./core/ui/WarehouseBillerDialog";
import { useDialogStack } from "./core/ui/dialogs/stack";
import { DeviceDialog, openDeviceDialog, startReceipts } from "./receipts";
import { ExpensesPanel } from "./register/expenses/ExpensesPanel";
import { RegisterPanel } from "./register/ui/RegisterPanel";
import { CashierScreen } from "./sales/CashierScreen";
import { CataloguePanel } from "./sales/catalogue/CataloguePanel";
import { SalesPanel } from "./sales/history/SalesPanel";

/**
 * Where sales, receipts and the register meet: the signed-in screen and its panels.
 * Loaded on its own once a session exists, so the sign-in screen starts without it.
 */
export function SignedInFrame() {
  const panel = useChromeStore((state) => state.panel);
  const warehouseDialogOpen = useChromeStore((state) => state.warehouseDialogOpen);
  const covered = useDialogStack((state) => state.layers.length > 0);
  useEffect(() => startReceipts(), []);
  return (
    <>
      {/* Dialogs are siblings of the work area, which is inert under them. */}
      <div className={`work-area${panel ? " with-panel" : ""}`} inert={covered}>
        <CashierScreen />
        {panel === "products" && <CataloguePanel />}
        {panel === "sales" && <SalesPanel />}
        {panel === "settings" && <SettingsPanel />}
        {panel === "register" && <RegisterPanel />}
        {panel === "expenses" && <ExpensesPanel />}
      </div>
      {warehouseDialogOpen && <WarehouseBillerDialog onPrinterSettings={openDeviceDialog} />}
      <DeviceDialog />
    </>
  );
}
