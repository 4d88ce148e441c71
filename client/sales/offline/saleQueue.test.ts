// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { Database } from "sql.js";
import { installFakeDesktop, type FakeDesktop } from "../../core/testing/fakeDesktop";
import { rowsOf, serveSqlite } from "../../core/testing/sqliteFacility";
import { resetOfflineDatabaseForTests, SaleQueue, type OfflineSale } from "./saleQueue";
import { cashSale, fieldOf } from "./testSale";

const DB = "sqlite:ruvel-pos.db";
const SHOP = "https://toko.id";
const DEVICE = "ruvel-pos-desktop-3f2a9c1e-0000-4000-8000-000000000000";

let host: FakeDesktop;
let file: Database;

beforeEach(async () => {
  resetOfflineDatabaseForTests();
  host = installFakeDesktop();
  const { files } = await serveSqlite(host);
  await new SaleQueue().waitingCount(SHOP);
  file = files.get(DB)!;
});
afterEach(() => host.remove());

/** The app killed and started again on the same database file. */
async function restart(): Promise<SaleQueue> {
  host.remove();
  resetOfflineDatabaseForTests();
  host = installFakeDesktop();
  await serveSqlite(host, new Map([[DB, file]]));
  return new SaleQueue();
}

function offlineSale(total: number, more: Partial<OfflineSale> = {}): OfflineSale {
  return { host: SHOP, sale: cashSale(total), cashier: "kasir1", deviceId: DEVICE, ...more };
}

describe("taking a sale into the queue", () => {
  it("stores the form as posted, its key, time, cashier and a per-till number", async () => {
    const queue = new SaleQueue();
    const soldAt = new Date(2026, 11, 15, 8, 5);
    const first = await queue.enqueue(offlineSale(25000, { soldAt }));
    const second = await queue.enqueue(offlineSale(40000, { key: "desktop-sale-kept" }));
    const otherTill = await queue.enqueue(
      offlineSale(1000, { deviceId: "ruvel-pos-desktop-9b9b" }),
    );

    expect(first).toMatchObject({
      provisionalNumber: "OFF-3f2a-1",
      cashier: "kasir1",
      soldAt: soldAt.getTime(),
      state: "queued",
      total: 25000,
    });
    expect(first.key).toMatch(/^desktop-sale-[0-9a-f-]{36}$/);
    expect(fieldOf(first.form, "staff_note")).toBe(
      "Dijual offline 15 Des 2026, 08.05 · OFF-3f2a-1",
    );
    expect(fieldOf(first.form, "payment_status")).toBe("paid");
    // A key the sale already went out under stays its key.
    expect(second).toMatchObject({ provisionalNumber: "OFF-3f2a-2", key: "desktop-sale-kept" });
    expect(otherTill.provisionalNumber).toBe("OFF-9b9b-1");
    expect((await queue.unsent("https://TOKO.id/")).map((sale) => sale.id)).toEqual([
      first.id,
      second.id,
      otherTill.id,
    ]);
    expect(await queue.unsent("https://lain.id")).toEqual([]);
  });

  it("a failed enqueue leaves no sale, no used number and no open transaction", async () => {
    const queue = new SaleQueue();
    await queue.enqueue(offlineSale(1000, { key: "desktop-sale-a" }));
    // The same key twice breaks the second insert after the counter moved.
    await expect(queue.enqueue(offlineSale(2000, { key: "desktop-sale-a" }))).rejects.toThrow();
    expect(rowsOf(file, "SELECT last FROM pos_offline_sequence")).toEqual([{ last: 1 }]);

    const next = await queue.enqueue(offlineSale(3000));
    expect(next.provisionalNumber).toBe("OFF-3f2a-2");
    // Committed, not left inside a transaction the failure opened.
    const reopened = await restart();
    expect((await reopened.unsent(SHOP)).map((sale) => sale.total)).toEqual([1000, 3000]);
  });

  it("concurrent enqueues get distinct numbers", async () => {
    const queue = new SaleQueue();
    const sales = await Promise.all([1, 2, 3].map((n) => queue.enqueue(offlineSale(n * 1000))));
    expect(sales.map((sale) => sale.provisionalNumber)).toEqual([
      "OFF-3f2a-1",
      "OFF-3f2a-2",
      "OFF-3f2a-3",
    ]);
  });
});

