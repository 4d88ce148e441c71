import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { DEFAULT_PAYMENT_METHODS, useConfigStore } from "../state/config";
import { useSessionStore } from "../state/session";
import { useWorkStore } from "../state/work";
import {
  classifySessionChange,
  onSessionReset,
  startSessionResets,
  type SessionReset,
} from "./sessionReset";

describe("classifySessionChange", () => {
  it.each([
    ["reauth", "toko.id", "toko.id", "reauth"],
    ["signIn", "toko.id", "toko.id", "newSignIn"],
    ["restore", "", "toko.id", "newSignIn"],
    ["signIn", "", "toko.id", "newSignIn"],
    ["signIn", "toko.id", "lain.id", "shopChange"],
    ["restore", "toko.id", "lain.id", "shopChange"],
    ["signOut", "toko.id", "", "signOut"],
  ] as const)("%s from %j to %j is %s", (kind, previous, shop, expected) => {
    expect(classifySessionChange(kind, previous, shop)).toBe(expected);
  });
});

describe("session resets", () => {
  let stop: () => void;
  const seen: SessionReset[] = [];
  let stopSeen: () => void;
  beforeEach(() => {
    useSessionStore.setState({ phase: "signedOut", session: null, change: 0, changeKind: null });
    stop = startSessionResets();
    stopSeen = onSessionReset((reset) => seen.push(reset));
    seen.length = 0;
  });
  afterEach(() => {
    stop();
    stopSeen();
  });

  const work = () => ({
    customer: useWorkStore.getState().customer,
    note: useWorkStore.getState().note,
    methods: useConfigStore.getState().paymentMethods,
  });
  const busy = () => {
    useWorkStore.setState({ customer: { id: 7, name: "Bu Ani" }, note: "antar sore" });
    useConfigStore.setState({ paymentMethods: [{ value: "QRIS", label: "QRIS" }] });
  };

  it("re-authentication and a sign-out keep the work; another shop drops it", () => {
    const store = useSessionStore.getState();
    store.signedIn({ host: "https://Toko.id/", token: "a" });
    busy();
    store.reauthenticated({ host: "https://toko.id", token: "b" });
    store.signedOut();
    expect(work().customer).toEqual({ id: 7, name: "Bu Ani" });
    expect(work().note).toBe("antar sore");

    store.signedIn({ host: "https://lain.id", token: "c" });
    expect(seen.map((reset) => reset.kind)).toEqual([
      "newSignIn",
      "reauth",
      "signOut",
      "shopChange",
    ]);
    expect(seen[3]).toMatchObject({ previousShop: "https://toko.id", shop: "https://lain.id" });
    expect(work()).toEqual({ customer: null, note: "", methods: DEFAULT_PAYMENT_METHODS });
  });

  it("signing in again to the same shop is not a shop change", () => {
    const store = useSessionStore.getState();
    store.signedIn({ host: "https://toko.id", token: "a" });
    busy();
    store.signedOut();
    store.signedIn({ host: "https://toko.id", token: "b" });
    expect(seen.at(-1)?.kind).toBe("newSignIn");
    expect(work().customer).toEqual({ id: 7, name: "Bu Ani" });
  });
});
