import { beforeEach, describe, expect, it, vi } from "vitest";
import { useChromeStore } from "../../../core/state/chrome";
import { useSessionStore } from "../../../core/state/session";
import { useWorkStore } from "../../../core/state/work";
import { useOfflineStore } from "../../../core/status/offline";
import { lineStatus } from "./cartModel";
import { checkCartStockFacts, stockCheckDeps } from "./stockCheck";
import { testLine } from "./testLines";

const correctCart = vi.fn(async () => [{ product_id: 1, found: true, quantity: 50 }]);
const deps = { ...stockCheckDeps, correctCart };

beforeEach(() => {
  correctCart.mockClear();
  useSessionStore.setState({ session: { host: "https://toko.id", token: "t" } });
  // Built from the cache: stock 1, three in the cart.
  useWorkStore.setState({ cart: [testLine({ qty: 3, available_stock: 1 })] });
});

describe("the whole-cart stock check", () => {
  it.each([
    // [mode on, status, asks the server, stock after]
    [false, "offline", true, 50],
    [true, "online", true, 50],
    [true, "offline", false, 1],
  ] as const)(
    "mode on %s, status %s: asks the server %s, stock %i",
    async (modeOn, status, asks, stock) => {
      useOfflineStore.setState({ modeOn });
      useChromeStore.setState({ status });
      const { lines } = await checkCartStockFacts(deps);
      expect(correctCart).toHaveBeenCalledTimes(asks ? 1 : 0);
      expect(lines[0].available_stock).toBe(stock);
      expect(useWorkStore.getState().cart[0].available_stock).toBe(stock);
      // Offline the cached stock keeps its warning, as the payment form reads it.
      expect(lineStatus(lines[0]).exceed).toBe(!asks);
    },
  );
});
