import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useChromeStore } from "../state/chrome";
import { useSessionStore } from "../state/session";
import { useWorkStore } from "../state/work";
import { startCartPersistence } from "./cartPersistence";

beforeEach(() => {
  vi.useFakeTimers();
  useSessionStore.setState({ phase: "restoring", session: null, change: 0, changeKind: null });
  useWorkStore.setState({ cart: [], customer: null, customerRestored: false, cartRestored: false });
  useChromeStore.getState().clearToast();
});
afterEach(() => vi.useRealTimers());

describe("restoring the cart snapshot", () => {
  it("keeps typed lines only, with distinct keys, and counts those in its message", async () => {
    const stop = startCartPersistence({
      loadCartSnapshot: vi.fn(async () => ({
        cart: [
          { id: 5, cartId: "5-1", qty: "2", salePrice: "3500", unit: "pcs" },
          { cartId: "no-product" },
          "not a line",
          { id: 6, cartId: "5-1", qty: 1 },
        ],
        customer: null,
      })),
      saveCartSnapshot: vi.fn(async () => {}),
    });
    useSessionStore.getState().signedIn({ host: "https://toko.id", token: "t" });
    await vi.advanceTimersByTimeAsync(0);
    const cart = useWorkStore.getState().cart;
    expect(cart.map((line) => [line.cartId, line.qty, line.salePrice])).toEqual([
      ["5-1", 2, 3500],
      ["5-1-2", 1, 0],
    ]);
    expect(useChromeStore.getState().toast.message).toBe(
      "2 item cart dan pelanggan dipulihkan dari penyimpanan lokal.",
    );
    stop();
  });
});
