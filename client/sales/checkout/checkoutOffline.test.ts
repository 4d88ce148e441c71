// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { saleFields, type SaleSubmission } from "../../core/api";
import { ApiError } from "../../core/api/apiError";
import { useChromeStore } from "../../core/state/chrome";
import { useConfigStore } from "../../core/state/config";
import { useSessionStore } from "../../core/state/session";
import { useWorkStore } from "../../core/state/work";
import { useOfflineStore } from "../../core/status/offline";
import { installFakeDesktop, type FakeDesktop } from "../../core/testing/fakeDesktop";
import { serveSqlite } from "../../core/testing/sqliteFacility";
import { printSaleDeps } from "../../receipts/printing/printSale";
import { usePrinterState } from "../../receipts/printing/printerState";
import { testLine } from "../cart/model/testLines";
import { offlineCheckoutDeps } from "../offline/offlineCheckout";
import { resetOfflineDatabaseForTests, SaleQueue } from "../offline/saleQueue";
import { fieldOf } from "../offline/testSale";
import { checkoutDeps, saleKey, submitCheckout } from "./checkoutActions";
import { closePayment, resetForm, setPhone, setRowAmount, useCheckout } from "./checkoutState";
import { usePendingSale } from "./pendingSale";

const SHOP = "https://toko.id";
const PRINTER = "ESC/POS Emulator (127.0.0.1:9100)";
const REFUSED = "Tidak tersedia saat offline.";
const originalCheckout = { ...checkoutDeps };
const originalOffline = { ...offlineCheckoutDeps };
const originalPrint = { ...printSaleDeps };

let host: FakeDesktop;
let queue: SaleQueue;
let events: string[];
let sent: SaleSubmission[];
let toasts: string[];
let stopToasts: () => void;
let answer: () => Promise<Record<string, unknown>>;
let printedOptions: Array<Record<string, unknown>>;

function goOffline(): void {
  useOfflineStore.setState({ modeOn: true });
  useChromeStore.setState({ status: "offline" });
}

beforeEach(async () => {
  resetOfflineDatabaseForTests();
  host = installFakeDesktop();
  await serveSqlite(host);
  queue = new SaleQueue();
  offlineCheckoutDeps.queue = queue;
  offlineCheckoutDeps.deviceId = () => "ruvel-pos-desktop-3f2a9c1e";
  offlineCheckoutDeps.now = () => new Date(2026, 11, 15, 8, 5);
  events = [];
  sent = [];
  toasts = [];
  printedOptions = [];
  stopToasts = useChromeStore.subscribe((state, previous) => {
    if (state.toast.id !== previous.toast.id && state.toast.message !== "") {
      toasts.push(state.toast.message);
    }
  });
  saleKey.drop();
  usePendingSale.setState({ sent: null, restored: false });
  useOfflineStore.setState({ modeOn: false, waiting: 0, failed: 0 });
  useChromeStore.setState({ status: "online" });
  useSessionStore.setState({ session: { host: SHOP, token: "t" } });
  useConfigStore.setState({
    config: { default_customer: { id: 1, name: "Umum" } },
    warehouseId: "1",
    billerId: "2",
    userKey: "kasir",
    paymentMethods: [
      { value: "cash", label: "Tunai" },
      { value: "BCA", label: "BCA" },
    ],
  });
  useWorkStore.setState({
    customer: { id: 7, name: "Warung Bu Sri", phone: "081234567890", payment_term: "" },
    note: "",
    staffNote: "Titip kembalian",
  });
  useWorkStore.getState().setCart([testLine({ salePrice: 87000 })]);
  usePrinterState.setState({ printer: PRINTER, paper: "58", printingSaleId: null });
  answer = () => Promise.resolve({ success: true, sale_id: 5, reference_no: "SL-5" });
  checkoutDeps.submitSale = (_session, sale) => {
    events.push("post");
    sent.push(sale);
    return answer();
  };
  checkoutDeps.salePrinter = () => PRINTER;
  checkoutDeps.saveCartSnapshotNow = () => Promise.resolve();
  checkoutDeps.updateCustomerPhone = () => {
    events.push("phone");
    return Promise.resolve({ success: true });
  };
  checkoutDeps.queueOfflineSale = async (input) => {
    events.push("queue");
    return originalCheckout.queueOfflineSale(input);
  };
  printSaleDeps.printSaleReceipt = async (_printer, _lines, _total, _paper, options) => {
    events.push("print");
    printedOptions.push({ ...options });
    return { form: "image" };
  };
  resetForm();
});

afterEach(() => {
  stopToasts();
  Object.assign(checkoutDeps, originalCheckout);
  Object.assign(offlineCheckoutDeps, originalOffline);
  Object.assign(printSaleDeps, originalPrint);
  closePayment();
  host.remove();
});

function expectScreenReset(): void {
  expect(useWorkStore.getState().cart).toEqual([]);
  expect(useWorkStore.getState()).toMatchObject({ note: "", staffNote: "" });
  expect(useCheckout.getState()).toMatchObject({ open: false, saving: false, submitting: false });
  expect(saleKey.pending).toBe("");
}

function expectFormKept(amount: number): void {
  expect(useCheckout.getState()).toMatchObject({ open: true, saving: false, submitting: false });
  expect(useCheckout.getState().rows[0].amount).toBe(amount);
  expect(useWorkStore.getState().cart).toHaveLength(1);
  expect(useWorkStore.getState().staffNote).toBe("Titip kembalian");
}

