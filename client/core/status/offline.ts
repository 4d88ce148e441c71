import { create } from "zustand";
import { useChromeStore } from "../state/chrome";
import { useConfigStore } from "../state/config";
import { OFFLINE_UNAVAILABLE, offlineSalesUnsent } from "../texts";
import { isOfflineModeOn, setOfflineMode } from "./offlineMode";

// Selling through an outage, as far as the whole screen needs to know it: the
// cashier's mode, and how many sales sold offline have not reached the shop.
interface OfflineState {
  modeOn: boolean;
  /** Sales queued or being sent. */
  waiting: number;
  /** Sales the shop refused ("Gagal"), kept until sent again. */
  failed: number;
  /** The "Antrian Offline" list is shown (from the pill or the settings panel). */
  queueOpen: boolean;
  setMode(on: boolean): void;
  setCounts(waiting: number, failed: number): void;
  setQueueOpen(open: boolean): void;
}

export const useOfflineStore = create<OfflineState>()((set) => ({
  modeOn: isOfflineModeOn(),
  waiting: 0,
  failed: 0,
  queueOpen: false,
  setMode(on) {
    setOfflineMode(on);
    set({ modeOn: on });
  },
  setCounts(waiting, failed) {
    set({ waiting, failed });
  },
  setQueueOpen(queueOpen) {
    set({ queueOpen });
  },
}));

/**
 * Whose sales a queued sale is: the signed-in user's key from the configuration
 * (as the preferences are filed). The shop keeps idempotency keys per user, so
 * only this user's session may deliver them.
 */
export function offlineCashier(): string {
  return useConfigStore.getState().userKey;
}

/** Ask the server sooner than the poll: it is unreachable and sales are (or may be) sold offline. */
export function checkOften(): boolean {
  const { modeOn, waiting } = useOfflineStore.getState();
  return useChromeStore.getState().status === "offline" && (modeOn || waiting > 0);
}

/** A sale goes to the queue now: the mode is on and the shop's server does not answer. */
export function sellingOffline(): boolean {
  return useOfflineStore.getState().modeOn && useChromeStore.getState().status === "offline";
}

/** The refusal for anything that needs the shop's server while selling offline, or null. */
export function offlineRefusal(): string | null {
  return sellingOffline() ? OFFLINE_UNAVAILABLE : null;
}

/** The refusal for closing the register or signing out while sales sold offline are unsent, or null. */
export function unsentRefusal(): string | null {
  const { waiting, failed } = useOfflineStore.getState();
  const unsent = waiting + failed;
  return unsent > 0 ? offlineSalesUnsent(unsent) : null;
}

/**
 * A request went out and no answer came back (refused or reset connection, unknown
 * name, time-out). With the mode on the till counts as offline until the health
 * check hears the server again; with it off nothing changes.
 */
export function requestUnanswered(): void {
  if (useOfflineStore.getState().modeOn) useChromeStore.setState({ status: "offline" });
}
