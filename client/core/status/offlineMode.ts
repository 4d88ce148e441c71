import { readLocal, removeLocal, writeLocal } from "../storage";

// The cashier's choice to keep selling while the shop's server cannot be
// reached. Off unless chosen: a shop that must not sell offline leaves it so.
export const OFFLINE_MODE_KEY = "ruvel-offline-mode";

export function isOfflineModeOn(): boolean {
  return readLocal(OFFLINE_MODE_KEY) === "1";
}

export function setOfflineMode(on: boolean): void {
  if (on) writeLocal(OFFLINE_MODE_KEY, "1");
  else removeLocal(OFFLINE_MODE_KEY);
}
