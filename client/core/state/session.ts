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
  /** Counts session-expired events; each one starts the dialog afresh. */
  expiredRound: number;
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
  expiredRound: 0,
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
  sessionExpired: () =>
    set((state) => (state.session ? { expired: true, expiredRound: state.expiredRound + 1 } : {})),
  setLogoutConfirm: (open) => set({ logoutConfirmOpen: open }),
}));
