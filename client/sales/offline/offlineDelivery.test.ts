// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Fields, PosConfig, Session } from "../../core/api";
import { useChromeStore } from "../../core/state/chrome";
import { useConfigStore } from "../../core/state/config";
import { useSessionStore } from "../../core/state/session";
import { useOfflineStore } from "../../core/status/offline";
import { installFakeDesktop, type FakeDesktop } from "../../core/testing/fakeDesktop";
import { serveSqlite } from "../../core/testing/sqliteFacility";
import {
  offlineDeliveryDeps,
  resendOfflineSale,
  resetOfflineDeliveryForTests,
  startOfflineDelivery,
  useOfflineQueueList,
} from "./offlineDelivery";
import { queueRows } from "./queuePanel";
import { resetOfflineDatabaseForTests, SaleQueue } from "./saleQueue";
import { cashSale, fieldOf } from "./testSale";

const SHOP = "https://toko.id";
const DEVICE = "ruvel-pos-desktop-3f2a9c1e-0000-4000-8000-000000000000";
const NO_ANSWER = "Koneksi API gagal: Couldn't connect to server";

let host: FakeDesktop;
let queue: SaleQueue;
let stop: () => void = () => {};
/** What the shop was sent: each post's total and key. */
let posted: Array<{ total: unknown; key: string }>;
/** The shop's answer to each post, in order; a success when none is left. */
let answers: Array<(form: Fields) => unknown>;
let waitingSeen: number[];

const session: Session = { host: SHOP, token: "t", accessToken: "a" };

function signIn(userKey = "kasir1") {
  useConfigStore.setState({ config: { user: {} } as PosConfig, userKey, loading: false });
  useSessionStore.setState({ session, change: useSessionStore.getState().change + 1 });
}

function sell(total: number, cashier = "kasir1") {
  return queue.enqueue({ host: SHOP, sale: cashSale(total), cashier, deviceId: DEVICE });
}

/** Lets every pending promise and store write settle. */
const settle = () => vi.waitFor(() => expect(running()).toBe(false));
let inFlight = 0;
const running = () => inFlight > 0;

beforeEach(async () => {
  resetOfflineDatabaseForTests();
  resetOfflineDeliveryForTests();
  host = installFakeDesktop();
  await serveSqlite(host);
  queue = new SaleQueue();
  offlineDeliveryDeps.queue = queue;
  posted = [];
  answers = [];
  waitingSeen = [];
  offlineDeliveryDeps.post = () => async (form, key) => {
    inFlight += 1;
    try {
      posted.push({ total: Number(fieldOf(form, "grand_total")), key });
      const answer = answers.shift();
      return answer ? answer(form) : { success: true, reference_no: `SALE-${posted.length}` };
    } finally {
      inFlight -= 1;
    }
  };
  offlineDeliveryDeps.refresh = async () => "fresh";
  offlineDeliveryDeps.wait = async () => {};
  useOfflineStore.setState({ modeOn: true, waiting: 0, failed: 0, queueOpen: false });
  useChromeStore.setState({ status: "offline" });
  useSessionStore.setState({ session: null, expired: false });
  useConfigStore.setState({ config: null, userKey: "default" });
  useOfflineStore.subscribe((state, previous) => {
    if (state.waiting !== previous.waiting) waitingSeen.push(state.waiting);
  });
});

afterEach(() => {
  stop();
  host.remove();
});

async function start() {
  stop = startOfflineDelivery();
  await vi.waitFor(() => expect(useOfflineQueueList.getState().sales).toBeDefined());
}

const counts = () => {
  const { waiting, failed } = useOfflineStore.getState();
  return { waiting, failed };
};

