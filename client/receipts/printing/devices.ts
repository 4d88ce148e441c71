import { invoke, isDesktopHost } from "../../core/bridge";
import { showToast } from "../../core/state/chrome";
import { BROWSER_PREVIEW_PRINTER, DRAWER_DESKTOP_ONLY, PRINTERS_READ_FAILED } from "../texts";
import { usePrinterState } from "./printerState";
import { failureText } from "../../core/api/failure";

/** The printer names in the host's order; one stand-in entry in a plain browser. */
export async function loadPrinters(): Promise<string[]> {
  if (!isDesktopHost()) return [BROWSER_PREVIEW_PRINTER];
  const names = await invoke<unknown>("list_printers");
  return Array.isArray(names)
    ? names.filter((name): name is string => typeof name === "string")
    : [];
}

/** Sends the drawer pulse through the given printer. */
export async function openCashDrawer(printer: string): Promise<void> {
  if (!isDesktopHost()) throw new Error(DRAWER_DESKTOP_ONLY);
  await invoke("open_cash_drawer", { printer });
}

/** Reloads the list for the settings panel and the device dialog; failures go to the toast. */
export async function refreshPrinters(): Promise<void> {
  usePrinterState.setState({ loadingPrinters: true });
  try {
    usePrinterState.setState({ printers: await loadPrinters() });
  } catch (failure) {
    showToast(failureText(failure, PRINTERS_READ_FAILED));
  } finally {
    usePrinterState.setState({ loadingPrinters: false });
  }
}

/** A drawer test: the toast tells the outcome. */
export async function testDrawer(success: string, fallback: string): Promise<void> {
  const { printer } = usePrinterState.getState();
  if (printer === "") return;
  try {
    await openCashDrawer(printer);
    showToast(success);
  } catch (failure) {
    showToast(failureText(failure, fallback));
  }
}
