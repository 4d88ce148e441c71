import { useEffect } from "react";
import { CashierScreen } from "../sales/CashierScreen";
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

function SignedInFrame() {
  const panel = useChromeStore((state) => state.panel);
  const warehouseDialogOpen = useChromeStore((state) => state.warehouseDialogOpen);
  return (
    <div className={`work-area${panel ? " with-panel" : ""}`}>
      <CashierScreen />
      {panel === "settings" && <SettingsPanel />}
      {warehouseDialogOpen && <WarehouseBillerDialog />}
    </div>
  );
}

/** The application frame: start, sign-in or cashier screen, with the window-wide layers. */
export function App() {
  const phase = useSessionStore((state) => state.phase);
  const expired = useSessionStore((state) => state.expired);
  const expiredRound = useSessionStore((state) => state.expiredRound);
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
      {phase === "signedIn" && expired && <ReauthDialog key={expiredRound} />}
    </div>
  );
}
