import { create } from "zustand";
import type { ConnectionStatus } from "../status/connection";
import { readThemePreference, type ThemePreference } from "../theme/theme";
import type { Progress, UpdateOffer } from "../update/updates";

export const TOAST_MS = 3500;

export type SidePanel = "products" | "sales" | "expenses" | "register" | "settings";

interface ChromeState {
  toast: { message: string; id: number };
  status: ConnectionStatus;
  theme: ThemePreference;
  systemDark: boolean;
  fullscreen: boolean;
  panel: SidePanel | null;
  warehouseDialogOpen: boolean;
  installedVersion: string | null;
  updateOffer: UpdateOffer | null;
  updateChecking: boolean;
  updateInstalling: boolean;
  updateProgress: Progress;
  showToast(message: string): void;
  clearToast(): void;
}

let toastTimer: ReturnType<typeof setTimeout> | null = null;

export const useChromeStore = create<ChromeState>()((set, get) => ({
  toast: { message: "", id: 0 },
  status: "checking",
  theme: readThemePreference(),
  systemDark: false,
  fullscreen: false,
  panel: null,
  warehouseDialogOpen: false,
  installedVersion: null,
  updateOffer: null,
  updateChecking: false,
  updateInstalling: false,
  updateProgress: { downloaded: 0 },
  showToast: (message) => {
    if (toastTimer !== null) clearTimeout(toastTimer);
    const id = get().toast.id + 1;
    set({ toast: { message, id } });
    toastTimer = setTimeout(() => {
      toastTimer = null;
      if (get().toast.id === id) set({ toast: { message: "", id } });
    }, TOAST_MS);
  },
  clearToast: () => {
    if (toastTimer !== null) clearTimeout(toastTimer);
    toastTimer = null;
    set((state) => ({ toast: { message: "", id: state.toast.id + 1 } }));
  },
}));

/** Any part of the client shows its short messages here. */
export function showToast(message: string): void {
  useChromeStore.getState().showToast(message);
}
