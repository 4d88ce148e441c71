import { create } from "zustand";
import type { Session } from "../api";

export type SessionPhase = "restoring" | "signedOut" | "signedIn";
export type SessionChangeKind = "restore" | "signIn" | "reauth" | "signOut";

interface SessionState {
  phase: SessionPhase;
  session: Session | null;
  /** Counts session changes; work started for an older change compares against it. */
  change: number;
  changeKind: SessionChangeKind | null;
  /** The re-authentication dialog is shown. */
  expired: boolean;
  logoutConfirmOpen: boolean;
  restored(session: Session | null): void;
  signedIn(session: Session): void;
  reauthenticated(session: Session): void;
  signedOut(): void;
  sessionExpired(): void;
  setLogoutConfirm(open: boolean): void;
}

export const useSessionStore = create<SessionState>()((set) => ({
  phase: "restoring",
  session: null,
  change: 0,
  changeKind: null,
  expired: false,
  logoutConfirmOpen: false,
  restored: (session) =>
    set((state) => ({
      phase: session ? "signedIn" : "signedOut",
      session,
      change: state.change + 1,
      changeKind: "restore",
    })),
  signedIn: (session) =>
    set((state) => ({
      phase: "signedIn",
      session,
      change: state.change + 1,
      changeKind: "signIn",
      expired: false,
    })),
  reauthenticated: (session) =>
    set((state) => ({
      phase: "signedIn",
      session,
      change: state.change + 1,
      changeKind: "reauth",
      expired: false,
    })),
  signedOut: () =>
    set((state) => ({
      phase: "signedOut",
      session: null,
      change: state.change + 1,
      changeKind: "signOut",
      expired: false,
      logoutConfirmOpen: false,
    })),
  // A repeated event while the dialog is up must not wipe what the cashier typed.
  sessionExpired: () => set((state) => (state.session && !state.expired ? { expired: true } : {})),
  setLogoutConfirm: (open) => set({ logoutConfirmOpen: open }),
}));
