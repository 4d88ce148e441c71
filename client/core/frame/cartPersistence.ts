import { useSessionStore } from "../state/session";
import { showToast } from "../state/chrome";
import { useWorkStore } from "../state/work";
import { decodeCartSnapshot } from "../records/cartSnapshot";
import { loadCartSnapshot, saveCartSnapshot } from "../store/localStore";
import { CART_RESTORED_SUFFIX, CART_SAVE_FAILED_PREFIX, SQLITE_ERROR } from "../texts";

export const CART_SAVE_DELAY_MS = 250;

export const cartPersistenceDeps = { loadCartSnapshot, saveCartSnapshot };

function sessionHost(): string {
  return useSessionStore.getState().session?.host ?? "";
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
    useWorkStore.setState({ cartRestored: false, customerRestored: false });
    const loading = forHost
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
      restoring = false;
      if (cart.length > 0) showToast(`${cart.length}${CART_RESTORED_SUFFIX}`);
    });
  }

  function save() {
    timer = null;
    const { cart, customer } = useWorkStore.getState();
    const forHost = sessionHost();
    if (!forHost) return;
    deps.saveCartSnapshot(forHost, cart, customer).catch((failure: unknown) => {
      const detail =
        failure instanceof Error && failure.message !== "" ? failure.message : SQLITE_ERROR;
      showToast(CART_SAVE_FAILED_PREFIX + detail);
    });
  }

  const stopSession = useSessionStore.subscribe((state) => {
    const next = state.session?.host ?? "";
    if (next !== host) restore(next);
  });
  const stopWork = useWorkStore.subscribe((state, previous) => {
    if (restoring || !state.cartRestored) return;
    if (state.cart === previous.cart && state.customer === previous.customer) return;
    if (useSessionStore.getState().phase !== "signedIn" || !sessionHost()) return;
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(save, CART_SAVE_DELAY_MS);
  });
  restore(sessionHost());

  return () => {
    stopSession();
    stopWork();
    if (timer !== null) clearTimeout(timer);
  };
}
