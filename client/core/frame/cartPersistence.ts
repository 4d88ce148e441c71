import { useSessionStore } from "../state/session";
import { showToast } from "../state/chrome";
import { useWorkStore } from "../state/work";
import { decodeCartSnapshot } from "../records/cartSnapshot";
import { loadCartSnapshot, saveCartSnapshot, type CartSnapshot } from "../store/localStore";
import { CART_RESTORED_SUFFIX, CART_SAVE_FAILED_PREFIX, SQLITE_ERROR } from "../texts";
import { failureText } from "../api/failure";

export const CART_SAVE_DELAY_MS = 250;

export const cartPersistenceDeps = { loadCartSnapshot, saveCartSnapshot };

function sessionHost(): string {
  return useSessionStore.getState().session?.host ?? "";
}

/**
 * Something a feature keeps with the cart snapshot of a shop (the recalled open
 * order, an unanswered sale's key): read when saving, given back when the
 * shop's snapshot is restored (undefined when it has none), and a change of it
 * saves the snapshot like a change of the lines.
 */
export interface SnapshotPart {
  read(): unknown;
  restore(value: unknown): void;
  subscribe(changed: () => void): () => void;
}

const parts = new Map<string, SnapshotPart>();
let partListener: ((name: string) => void) | null = null;
/** The extras of the last restore, for parts that register after it. */
let restoredExtras: Record<string, unknown> | null = null;
let saveNowHook: (() => Promise<void>) | null = null;

export function addSnapshotPart(name: string, part: SnapshotPart): () => void {
  parts.set(name, part);
  if (restoredExtras) part.restore(restoredExtras[name]);
  const stop = part.subscribe(() => partListener?.(name));
  return () => {
    stop();
    if (parts.get(name) === part) parts.delete(name);
  };
}

function readExtras(): Record<string, unknown> {
  const extras: Record<string, unknown> = {};
  for (const [name, part] of parts) {
    const value = part.read();
    if (value !== undefined && value !== null && value !== "") extras[name] = value;
  }
  return extras;
}

/**
 * Writes the snapshot now instead of after the delay, for state that must be on
 * disk before a request goes out. Never fails: a failure is reported as usual.
 */
export function saveCartSnapshotNow(): Promise<void> {
  return saveNowHook ? saveNowHook() : Promise.resolve();
}

/**
 * Restores the shop's cart snapshot whenever the host changes and saves the
 * cart and customer 250 ms after their last change. Returns a stop function.
 */
export function startCartPersistence(deps = cartPersistenceDeps): () => void {
  let host: string | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let restoring = false;

  function restore(forHost: string) {
    host = forHost;
    if (timer !== null) clearTimeout(timer);
    timer = null;
    restoredExtras = null;
    useWorkStore.setState({ cartRestored: false, customerRestored: false });
    const loading: Promise<CartSnapshot> = forHost
      ? deps.loadCartSnapshot(forHost)
      : Promise.resolve({ cart: [], customer: null });
    void loading.then((snapshot) => {
      if (host !== forHost) return;
      restoring = true;
      // Stored lines may come from an older version or a damaged row.
      const cart = decodeCartSnapshot(snapshot).cart;
      const restoredCustomer =
        snapshot.customer && snapshot.customer.id !== undefined && snapshot.customer.id !== null;
      useWorkStore.setState({
        cart,
        cartRestored: true,
        ...(restoredCustomer ? { customer: snapshot.customer, customerRestored: true } : {}),
      });
      // After the lines, so a part that follows the cart sees the restored one.
      const extras: Record<string, unknown> = snapshot.extras ?? {};
      restoredExtras = extras;
      for (const [name, part] of parts) part.restore(extras[name]);
      restoring = false;
      if (cart.length > 0) showToast(`${cart.length}${CART_RESTORED_SUFFIX}`);
    });
  }

  function save(): Promise<void> {
    timer = null;
    const { cart, customer } = useWorkStore.getState();
    const forHost = sessionHost();
    if (!forHost) return Promise.resolve();
    const extras = readExtras();
    const saving =
      Object.keys(extras).length > 0
        ? deps.saveCartSnapshot(forHost, cart, customer, extras)
        : deps.saveCartSnapshot(forHost, cart, customer);
    return saving.catch((failure: unknown) => {
      showToast(CART_SAVE_FAILED_PREFIX + failureText(failure, SQLITE_ERROR, { hostText: false }));
    });
  }

  function canSave(): boolean {
    const { cartRestored } = useWorkStore.getState();
    if (restoring || !cartRestored) return false;
    return useSessionStore.getState().phase === "signedIn" && sessionHost() !== "";
  }

  function scheduleSave() {
    if (!canSave()) return;
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => void save(), CART_SAVE_DELAY_MS);
  }

  const stopSession = useSessionStore.subscribe((state) => {
    const next = state.session?.host ?? "";
    if (next !== host) restore(next);
  });
  const stopWork = useWorkStore.subscribe((state, previous) => {
    if (state.cart === previous.cart && state.customer === previous.customer) return;
    scheduleSave();
  });
  partListener = () => scheduleSave();
  saveNowHook = () => {
    if (!canSave()) return Promise.resolve();
    if (timer !== null) clearTimeout(timer);
    return save();
  };
  restore(sessionHost());

  return () => {
    stopSession();
    stopWork();
    partListener = null;
    saveNowHook = null;
    if (timer !== null) clearTimeout(timer);
  };
}
