import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { PosConfig, Session } from "../api";
import { useChromeStore } from "../state/chrome";
import { useConfigStore } from "../state/config";
import { useSessionStore } from "../state/session";
import { useWorkStore } from "../state/work";
import { decodeCartLine, type CartLine } from "../records/cartLine";
import type { CartSnapshot } from "../store/localStore";
import { startCartPersistence } from "./cartPersistence";
import { loadConfiguration } from "./configLoad";

const session: Session = { host: "https://toko.id", token: "t" };
const config: PosConfig = {
  user: { username: "kasir", warehouse_id: 1, biller_id: 1 },
  warehouses: [{ id: 1, name: "Gudang Utama" }],
  billers: [{ id: 1, name: "Ruvel Mart" }],
  default_customer: { id: 1, name: "Walk-in Customer", company: "Umum" },
};
const restoredCustomer = { id: 9, name: "Budi" };
const line = (id: number): CartLine => decodeCartLine({ id, cartId: `${id}-1` }) as CartLine;

function deferred<T>() {
  let resolve: (value: T) => void = () => {};
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

function configDeps(answer: Promise<PosConfig>) {
  return {
    getPosConfig: vi.fn(() => answer),
    getPaymentMethods: vi.fn(async () => [{ value: "QRIS", label: "QRIS" }]),
    loadPreferences: vi.fn(async () => ({ warehouseId: "", billerId: "" })),
    savePreferences: vi.fn(async () => {}),
    rememberForStart: vi.fn(async () => {}),
    recallForStart: vi.fn(async () => null),
  };
}

const flush = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  useSessionStore.setState({ phase: "restoring", session: null, change: 0, changeKind: null });
  useWorkStore.setState({ cart: [], customer: null, customerRestored: false, cartRestored: false });
  useChromeStore.getState().clearToast();
});
afterEach(() => vi.useRealTimers());

describe("configuration load and the restored cart", () => {
  it.each(["snapshot first", "configuration first"])(
    "a customer restored from the snapshot wins (%s)",
    async (order) => {
      const snapshot = deferred<CartSnapshot>();
      const answer = deferred<PosConfig>();
      const stop = startCartPersistence({
        loadCartSnapshot: vi.fn((host: string) =>
          host ? snapshot.promise : Promise.resolve({ cart: [], customer: null }),
        ),
        saveCartSnapshot: vi.fn(async () => {}),
      });
      useSessionStore.getState().signedIn(session);
      const loading = loadConfiguration(
        session,
        useSessionStore.getState().change,
        false,
        configDeps(answer.promise),
      );
      if (order === "snapshot first") {
        snapshot.resolve({ cart: [{ id: 1 }, { id: 2 }], customer: restoredCustomer });
        await flush();
        answer.resolve(config);
      } else {
        answer.resolve(config);
        await loading;
        expect(useWorkStore.getState().customer).toMatchObject({ id: 1 });
        snapshot.resolve({ cart: [{ id: 1 }, { id: 2 }], customer: restoredCustomer });
      }
      await loading;
      await flush();
      expect(useWorkStore.getState().customer).toEqual(restoredCustomer);
      expect(useChromeStore.getState().toast.message).toBe(
        "2 item cart dan pelanggan dipulihkan dari penyimpanan lokal.",
      );
      stop();
    },
  );

  it("applies the default customer without a restored one, but not on re-authentication", async () => {
    useSessionStore.getState().signedIn(session);
    await loadConfiguration(
      session,
      useSessionStore.getState().change,
      false,
      configDeps(Promise.resolve(config)),
    );
    expect(useWorkStore.getState().customer).toEqual({
      id: 1,
      name: "Walk-in Customer",
      company: "Umum",
    });
    expect(useConfigStore.getState()).toMatchObject({
      warehouseId: "1",
      billerId: "1",
      loading: false,
    });

    useWorkStore.setState({ customer: { id: 4, name: "Sari" } });
    useSessionStore.getState().reauthenticated(session);
    await loadConfiguration(
      session,
      useSessionStore.getState().change,
      true,
      configDeps(Promise.resolve(config)),
    );
    expect(useWorkStore.getState().customer).toEqual({ id: 4, name: "Sari" });
  });

  it("a load superseded by a newer session change touches nothing", async () => {
    useSessionStore.getState().signedIn(session);
    const answer = deferred<PosConfig>();
    const deps = configDeps(answer.promise);
    const loading = loadConfiguration(session, useSessionStore.getState().change, false, deps);
    useSessionStore.getState().signedOut();
    answer.resolve(config);
    await loading;
    expect(useConfigStore.getState().config).toBeNull();
    expect(deps.loadPreferences).not.toHaveBeenCalled();
  });

  it("shows the backend's message, or the fixed text, when the configuration fails", async () => {
    useSessionStore.getState().signedIn(session);
    const change = useSessionStore.getState().change;
    await loadConfiguration(
      session,
      change,
      false,
      configDeps(Promise.reject("Koneksi API gagal: x")),
    );
    expect(useChromeStore.getState().toast.message).toBe("Gagal memuat konfigurasi POS.");
    await loadConfiguration(
      session,
      change,
      false,
      configDeps(Promise.reject(new Error("Akses ditolak"))),
    );
    expect(useChromeStore.getState().toast.message).toBe("Akses ditolak");
    expect(useConfigStore.getState().loading).toBe(false);
  });
});

describe("cart snapshot saving", () => {
  it("saves 250 ms after the last change, only while signed in, and keeps the snapshot at sign-out", async () => {
    const save = vi.fn(async () => {});
    const stop = startCartPersistence({
      loadCartSnapshot: vi.fn(async () => ({ cart: [], customer: null })),
      saveCartSnapshot: save,
    });
    useSessionStore.getState().signedIn(session);
    await flush();
    useWorkStore.getState().setCart([line(1)]);
    await vi.advanceTimersByTimeAsync(200);
    useWorkStore.getState().setCart([line(1), line(2)]);
    await vi.advanceTimersByTimeAsync(249);
    expect(save).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(save).toHaveBeenCalledExactlyOnceWith("https://toko.id", [line(1), line(2)], null);

    useSessionStore.getState().signedOut();
    await vi.advanceTimersByTimeAsync(1000);
    expect(save).toHaveBeenCalledTimes(1);
    stop();
  });

  it("reports a failed save", async () => {
    const stop = startCartPersistence({
      loadCartSnapshot: vi.fn(async () => ({ cart: [], customer: null })),
      saveCartSnapshot: vi.fn(() => Promise.reject("disk full")),
    });
    useSessionStore.getState().signedIn(session);
    await flush();
    useWorkStore.getState().setCart([]);
    useWorkStore.getState().setCart([line(3)]);
    await vi.advanceTimersByTimeAsync(250);
    expect(useChromeStore.getState().toast.message).toBe(
      "Gagal menyimpan cart lokal: SQLite error",
    );
    stop();
  });
});
