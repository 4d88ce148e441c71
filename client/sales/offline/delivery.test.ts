// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { Database } from "sql.js";
import { ApiError } from "../../core/api/apiError";
import { SALES_PATH } from "../../core/api/sales";
import type { Session } from "../../core/api/session";
import { refreshAccessToken } from "../../core/api/tokens";
import { installFakeDesktop, jsonReply, type FakeDesktop } from "../../core/testing/fakeDesktop";
import { tokenWithPayload } from "../../core/testing/fakeHost";
import { serveSqlite } from "../../core/testing/sqliteFacility";
import {
  deliverQueue,
  deliveryRunner,
  retryDelay,
  salePoster,
  type DeliveryDeps,
} from "./delivery";
import { resetOfflineDatabaseForTests, SaleQueue } from "./saleQueue";
import { cashSale } from "./testSale";

const DB = "sqlite:ruvel-pos.db";
const SHOP = "https://toko.id";
const DEVICE = "ruvel-pos-desktop-3f2a9c1e-0000-4000-8000-000000000000";

/** What the shop does with the next post of a sale. */
type Fault =
  | "ok"
  | "dropBefore" // connection refused: nothing reaches the shop
  | "dropAfter" // the shop stores the sale, the connection breaks before the answer
  | "slow" // the shop stores the sale, the answer comes after the time-out
  | "expire" // the access token has just expired
  | "refuse"; // the shop answers no

/**
 * A shop that keeps idempotency keys: a key seen before with the same form
 * answers the stored answer again; with another form it is refused.
 */
function fakeShop() {
  const faults: Fault[] = [];
  const stored: Array<{ key: string; staffNote: string }> = [];
  const byKey = new Map<string, { body: string; answer: unknown }>();
  const posts: string[] = [];
  let tokens = 0;
  const newToken = () =>
    tokenWithPayload({ exp: Math.floor(Date.now() / 1000) + 3600, n: ++tokens });
  let valid = newToken();
  let refreshRefused = false;
  const shop = {
    faults,
    stored,
    posts,
    refreshes: 0,
    firstToken: valid,
    refuseRefresh: () => void (refreshRefused = true),
    serve: (desktop: FakeDesktop) => desktop.handle("api_request", answer),
  };
  const answer = ({ request }: Record<string, unknown>) => {
    const { url, headers, body } = request as {
      url: string;
      headers: Record<string, string>;
      body: string;
    };
    const path = new URL(url).pathname;
    if (path === "/go-api/auth/refresh") {
      shop.refreshes += 1;
      if (refreshRefused) return jsonReply({ success: false, message: "Sesi dicabut." }, 401);
      valid = newToken();
      return jsonReply({ success: true, data: { access_token: valid } });
    }
    if (path !== SALES_PATH) throw `unexpected ${path}`;
    const key = headers["Idempotency-Key"];
    posts.push(key);
    const fault = faults.shift() ?? "ok";
    if (fault === "dropBefore")
      throw "Koneksi API gagal: Failed to connect to toko.id: Connection refused";
    if (fault === "expire") valid = "";
    if (headers.Authorization !== `Bearer ${valid}`) {
      return jsonReply({ success: false, message: "token_expired" }, 401);
    }
    if (fault === "refuse") {
      return jsonReply({ success: false, message: "Register belum dibuka." }, 422);
    }
    const seen = byKey.get(key);
    if (seen && seen.body !== body) {
      return jsonReply({ success: false, message: "Idempotency-Key sudah dipakai." }, 422);
    }
    if (!seen) {
      const staffNote = new URLSearchParams(body).get("staff_note") ?? "";
      stored.push({ key, staffNote });
      const answer = {
        success: true,
        sale_id: stored.length,
        reference_no: `SALE-${stored.length}`,
      };
      byKey.set(key, { body, answer });
    }
    if (fault === "dropAfter") throw "Recv failure: Connection reset by peer";
    if (fault === "slow")
      throw "Operation timed out after 30000 milliseconds with 0 bytes received";
    return jsonReply(byKey.get(key)!.answer);
  };
  return shop;
}

