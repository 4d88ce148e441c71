import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useChromeStore } from "../state/chrome";
import { useSessionStore } from "../state/session";
import { useOfflineStore } from "../status/offline";

const cleared = vi.hoisted(() => ({ count: 0 }));
vi.mock("../auth/sessionStorage", () => ({
  clearSession: async () => {
    cleared.count += 1;
  },
}));

const { signOut } = await import("./signOut");

beforeEach(() => {
  cleared.count = 0;
  useSessionStore.setState({
    phase: "signedIn",
    session: { host: "https://toko.id", token: "t" },
    logoutConfirmOpen: true,
  });
});
afterEach(() => useOfflineStore.setState({ modeOn: false, waiting: 0, failed: 0 }));

describe("signing out", () => {
  it.each([
    ["sales waiting", 3, 0, "Masih ada 3 penjualan offline yang belum terkirim."],
    ["queued and refused sales", 1, 1, "Masih ada 2 penjualan offline yang belum terkirim."],
  ])("is refused with %s, the session kept", async (_case, waiting, failed, shown) => {
    useOfflineStore.setState({ waiting, failed });
    expect(await signOut()).toBe(false);
    expect(cleared.count).toBe(0);
    expect(useSessionStore.getState()).toMatchObject({
      phase: "signedIn",
      logoutConfirmOpen: false,
    });
    expect(useChromeStore.getState().toast.message).toBe(shown);
  });

  it("goes ahead once every sale sold offline has reached the shop", async () => {
    expect(await signOut()).toBe(true);
    expect(cleared.count).toBe(1);
    expect(useSessionStore.getState().phase).toBe("signedOut");
  });
});
