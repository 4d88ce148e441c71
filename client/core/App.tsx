import { useEffect, type ComponentType } from "react";
import { useChromeStore } from "./state/chrome";
import { useSessionStore } from "./state/session";
import { isDarkAppearance } from "./theme/theme";
import { LogoutDialog } from "./ui/LogoutDialog";
import { ReauthDialog } from "./ui/ReauthDialog";
import { SignInScreen, StartScreen } from "./ui/SignInScreen";
import { Toast } from "./ui/Toast";
import { UpdateDialog } from "./ui/UpdateDialog";

/**
 * The application frame: start, sign-in or the signed-in screen it is given
 * (composed where sales, receipts and the register meet), with the window-wide layers.
 */
export function App({ SignedIn }: { SignedIn: ComponentType }) {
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
      {phase === "signedIn" && <SignedIn />}
      {phase === "signedIn" && logoutOpen && <LogoutDialog />}
      {phase !== "restoring" && <UpdateDialog />}
      <Toast />
      {phase === "signedIn" && expired && <ReauthDialog />}
    </div>
  );
}
