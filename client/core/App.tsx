import { useEffect } from "react";
import { frameKeyRules } from "./frame/frameKeys";
import { addKeyRules, installKeyDispatcher } from "./keys/dispatcher";
import { CashierScreen } from "../sales/CashierScreen";
import { CataloguePanel } from "../sales/catalogue/CataloguePanel";
import { ExpensesPanel } from "../register/expenses/ExpensesPanel";
import { RegisterPanel } from "../register/ui/RegisterPanel";
import { SalesPanel } from "../sales/history/SalesPanel";
import { DeviceDialog, openDeviceDialog, startReceipts } from "../receipts";
import { useChromeStore } from "./state/chrome";
import { useSessionStore } from "./state/session";
import { isDarkAppearance } from "./theme/theme";
import { LogoutDialog } from "./ui/LogoutDialog";
import { ReauthDialog } from "./ui/ReauthDialog";
import { SettingsPanel } from "./ui/SettingsPanel";
import { SignInScreen, StartScreen } from "./ui/SignInScreen";
import { Toast } from "./ui/Toast";
import { UpdateDialog } from "./ui/UpdateDialog";
import { WarehouseBillerDialog } from "./ui/WarehouseBillerDialog";
import { useDialogStack } from "./ui/dialogs/stack";

function SignedInFrame() {
  const panel = useChromeStore((state) => state.panel);
  const warehouseDialogOpen = useChromeStore((state) => state.warehouseDialogOpen);
  const covered = useDialogStack((state) => state.layers.length > 0);
  // The one key listener and the frame's rows live as long as the cashier screen.
  useEffect(() => {
    const removeRows = addKeyRules(frameKeyRules);
    const uninstall = installKeyDispatcher();
    const stopReceipts = startReceipts();
    return () => {
      stopReceipts();
      uninstall();
      removeRows();
    };
  }, []);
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

/** The application frame: start, sign-in or cashier screen, with the window-wide layers. */
export function App() {
  const phase = useSessionStore((state) => state.phase);
  const expired = useSessionStore((state) => state.expired);
  const logoutOpen = useSessionStore((state) => state.logoutConfirmOpen);
  const dark = useChromeStore((state) => isDarkAppearance(state.theme, state.systemDark));

  useEffect(() => {
    document.documentElement.dataset.theme = dark ? "dark" : "light";
  }, [dark]);

  return (
    <div className={`app ${dark ? "dark" : "light"}`} data-phase={phase}>
      {phase === "restoring" && <StartScreen />}
      {phase === "signedOut" && <SignInScreen />}
      {phase === "signedIn" && <SignedInFrame />}
      {phase === "signedIn" && logoutOpen && <LogoutDialog />}
      {phase !== "restoring" && <UpdateDialog />}
      <Toast />
      {phase === "signedIn" && expired && <ReauthDialog />}
    </div>
  );
}