let desktop: FakeDesktop;
let file: Database;
let shop: ReturnType<typeof fakeShop>;
let session: Session;

beforeEach(async () => {
  resetOfflineDatabaseForTests();
  desktop = installFakeDesktop();
  const { files } = await serveSqlite(desktop);
  await new SaleQueue().waitingCount(SHOP);
  file = files.get(DB)!;
  shop = fakeShop();
  shop.serve(desktop);
  session = { host: SHOP, token: "long-lived", accessToken: shop.firstToken };
});
afterEach(() => desktop.remove());

/** The app killed and started again on the same database file; the shop keeps running. */
async function restart(): Promise<SaleQueue> {
  desktop.remove();
  resetOfflineDatabaseForTests();
  desktop = installFakeDesktop();
  await serveSqlite(desktop, new Map([[DB, file]]));
  shop.serve(desktop);
  session.accessToken = undefined;
  return new SaleQueue();
}

async function queueSales(queue: SaleQueue, count: number) {
  const sales = [];
  for (let n = 1; n <= count; n++) {
    sales.push(
      await queue.enqueue({
        host: SHOP,
        sale: cashSale(n * 1000),
        cashier: "kasir1",
        deviceId: DEVICE,
      }),
    );
  }
  return sales;
}

function campaign(queue: SaleQueue, more: Partial<DeliveryDeps> = {}) {
  const waits: number[] = [];
  const waiting: number[] = [];
  const deps: DeliveryDeps = {
    queue: queue.forCashier(SHOP, "kasir1"),
    post: salePoster(session),
    refresh: () => refreshAccessToken(session),
    wait: async (attempt) => void waits.push(attempt),
    onWaiting: (n) => void waiting.push(n),
    ...more,
  };
  return { deps, run: () => deliverQueue(deps), waits, waiting };
}

describe("delivering the queue", () => {
  it("ends with exactly one stored sale per queued sale, in order, whatever cuts the delivery", async () => {
    const queue = new SaleQueue();
    const sales = await queueSales(queue, 5);
    // Sale 1: refused connection, then a lost answer after the shop stored it.
    // Sale 2: an answer slower than the time-out. Sale 3: the token expires.
    // Sale 4: the token expires again right after the refresh. Sale 5: clean.
    shop.faults.push(
      "dropBefore",
      "dropAfter",
      "ok",
      "slow",
      "ok",
      "expire",
      "ok",
      "expire",
      "expire",
    );
    const { run, waits, waiting } = campaign(queue);

    expect(await run()).toEqual({ end: "done", stored: 5, refused: 0 });

    expect(shop.stored.map((sale) => sale.key)).toEqual(sales.map((sale) => sale.key));
    expect(shop.stored.map((sale) => sale.staffNote.split(" · ")[1])).toEqual([
      "OFF-3f2a-1",
      "OFF-3f2a-2",
      "OFF-3f2a-3",
      "OFF-3f2a-4",
      "OFF-3f2a-5",
    ]);
    // Every post of a sale carried that sale's key, and no other key was ever sent.
    expect(new Set(shop.posts)).toEqual(new Set(sales.map((sale) => sale.key)));
    expect(shop.posts.filter((key) => key === sales[0].key)).toHaveLength(3);
    expect(waits).toEqual([1, 2, 1]);
    expect(waiting).toEqual([5, 4, 3, 2, 1, 0]);
    expect(await queue.unsent(SHOP)).toEqual([]);
    expect((await queue.get(sales[1].id))?.reference).toBe("SALE-2");
  });

  it("a refusal marks that sale and moves on; its resend later stores it once under its key", async () => {
    const queue = new SaleQueue();
    const [first, second] = await queueSales(queue, 2);
    shop.faults.push("refuse");

    expect(await campaign(queue).run()).toEqual({ end: "done", stored: 1, refused: 1 });
    expect(await queue.unsent(SHOP)).toMatchObject([
      { id: first.id, state: "refused", message: "Register belum dibuka.", key: first.key },
    ]);
    expect(shop.stored.map((sale) => sale.key)).toEqual([second.key]);

    await queue.resend(first.id);
    expect(await campaign(queue).run()).toEqual({ end: "done", stored: 1, refused: 0 });
    expect(shop.stored.map((sale) => sale.key)).toEqual([second.key, first.key]);
  });

  it("a sale being sent when the app was killed is delivered once, under its key", async () => {
    let queue = new SaleQueue();
    const [sale] = await queueSales(queue, 1);
    const sending = (await queue.claimNext(SHOP, "kasir1"))!;
    // The post reached the shop and was stored; the app died before the answer.
    shop.faults.push("dropAfter");
    await expect(salePoster(session)(sending.form, sending.key)).rejects.toMatch(/reset/);
    queue = await restart();
    expect(await queue.recoverInterrupted()).toBe(1);

    expect(await campaign(queue).run()).toEqual({ end: "done", stored: 1, refused: 0 });
    expect(shop.stored.map((stored) => stored.key)).toEqual([sale.key]);
    expect(shop.posts).toEqual([sale.key, sale.key]);
  });

  it("stops without dropping: the sale goes back in line with its key", async () => {
    const queue = new SaleQueue();
    const [first] = await queueSales(queue, 2);
    shop.faults.push("dropBefore", "dropBefore");
    let online = true;
    const { run } = campaign(queue, {
      canContinue: () => online,
      wait: async () => {
        online = false;
      },
    });
    expect(await run()).toEqual({ end: "stopped", stored: 0, refused: 0 });
    expect((await queue.unsent(SHOP)).map((sale) => [sale.state, sale.key])).toEqual([
      ["queued", first.key],
      ["queued", expect.any(String)],
    ]);
    expect(shop.stored).toEqual([]);
  });

  it("a refused sign-in stops the campaign and keeps the sale queued", async () => {
    const queue = new SaleQueue();
    const [sale] = await queueSales(queue, 1);
    shop.faults.push("expire");
    shop.refuseRefresh();
    expect(await campaign(queue).run()).toEqual({ end: "signedOut", stored: 0, refused: 0 });
    expect(await queue.get(sale.id)).toMatchObject({ state: "queued", key: sale.key });
  });
});

