import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SaleSubmission } from "../../core/api";
import { startCartPersistence } from "../../core/frame/cartPersistence";
import type { CartSnapshot, CustomerRecord } from "../../core/store/localStore";
import { useConfigStore } from "../../core/state/config";
import { useSessionStore } from "../../core/state/session";
import { useWorkStore } from "../../core/state/work";
import { clearCart } from "../cart/model/cartState";
import { testLine } from "../cart/model/testLines";
import {
  forgetLoadedOpenOrder,
  loadedOpenOrderId,
  setLoadedOpenOrder,
} from "../cart/model/openOrderLink";
import { followOpenOrderLink } from "../openOrders/openOrdersState";
import { checkoutDeps, saleKey, submitCheckout } from "./checkoutActions";
import { closePayment, quickCash, resetForm, useCheckout } from "./checkoutState";
import { usePendingSale } from "./pendingSale";

// The cart snapshot across a simulated restart: one "disk" per shop, and every
// piece of in-memory state wiped between two runs of the persistence.

const HOST = "https://toko.id";
const original = { ...checkoutDeps };
let disk: Map<string, CartSnapshot>;
let events: string[];
let sent: SaleSubmission[];
let answer: () => Promise<Record<string, unknown>>;
let stopRun: () => void = () => {};

const persistence = {
  loadCartSnapshot: (host: string) =>
    Promise.resolve(structuredClone(disk.get(host) ?? { cart: [], customer: null })),
  saveCartSnapshot: (
    host: string,
    cart: unknown[],
    customer?: CustomerRecord | null,
    extras?: Record<string, unknown>,
  ) => {
    events.push("save");
    disk.set(
      host,
      structuredClone({ cart, customer: customer ?? null, ...(extras ? { extras } : {}) }),
    );
    return Promise.resolve();
  },
};

/** A fresh process: nothing in memory, then sign-in restores the shop's snapshot. */
async function startApp(): Promise<void> {
  stopRun();
  saleKey.drop();
  usePendingSale.setState({ sent: null, restored: false });
  forgetLoadedOpenOrder();
  closePayment();
  useCheckout.setState({ submitting: false, saving: false });
  useWorkStore.setState({ cart: [], customer: null, cartRestored: false, note: "", staffNote: "" });
  useSessionStore.setState({ phase: "restoring", session: null });
  const stops = [startCartPersistence(persistence), followOpenOrderLink()];
  stopRun = () => stops.forEach((stop) => stop());
  useSessionStore.getState().restored({ host: HOST, token: "t" });
  await vi.advanceTimersByTimeAsync(0);
}

async function settle(): Promise<void> {
  await vi.advanceTimersByTimeAsync(300);
}

beforeEach(async () => {
  vi.useFakeTimers();
  disk = new Map();
  events = [];
  sent = [];
  useConfigStore.setState({
    config: { default_customer: { id: 1, name: "Umum" } },
    warehouseId: "1",
    billerId: "2",
    paymentMethods: [{ value: "cash", label: "Tunai" }],
  });
  answer = () => Promise.resolve({ success: true, sale_id: 5, reference_no: "SL-5" });
  Object.assign(checkoutDeps, original, {
    submitSale: (_session: unknown, sale: SaleSubmission) => {
      events.push("submit");
      sent.push(sale);
      return answer();
    },
    salePrinter: () => "",
  });
  await startApp();
  useWorkStore.setState({ customer: { id: 7, name: "Warung Bu Sri", phone: "081234567890" } });
  useWorkStore.getState().setCart([testLine({ salePrice: 87000 })]);
  await settle();
});

afterEach(() => {
  stopRun();
  Object.assign(checkoutDeps, original);
  vi.useRealTimers();
});

describe("a sale sent before a crash", () => {
  it("is on disk before the request leaves, and the retry after a restart sends the same sale and key", async () => {
    resetForm();
    quickCash(0, 100000);
    useWorkStore.getState().setNote("antar sore");
    answer = () => new Promise(() => {}); // the app dies before the answer
    void submitCheckout();
    await vi.advanceTimersByTimeAsync(0);
    expect(events.slice(-2)).toEqual(["save", "submit"]);
    const first = sent[0];

    await startApp();
    expect(useWorkStore.getState().cart.map((line) => line.salePrice)).toEqual([87000]);
    expect(saleKey.pending).toBe(first.idempotencyKey);
    resetForm();
    expect(useCheckout.getState().rows[0].amount).toBe(100000);
    answer = () => Promise.resolve({ success: true, sale_id: 5, reference_no: "SL-5" });
    await submitCheckout();
    expect(sent[1]).toEqual(first);

    // Stored: the record goes from disk with the emptied cart.
    await settle();
    expect(disk.get(HOST)).toMatchObject({ cart: [], customer: { id: 1 } });
    expect(disk.get(HOST)?.extras).toBeUndefined();
    await startApp();
    expect(saleKey.pending).toBe("");
    resetForm();
    expect(useCheckout.getState().rows[0].amount).toBe(0);
  });

  it("a changed sale after the restart gets a new key", async () => {
    resetForm();
    answer = () => Promise.reject(new Error("Network down"));
    await submitCheckout();
    await startApp();
    resetForm();
    quickCash(0, 100000);
    await submitCheckout();
    expect(sent[1].idempotencyKey).not.toBe(sent[0].idempotencyKey);
  });

  it("a damaged or foreign record on disk is not taken over", async () => {
    for (const pendingSale of [{ key: "desktop-hold-1", fingerprint: "x" }, { key: "" }, "junk"]) {
      disk.set(HOST, { cart: [testLine()], customer: null, extras: { pendingSale } });
      await startApp();
      expect(saleKey.pending).toBe("");
    }
  });
});

describe("the recalled open order with the cart snapshot", () => {
  it("survives a restart and goes with the next sale; an emptied cart drops it on disk too", async () => {
    setLoadedOpenOrder("12");
    await settle();
    await startApp();
    expect(loadedOpenOrderId()).toBe("12");
    resetForm();
    await submitCheckout();
    expect(sent[0].deleteId).toBe("12");
    await settle();
    await startApp();
    expect(loadedOpenOrderId()).toBe("");

    useWorkStore.getState().setCart([testLine()]);
    setLoadedOpenOrder("13");
    await settle();
    clearCart();
    await settle();
    await startApp();
    expect(loadedOpenOrderId()).toBe("");
  });

  it("belongs to its shop", async () => {
    setLoadedOpenOrder("12");
    await settle();
    useSessionStore.getState().signedIn({ host: "https://lain.id", token: "t" });
    await vi.advanceTimersByTimeAsync(0);
    expect(loadedOpenOrderId()).toBe("");
    useSessionStore.getState().signedIn({ host: HOST, token: "t" });
    await vi.advanceTimersByTimeAsync(0);
    expect(loadedOpenOrderId()).toBe("12");
  });
});
