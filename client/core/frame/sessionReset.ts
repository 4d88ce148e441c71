import { useConfigStore, DEFAULT_PAYMENT_METHODS } from "../state/config";
import { useSessionStore, type SessionChangeKind } from "../state/session";
import { useWorkStore } from "../state/work";
import { hostKey } from "../store/scopes";

/**
 * What a session change means for the cashier's work:
 * "reauth" — the same cashier signed in again on the same shop: keep everything;
 * "newSignIn" — a sign-in or restore on the shop signed in to last;
 * "shopChange" — a session on another shop than the last one: drop that shop's work;
 * "signOut" — the session ended; the next sign-in decides what goes.
 */
export type SessionResetKind = "reauth" | "newSignIn" | "shopChange" | "signOut";

export interface SessionReset {
  kind: SessionResetKind;
  /** Host key of the shop worked on before this change; "" at the first sign-in. */
  previousShop: string;
  /** Host key of the new session; "" after sign-out. */
  shop: string;
}

export function classifySessionChange(
  storeKind: SessionChangeKind | null,
  previousShop: string,
  shop: string,
): SessionResetKind {
  if (storeKind === "signOut" || shop === "") return "signOut";
  if (storeKind === "reauth" && shop === previousShop) return "reauth";
  if (previousShop !== "" && shop !== previousShop) return "shopChange";
  return "newSignIn";
}

// Features that keep per-session state (open dialogs, kept idempotency keys, a
// recalled open order, searches in flight) register here.
const resetters = new Set<(reset: SessionReset) => void>();

export function onSessionReset(handler: (reset: SessionReset) => void): () => void {
  resetters.add(handler);
  return () => resetters.delete(handler);
}

export function runSessionResets(reset: SessionReset): void {
  for (const handler of resetters) handler(reset);
}

/** The previous shop's customer, note and payment methods never carry over. */
function dropShopWork(reset: SessionReset): void {
  if (reset.kind !== "shopChange") return;
  useWorkStore.setState({ customer: null, customerRestored: false, note: "" });
  useConfigStore.setState({ paymentMethods: DEFAULT_PAYMENT_METHODS });
}

/** Runs the resets on every session change; returns a stop function. */
export function startSessionResets(): () => void {
  let seen = useSessionStore.getState().change;
  // Kept across sign-out: the shop signed in to last.
  let lastShop = hostKey(useSessionStore.getState().session?.host);
  const stopFrame = onSessionReset(dropShopWork);
  const stop = useSessionStore.subscribe((state) => {
    if (state.change === seen) return;
    seen = state.change;
    const shop = hostKey(state.session?.host);
    const reset: SessionReset = {
      kind: classifySessionChange(state.changeKind, lastShop, shop),
      previousShop: lastShop,
      shop,
    };
    if (shop !== "") lastShop = shop;
    runSessionResets(reset);
  });
  return () => {
    stop();
    stopFrame();
  };
}