describe("delivering the queue", () => {
  it("counts at start, sends nothing while offline, and delivers in order once online", async () => {
    const first = await sell(10000);
    const second = await sell(20000);
    signIn();
    await start();
    await vi.waitFor(() => expect(counts()).toEqual({ waiting: 2, failed: 0 }));
    expect(posted).toEqual([]);

    useChromeStore.setState({ status: "online" });
    await vi.waitFor(() => expect(counts()).toEqual({ waiting: 0, failed: 0 }));
    await settle();
    expect(posted).toEqual([
      { total: 10000, key: first.key },
      { total: 20000, key: second.key },
    ]);
    // The pill counted down.
    expect(waitingSeen).toEqual([2, 1, 0]);
  });

  it("waits for a configured cashier, and sends only that cashier's sales", async () => {
    await sell(10000, "kasir2");
    useChromeStore.setState({ status: "online" });
    await start();
    await sell(20000);
    useSessionStore.setState({ session, change: useSessionStore.getState().change + 1 });
    await new Promise((resolve) => setTimeout(resolve, 20));
    // No configuration yet: whose sales these are is unknown.
    expect(posted).toEqual([]);

    signIn("kasir1");
    await vi.waitFor(() => expect(posted.map((each) => each.total)).toEqual([20000]));
    await vi.waitFor(() => expect(counts()).toEqual({ waiting: 0, failed: 0 }));
    expect((await queue.unsent(SHOP)).map((sale) => sale.cashier)).toEqual(["kasir2"]);
  });

  it("delivers a sale queued while online, without waiting for a status change", async () => {
    signIn();
    useChromeStore.setState({ status: "online" });
    await start();
    await sell(30000);
    // What the checkout does after queuing: the pill's count goes up.
    useOfflineStore.getState().setCounts(1, 0);
    await vi.waitFor(() => expect(posted.map((each) => each.total)).toEqual([30000]));
    await vi.waitFor(() => expect(counts().waiting).toBe(0));
  });

  it("stops when the server goes away mid-queue and goes on with the same key when it is back", async () => {
    await sell(10000);
    const second = await sell(20000);
    signIn();
    useChromeStore.setState({ status: "online" });
    answers.push(
      () => ({ success: true, reference_no: "SALE-1" }),
      () => {
        // The transport's no-answer hook takes the till offline.
        useChromeStore.setState({ status: "offline" });
        throw NO_ANSWER;
      },
    );
    await start();
    await vi.waitFor(() => expect(posted).toHaveLength(2));
    await vi.waitFor(() => expect(counts().waiting).toBe(1));
    await settle();
    expect((await queue.unsent(SHOP)).map((sale) => sale.state)).toEqual(["queued"]);

    useChromeStore.setState({ status: "online" });
    await vi.waitFor(() => expect(counts().waiting).toBe(0));
    expect(posted.map((each) => each.key)).toEqual([posted[0].key, second.key, second.key]);
  });

  it("keeps a refused sale as failed, and Kirim ulang sends it again under its key", async () => {
    const refused = await sell(10000);
    signIn();
    useChromeStore.setState({ status: "online" });
    answers.push(() => ({ success: false, message: "Stok tidak cukup" }));
    await start();
    await vi.waitFor(() => expect(counts()).toEqual({ waiting: 0, failed: 1 }));
    await vi.waitFor(() =>
      expect(useChromeStore.getState().toast.message).toBe(
        "1 penjualan offline ditolak server · lihat Antrian Offline.",
      ),
    );
    expect(queueRows(useOfflineQueueList.getState().sales)).toEqual([
      expect.objectContaining({
        provisionalNumber: "OFF-3f2a-1",
        total: "Rp10.000",
        state: "Gagal",
        message: "Stok tidak cukup",
        canResend: true,
      }),
    ]);

    await resendOfflineSale(refused.id);
    await vi.waitFor(() => expect(counts()).toEqual({ waiting: 0, failed: 0 }));
    expect(posted.map((each) => each.key)).toEqual([refused.key, refused.key]);
    expect(useOfflineQueueList.getState().sales).toEqual([]);
  });

  it("puts a sale the app was killed while sending back in line at start", async () => {
    const sale = await sell(10000);
    await queue.claimNext(SHOP, "kasir1");
    signIn();
    useChromeStore.setState({ status: "online" });
    await start();
    await vi.waitFor(() => expect(posted).toEqual([{ total: 10000, key: sale.key }]));
    await vi.waitFor(() => expect(counts().waiting).toBe(0));
  });
});