describe("the campaign's rules", () => {
  it("one campaign at a time: a start while one runs joins it", async () => {
    const queue = new SaleQueue();
    await queueSales(queue, 2);
    let made = 0;
    const start = deliveryRunner(() => {
      made += 1;
      return campaign(queue).deps;
    });
    const first = start();
    expect(start()).toBe(first);
    expect(await first).toEqual({ end: "done", stored: 2, refused: 0 });
    expect(shop.posts).toHaveLength(2);
    // Once it has ended, a start is a new campaign.
    expect(await start()).toEqual({ end: "done", stored: 0, refused: 0 });
    expect(made).toBe(2);
  });

  it.each([
    [1, 1000],
    [2, 2000],
    [5, 16000],
    [6, 30000],
    [40, 30000],
  ])("retry %j waits %j ms", (attempt, ms) => {
    expect(retryDelay(attempt)).toBe(ms);
  });

  it("an answer without success is a refusal with the shop's text", async () => {
    const queue = new SaleQueue();
    const [sale] = await queueSales(queue, 1);
    const post = async () => ({ success: false, error: "Stok tidak cukup.", message: "Gagal" });
    expect(await campaign(queue, { post }).run()).toMatchObject({ refused: 1 });
    expect(await queue.get(sale.id)).toMatchObject({
      state: "refused",
      message: "Stok tidak cukup.",
    });
  });

  it("a refresh without an answer is waited out like a lost answer", async () => {
    const queue = new SaleQueue();
    await queueSales(queue, 1);
    const answers = [new ApiError(401, "token_expired")];
    let refreshes = 0;
    const { run, waits } = campaign(queue, {
      post: async () => {
        const failure = answers.shift();
        if (failure) throw failure;
        return { success: true, reference_no: "SALE-9" };
      },
      refresh: async () => {
        refreshes += 1;
        if (refreshes === 1) throw "Koneksi API gagal: Could not resolve host: toko.id";
      },
    });
    expect(await run()).toMatchObject({ end: "done", stored: 1 });
    expect(waits).toEqual([1]);
  });
});