describe("selling while offline", () => {
  it("queues a cash sale paid in full, prints it as OFFLINE from local data, then resets", async () => {
    goOffline();
    setRowAmount(0, 100000);
    await submitCheckout();

    expect(events).toEqual(["queue", "print"]);
    const [queued] = await queue.unsent(SHOP);
    expect(queued).toMatchObject({
      provisionalNumber: "OFF-3f2a-1",
      cashier: "kasir",
      soldAt: new Date(2026, 11, 15, 8, 5).getTime(),
      state: "queued",
      total: 87000,
    });
    expect(fieldOf(queued.form, "staff_note")).toBe(
      "Titip kembalian\nDijual offline 15 Des 2026, 08.05 · OFF-3f2a-1",
    );
    expect(fieldOf(queued.form, "payment_status")).toBe("paid");
    expect(printedOptions[0]).toMatchObject({
      heading: "OFFLINE",
      reference: "OFF-3f2a-1",
      date: "2026-12-15 08:05:00",
      customer: "Warung Bu Sri",
    });
    expect(toasts).toContain("Struk OFF-3f2a-1 berhasil dikirim ke printer.");
    expect(useOfflineStore.getState()).toMatchObject({ waiting: 1, failed: 0 });
    expectScreenReset();
  });

  it.each([
    ["a partial cash payment", () => setRowAmount(0, 40000), 40000],
    [
      "a transfer",
      () => useCheckout.setState({ rows: [{ ...useCheckout.getState().rows[0], method: "BCA" }] }),
      87000,
    ],
  ])("refuses %s, asks the shop nothing and keeps the form", async (_case, enter, amount) => {
    goOffline();
    enter();
    setPhone("081299990000");
    await submitCheckout();
    expect(toasts).toEqual([REFUSED]);
    expect(events).toEqual([]);
    expect(await queue.unsent(SHOP)).toEqual([]);
    expectFormKept(amount);
  });

  it("a failed enqueue prints nothing and keeps the cart and the key", async () => {
    goOffline();
    checkoutDeps.queueOfflineSale = () => Promise.reject(new Error("database is locked"));
    await submitCheckout();
    expect(events).toEqual([]);
    expect(toasts).toEqual(["database is locked"]);
    expectFormKept(87000);
    expect(saleKey.pending).not.toBe("");
  });

  it("a failed print leaves the sale queued and the screen reset", async () => {
    goOffline();
    printSaleDeps.printSaleReceipt = () => Promise.reject(new Error("Printer tidak merespons."));
    await submitCheckout();
    expect(await queue.unsent(SHOP)).toHaveLength(1);
    expect(toasts.at(-1)).toBe("Cetak gagal: Printer tidak merespons.");
    expectScreenReset();
  });

  it("a cart restored before its reset goes back to its queued sale, not to the shop", async () => {
    goOffline();
    let cut = true;
    checkoutDeps.printLocalReceipt = () => {
      // The app dies while printing: the sale is queued, the cart and key are still on disk.
      if (cut) throw new Error("killed");
      return Promise.resolve();
    };
    await submitCheckout().catch(() => undefined);
    cut = false;
    // Back online by the time the cashier presses again.
    useChromeStore.setState({ status: "online" });
    useCheckout.setState({ submitting: false, saving: false });
    await submitCheckout();
    expect(sent).toEqual([]);
    expect(await queue.unsent(SHOP)).toHaveLength(1);
    expectScreenReset();
  });
});

describe("a sale post that gets no answer", () => {
  const noAnswer = () => Promise.reject(new TypeError("Koneksi API gagal: Connection refused"));

  it("with the mode on goes offline and queues the sale under the same key, form as sent", async () => {
    useOfflineStore.setState({ modeOn: true });
    answer = noAnswer;
    await submitCheckout();

    expect(useChromeStore.getState().status).toBe("offline");
    expect(events).toEqual(["post", "queue", "print"]);
    const [queued] = await queue.unsent(SHOP);
    expect(queued.key).toBe(sent[0].idempotencyKey);
    // Byte for byte what went out: the shop may hold it under this key already.
    expect(JSON.stringify(queued.form)).toBe(JSON.stringify(saleFields(sent[0])));
    expect(fieldOf(queued.form, "staff_note")).toBe("Titip kembalian");
    expect(printedOptions[0]).toMatchObject({ heading: "OFFLINE", reference: "OFF-3f2a-1" });
    expectScreenReset();
  });

  it("with the mode on, a sale that cannot be taken offline stays in the form with its key", async () => {
    useOfflineStore.setState({ modeOn: true });
    answer = noAnswer;
    setRowAmount(0, 40000);
    await submitCheckout();
    expect(useChromeStore.getState().status).toBe("offline");
    expect(toasts.at(-1)).toBe(REFUSED);
    expect(await queue.unsent(SHOP)).toEqual([]);
    expectFormKept(40000);
    expect(saleKey.pending).toBe(sent[0].idempotencyKey);
  });

  it.each([
    ["the mode off, no answer", false, noAnswer, "Koneksi API gagal: Connection refused"],
    [
      "the mode on, the shop refusing",
      true,
      () => Promise.reject(new ApiError(422, "Stok tidak cukup.")),
      "Stok tidak cukup.",
    ],
  ])("with %s the sale fails as it always did", async (_case, modeOn, failing, shown) => {
    useOfflineStore.setState({ modeOn });
    answer = failing;
    await submitCheckout();
    expect(useChromeStore.getState().status).toBe("online");
    expect(events).toEqual(["post"]);
    expect(toasts.at(-1)).toBe(shown);
    expect(await queue.unsent(SHOP)).toEqual([]);
    expectFormKept(87000);
  });
});
