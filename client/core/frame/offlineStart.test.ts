// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Database } from "sql.js";
import { apiErrorFor, type PosConfig, type Session } from "../api";
import {
  checkOpenRegister,
  forgetRegister,
  registerDeps,
  useRegister,
} from "../../register/registerState";
import { useChromeStore } from "../state/chrome";
import { DEFAULT_PAYMENT_METHODS, useConfigStore } from "../state/config";
import { useSessionStore } from "../state/session";
import { useOfflineStore } from "../status/offline";
import { installFakeDesktop, type FakeDesktop } from "../testing/fakeDesktop";
import { rowsOf, serveSqlite } from "../testing/sqliteFacility";
import { resetStartCacheForTests } from "../store/startCache";
import { resetConnectionsForTests } from "../store/database";
import { configLoadDeps, loadConfiguration } from "./configLoad";

const DB = "sqlite:ruvel-pos.db";
const session: Session = { host: "https://toko.id", token: "long-lived-1" };
const config: PosConfig = {
  user: { username: "Kasir", warehouse_id: 2 },
  warehouses: [
    { id: 1, name: "Gudang Utama" },
    { id: 2, name: "Toko Depan" },
  ],
  billers: [{ id: 7, name: "Ruvel Mart" }],
};
const methods = [
  { value: "CASH", label: "Tunai" },
  { value: "QRIS", label: "QRIS" },
];
const NO_ANSWER = "Koneksi API gagal: Couldn't connect to server";
const originalConfigDeps = { ...configLoadDeps };
const originalRegisterDeps = { ...registerDeps };

let host: FakeDesktop;
let file: Database;

function answers(config: () => Promise<PosConfig>) {
  return {
    ...originalConfigDeps,
    getPosConfig: vi.fn(config),
    getPaymentMethods: vi.fn(async () => methods),
  };
}

/** A session change, as a start or sign-in makes it; the load of its configuration. */
function load(deps: typeof configLoadDeps, current: Session = session) {
  useSessionStore.setState({ session: current, change: useSessionStore.getState().change + 1 });
  return loadConfiguration(current, useSessionStore.getState().change, false, deps);
}

/** The app killed and started again on the same database file. */
async function restart() {
  host.remove();
  resetStartCacheForTests();
  resetConnectionsForTests();
  host = installFakeDesktop();
  await serveSqlite(host, new Map([[DB, file]]));
  useConfigStore.setState({
    config: null,
    userKey: "default",
    paymentMethods: DEFAULT_PAYMENT_METHODS,
  });
  forgetRegister();
  useChromeStore.getState().clearToast();
}

beforeEach(async () => {
  resetStartCacheForTests();
  resetConnectionsForTests();
  host = installFakeDesktop();
  const { files } = await serveSqlite(host);
  useOfflineStore.setState({ modeOn: true });
  useChromeStore.getState().clearToast();
  // A good start with the server: the configuration and payment methods are kept.
  await load(answers(async () => config));
  await vi.waitFor(() => {
    file = files.get(DB)!;
    expect(rowsOf(file, "SELECT kind FROM pos_start_cache ORDER BY kind")).toEqual([
      { kind: "config" },
      { kind: "payment-methods" },
    ]);
  });
  await restart();
});

afterEach(() => {
  Object.assign(registerDeps, originalRegisterDeps);
  host.remove();
});

describe("starting without the shop's server", () => {
  it("works from the last good configuration and payment methods of this sign-in", async () => {
    await load(answers(() => Promise.reject(NO_ANSWER)));
    expect(useConfigStore.getState()).toMatchObject({
      config,
      userKey: "Kasir",
      warehouseId: "2",
      billerId: "7",
      paymentMethods: methods,
      loading: false,
    });
    expect(useChromeStore.getState().toast.message).toBe("");
  });

  it.each<[string, boolean, unknown, Session, string]>([
    ["with the mode off, as always", false, NO_ANSWER, session, "Gagal memuat konfigurasi POS."],
    [
      "when the server answered with a refusal",
      true,
      apiErrorFor(503, { message: "Sedang perawatan" }),
      session,
      "Sedang perawatan",
    ],
    [
      "for another sign-in on the same shop",
      true,
      NO_ANSWER,
      { host: session.host, token: "long-lived-2" },
      "Gagal memuat konfigurasi POS.",
    ],
  ])("fails as before %s", async (_name, modeOn, failure, current, toast) => {
    useOfflineStore.setState({ modeOn });
    await load(
      answers(() => Promise.reject(failure)),
      current,
    );
    expect(useConfigStore.getState()).toMatchObject({
      config: null,
      paymentMethods: DEFAULT_PAYMENT_METHODS,
      loading: false,
    });
    expect(useChromeStore.getState().toast.message).toBe(toast);
  });

  it("keeps the register state of the last check and uses it when the check gets no answer", async () => {
    const open = { has_open_register: true, user_id: 4, opening_cash: 100000 };
    registerDeps.getRegisterSummary = async () => open;
    await load(answers(async () => config));
    await checkOpenRegister();
    await vi.waitFor(() =>
      expect(rowsOf(file, "SELECT user_key FROM pos_start_cache WHERE kind = 'register'")).toEqual([
        { user_key: "Kasir" },
      ]),
    );

    await restart();
    registerDeps.getRegisterSummary = () => Promise.reject(NO_ANSWER);
    await load(answers(() => Promise.reject(NO_ANSWER)));
    await checkOpenRegister();
    expect(useRegister.getState()).toMatchObject({ required: false });
    expect(useRegister.getState().summary?.opening_cash).toBe(100000);
    expect(useChromeStore.getState().toast.message).toBe("");

    // With the mode off the failed check reads as it always did.
    useOfflineStore.setState({ modeOn: false });
    forgetRegister();
    await checkOpenRegister();
    expect(useRegister.getState().summary).toBeNull();
    expect(useChromeStore.getState().toast.message).toBe("Gagal memeriksa register kasir.");
  });
});