describe("states and transitions", () => {
  it("queued → sending → stored | refused; refused → queued by resend, same key", async () => {
    const queue = new SaleQueue();
    const a = await queue.enqueue(offlineSale(1000));
    const b = await queue.enqueue(offlineSale(2000));

    const claimed = await queue.claimNext(SHOP, "kasir1");
    expect(claimed).toMatchObject({ id: a.id, state: "sending", key: a.key });
    expect(await queue.markStored(a.id, "SALE-0001")).toBe(true);
    expect(await queue.claimNext(SHOP, "kasir1")).toMatchObject({ id: b.id });
    expect(await queue.markRefused(b.id, "Stok tidak cukup.")).toBe(true);
    expect(await queue.claimNext(SHOP, "kasir1")).toBeNull();

    expect(await queue.get(a.id)).toMatchObject({ state: "stored", reference: "SALE-0001" });
    expect(await queue.unsent(SHOP)).toMatchObject([
      { id: b.id, state: "refused", message: "Stok tidak cukup.", key: b.key },
    ]);
    expect(await queue.waitingCount(SHOP)).toBe(0);

    expect(await queue.resend(b.id)).toBe(true);
    expect(await queue.get(b.id)).toMatchObject({ state: "queued", message: "", key: b.key });
    expect(await queue.waitingCount(SHOP)).toBe(1);
  });

  it.each([
    ["store a queued sale", (q: SaleQueue, id: number) => q.markStored(id, "X")],
    ["refuse a queued sale", (q: SaleQueue, id: number) => q.markRefused(id, "no")],
    ["resend a queued sale", (q: SaleQueue, id: number) => q.resend(id)],
    ["release a queued sale", (q: SaleQueue, id: number) => q.release(id)],
  ])("refuses to %s", async (_case, move) => {
    const queue = new SaleQueue();
    const sale = await queue.enqueue(offlineSale(1000));
    expect(await move(queue, sale.id)).toBe(false);
    expect(await queue.get(sale.id)).toMatchObject({ state: "queued" });
  });

  it("a stored sale is never claimed, resent or stored again", async () => {
    const queue = new SaleQueue();
    const sale = await queue.enqueue(offlineSale(1000));
    await queue.claimNext(SHOP, "kasir1");
    await queue.markStored(sale.id, "SALE-1");
    expect(await queue.resend(sale.id)).toBe(false);
    expect(await queue.markStored(sale.id, "SALE-2")).toBe(false);
    expect(await queue.claimNext(SHOP, "kasir1")).toBeNull();
    expect(await queue.get(sale.id)).toMatchObject({ state: "stored", reference: "SALE-1" });
  });

  it("delivers only the cashier's own sales, in order of taking", async () => {
    const queue = new SaleQueue();
    const mine1 = await queue.enqueue(offlineSale(1000));
    await queue.enqueue(offlineSale(2000, { cashier: "kasir2" }));
    const mine2 = await queue.enqueue(offlineSale(3000));
    expect((await queue.claimNext(SHOP, "kasir1"))?.id).toBe(mine1.id);
    expect((await queue.claimNext(SHOP, "kasir1"))?.id).toBe(mine2.id);
    expect(await queue.claimNext(SHOP, "kasir1")).toBeNull();
    expect(await queue.waitingCount(SHOP)).toBe(3);
  });
});

describe("durability across a restart", () => {
  it("keeps the queue, its states, keys and numbering; a sale left sending goes back queued", async () => {
    const queue = new SaleQueue();
    const a = await queue.enqueue(offlineSale(1000));
    const b = await queue.enqueue(offlineSale(2000));
    const c = await queue.enqueue(offlineSale(3000));
    await queue.claimNext(SHOP, "kasir1");
    await queue.markRefused(a.id, "Stok tidak cukup.");
    await queue.claimNext(SHOP, "kasir1"); // b is being sent when the app is killed

    const reopened = await restart();
    expect(await reopened.recoverInterrupted()).toBe(1);
    expect(await reopened.unsent(SHOP)).toEqual([
      { ...a, state: "refused", message: "Stok tidak cukup." },
      b,
      c,
    ]);
    expect((await reopened.claimNext(SHOP, "kasir1"))?.key).toBe(b.key);
    // A number is never given again after a restart.
    expect((await reopened.enqueue(offlineSale(4000))).provisionalNumber).toBe("OFF-3f2a-4");
  });
});
