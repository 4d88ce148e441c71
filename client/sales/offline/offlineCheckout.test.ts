// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { newPaymentEntry } from "../../core/records/payment";
import { useConfigStore } from "../../core/state/config";
import { useSessionStore } from "../../core/state/session";
import { useOfflineStore } from "../../core/status/offline";
import { installFakeDesktop, type FakeDesktop } from "../../core/testing/fakeDesktop";
import { serveSqlite } from "../../core/testing/sqliteFacility";
import { mapPrintData } from "../../receipts/model/receiptModel";
import {
  offlineCheckoutDeps,
  offlinePrintData,
  offlineSaleRefusal,
  queueOfflineSale,
} from "./offlineCheckout";
import { resetOfflineDatabaseForTests, SaleQueue } from "./saleQueue";
import { cashSale, fieldOf } from "./testSale";

const SHOP = "https://toko.id";
const DEVICE = "ruvel-pos-desktop-3f2a9c1e-0000-4000-8000-000000000000";
const REFUSED = "Tidak tersedia saat offline.";

describe("offlineSaleRefusal: only cash paid in full", () => {
  const row = (method: string, amount: number) => newPaymentEntry(method, amount);
  it.each([
    ["cash, exact", 87000, [row("cash", 87000)], null],
    ["cash with change", 87000, [row("CASH", 100000)], null],
    ["two cash rows together", 87000, [row("cash", 50000), row("Cash", 40000)], null],
    ["an empty non-cash row beside full cash", 87000, [row("cash", 87000), row("BCA", 0)], null],
    ["a cart of nothing", 0, [row("cash", 0)], null],
    ["cash short of the total", 87000, [row("cash", 40000)], REFUSED],
    ["nothing paid", 87000, [row("cash", 0)], REFUSED],
    ["a transfer in full", 87000, [row("BCA", 87000)], REFUSED],
    ["cash and a transfer", 87000, [row("cash", 50000), row("BCA", 37000)], REFUSED],
    ["a row without a method", 87000, [row("", 87000)], REFUSED],
  ])("%s", (_case, total, rows, expected) => {
    expect(offlineSaleRefusal(total, rows)).toBe(expected);
  });
});

describe("the local receipt", () => {
  it("reads as the shop's print data would, with the provisional number and local time", () => {
    const sale = cashSale(25000, "");
    sale.billerId = 3;
    sale.note = "Titip";
    sale.products = [
      {
        product_name: "Kopi",
        quantity: 2,
        unit_quantity: 2,
        net_unit_price: 10000,
        unit_price: 10000,
        product_unit_code: "pcs",
        subtotal: 20000,
        txn_kind: "",
      },
      {
        product_name: "Tarik tunai",
        quantity: 100000,
        unit_quantity: 100000,
        fee: 5000,
        admin: 0,
        subtotal: 5000,
        txn_kind: "tarik_tunai",
      },
    ];
    sale.payments = [{ paid_by: "cash", amount: 30000, payment_note: "", balance_amount: 5000 }];
    const config = {
      billers: [
        { id: 1, name: "Toko Lain" },
        { id: "3", name: "Toko Maju", invoice_footer: "Barang tidak dapat ditukar." },
      ],
      user: { first_name: "Sari", last_name: "Dewi" },
    };
    const soldAt = new Date(2026, 11, 15, 8, 5, 9).getTime();
    const data = offlinePrintData({
      sale,
      queued: { provisionalNumber: "OFF-3f2a-7", soldAt } as never,
      config,
      customerName: "Warung Bu Sri",
    });
    const { lines, grandTotal, options } = mapPrintData(data, config);
    expect(grandTotal).toBe(25000);
    expect(options).toMatchObject({
      shopName: "Toko Maju",
      reference: "OFF-3f2a-7",
      // Written as the shop writes an online sale's date on the same receipt.
      date: "2026-12-15 08:05:09",
      customer: "Warung Bu Sri",
      footer: "Barang tidak dapat ditukar.",
      note: "Titip",
      subtotal: 25000,
      paidTotal: 25000,
      totalDebt: 0,
    });
    // Handed over 30000, change 5000 on the row, nothing left at the bottom.
    expect(options.payments).toEqual([
      {
        method: "cash",
        amount: 30000,
        note: "",
        reference: "",
        receiver: "Sari Dewi",
        balance: 5000,
      },
    ]);
    expect(lines.map((line) => [line.displayName, line.qty, line.unit, line.salePrice])).toEqual([
      ["Kopi", 2, "pcs", 10000],
      ["Tarik tunai", 100000, "Rp", 5000],
    ]);
  });
});

describe("queueOfflineSale", () => {
  let host: FakeDesktop;
  const original = { ...offlineCheckoutDeps };

  beforeEach(async () => {
    resetOfflineDatabaseForTests();
    host = installFakeDesktop();
    await serveSqlite(host);
    offlineCheckoutDeps.queue = new SaleQueue();
    offlineCheckoutDeps.deviceId = () => DEVICE;
    offlineCheckoutDeps.now = () => new Date(2026, 11, 15, 8, 5);
    useOfflineStore.setState({ waiting: 0, failed: 0 });
    useSessionStore.setState({ session: { host: SHOP, token: "t" } });
    useConfigStore.setState({ config: {}, userKey: "kasir" });
  });
  afterEach(() => {
    Object.assign(offlineCheckoutDeps, original);
    host.remove();
  });

  const input = (key: string, alreadySent = false) => ({
    host: SHOP,
    sale: cashSale(25000, "Bayar pas"),
    key,
    alreadySent,
    cashier: "kasir",
  });

  it("adds the offline line to a sale that never went out, and keeps a sent one as sent", async () => {
    const fresh = await queueOfflineSale(input("desktop-sale-a"));
    const sent = await queueOfflineSale(input("desktop-sale-b", true));
    expect(fieldOf(fresh.form, "staff_note")).toBe(
      "Bayar pas\nDijual offline 15 Des 2026, 08.05 · OFF-3f2a-1",
    );
    expect(fieldOf(sent.form, "staff_note")).toBe("Bayar pas");
    expect(sent).toMatchObject({ key: "desktop-sale-b", provisionalNumber: "OFF-3f2a-2" });
    expect(useOfflineStore.getState()).toMatchObject({ waiting: 2, failed: 0 });
  });

  it("stores a sale once per key: taking the same cart again finds it", async () => {
    const first = await queueOfflineSale(input("desktop-sale-a"));
    const again = await queueOfflineSale(input("desktop-sale-a"));
    expect(again.id).toBe(first.id);
    expect(await offlineCheckoutDeps.queue.unsent(SHOP)).toHaveLength(1);
    expect(useOfflineStore.getState().waiting).toBe(1);
  });
});
