// Runs real operations against a running substitute backend when
// RUVEL_TEST_BACKEND_URL (for example https://127.0.0.1:8443) and
// RUVEL_TEST_BACKEND_PASSWORD are set; skipped otherwise.
//
// The HTTP exchanges ("api_request") go through the real app when
// RUVEL_TEST_APP_BRIDGE=1: the end-to-end harness starts it under WebDriver (needs
// a display, a session bus and the built app; BUILD_DIR picks the build) and each
// exchange is one call of the page's bridge. Otherwise Node's fetch stands in,
// and Node must trust the backend's certificate (NODE_EXTRA_CA_CERTS).
// With RUVEL_TEST_BACKEND_CONTROLS=1 (a backend started with --test-controls)
// the token expiry paths run as well.
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { runBackendScenario, type ScenarioReport } from "../testing/backendScenario";
import { checkHealth, getPaymentMethods } from "./config";
import {
  checkCustomerPhone,
  createCustomer,
  createdCustomerOf,
  getCustomerFormConfig,
  searchCustomers,
} from "./customers";
import { createExpense, getExpenseFormData, listExpenses } from "./expenses";
import {
  addSalePayment,
  getSaleDetail,
  getSaleInvoiceUrl,
  getSalePaymentForm,
  getSalePrintData,
  listSales,
} from "./history";
import { getProductLastPrices } from "./products";
import {
  addRegisterCash,
  getRegisterCashHistory,
  getRegisterPaymentHistory,
  getRegisterPaymentMethods,
  getRegisterTransactions,
} from "./register";
import {
  deleteOpenOrder,
  getOpenOrder,
  holdSale,
  listOpenOrders,
  saleIdOf,
  submitSale,
  type SaleLine,
} from "./sales";
import { ApiError } from "./apiError";
import { removeFakeHost } from "../testing/fakeHost";
import { refusedUnlessTrue, type Answer } from "./envelope";
import type { Session } from "./session";
import { clearRefreshSlot } from "./tokens";
import { resetConnectionsForTests } from "../store/database";
import {
  loadCartSnapshot,
  loadCatalog,
  loadPreferences,
  saveCartSnapshot,
  saveCatalog,
  savePreferences,
} from "../store/localStore";

const backendUrl = process.env.RUVEL_TEST_BACKEND_URL ?? "";
const username = process.env.RUVEL_TEST_BACKEND_USER ?? "kasir";
const password = process.env.RUVEL_TEST_BACKEND_PASSWORD ?? "";
const withControls = process.env.RUVEL_TEST_BACKEND_CONTROLS === "1";
const throughApp = process.env.RUVEL_TEST_APP_BRIDGE === "1";

type BridgeOutcome = { ok: true; value: unknown } | { ok: false; error: string };

interface RunningApp {
  invoke(command: string, args: unknown): Promise<BridgeOutcome>;
  stop(): Promise<void>;
}

let runningApp: RunningApp | undefined;

async function startRealApp(): Promise<RunningApp> {
  const harness = pathToFileURL(resolve(process.cwd(), "tests/e2e/harness.mjs")).href;
  const { startApp } = (await import(/* @vite-ignore */ harness)) as {
    startApp: () => Promise<RunningApp>;
  };
  return startApp();
}

async function control(path: string, body?: unknown): Promise<Record<string, unknown>> {
  const response = await fetch(`${backendUrl}${path}`, {
    method: body === undefined ? "GET" : "POST",
    headers: { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return (await response.json()) as Record<string, unknown>;
}

function headerOf(headers: unknown, name: string): string | undefined {
  const entries = Object.entries((headers ?? {}) as Record<string, unknown>);
  const found = entries.find(([key]) => key.toLowerCase() === name.toLowerCase());
  return found === undefined ? undefined : String(found[1]);
}

interface Request {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: string | null;
}

async function apiRequest(request: Request) {
  if (!request.url.startsWith("https://")) throw "URL API harus menggunakan HTTPS.";
  const response = await fetch(request.url, {
    method: request.method,
    headers: Object.entries(request.headers),
    body: request.body ?? undefined,
  });
  return { status: response.status, body: await response.text() };
}

/** Sales counted by the register's transaction summary, over every kind of line. */
async function soldInRegister(session: Session) {
  const rows = await getRegisterTransactions(session);
  return {
    count: rows.reduce((sum, row) => sum + Number(row.transaction_count), 0),
    total: rows.reduce((sum, row) => sum + Number(row.sales_total), 0),
  };
}

async function balanceOf(session: Session, saleId: string): Promise<number> {
  const form = await getSalePaymentForm(session, saleId);
  return Number((form.sale as Answer).balance);
}

describe.skipIf(backendUrl === "" || password === "")("against the substitute backend", () => {
  beforeAll(async () => {
    clearRefreshSlot();
    if (throughApp) runningApp = await startRealApp();
    const app = runningApp;
    (globalThis as unknown as { window: unknown }).window = Object.assign(new EventTarget(), {
      ruvelHost: {
        async invoke(command: string, args: { request: Request }) {
          if (app) {
            const outcome = await app.invoke(command, args);
            if (outcome.ok) return outcome.value;
            throw outcome.error;
          }
          if (command !== "api_request") throw `no ${command} here`;
          return apiRequest(args.request);
        },
      },
    });
  }, 120000);
  afterAll(async () => {
    removeFakeHost();
    await runningApp?.stop();
  });

  let report: ScenarioReport;

  it("signs in, reads, corrects the cart and replays a keyed sale", async () => {
    report = await runBackendScenario(backendUrl, username, password);
    expect(report.session.token).not.toBe("");
    expect(report.warehouseId).not.toBe("");
    expect(report.product).toHaveProperty("id");
    expect(report.correction.length).toBeGreaterThan(0);
    expect(refusedUnlessTrue(report.firstSale)).toBe(false);
    expect(report.saleId).toBeDefined();
    expect(report.replayedSaleId).toEqual(report.saleId);
  });

  it("answers the other reads and writes the way the client reads them", async () => {
    const { session, warehouseId } = report;
    const saleId = report.saleId as string;
    const mark = String(Date.now()).slice(-8);
    expect(await checkHealth(session)).toBe(true);
    expect(await getPaymentMethods(session)).toContainEqual({ value: "cash", label: "Tunai" });
    expect(await getCustomerFormConfig(session)).toMatchObject({
      defaults: { customer_group: "1", price_group: "1" },
    });

    const phone = `0812${mark}`;
    await checkCustomerPhone(session, "", phone);
    const created = await createCustomer(session, {
      company: "Toko Uji",
      name: "Pelanggan Uji",
      phone,
      address: "Jl. Uji 1",
      city: "Bandung",
      email: "",
      customer_group: "1",
      price_group: "1",
      payment_term: "0",
      validate_phone_unique: "1",
      limit_hutang: 50000,
    });
    expect(refusedUnlessTrue(created)).toBe(false);
    const customerId = createdCustomerOf(created).id as string;
    expect(customerId).toBeDefined();
    // The new customer is found by its phone and by its name.
    for (const term of [phone, "Pelanggan Uji"]) {
      expect(
        (await searchCustomers(session, term)).map((row) => [String(row.id), row.phone]),
      ).toContainEqual([String(customerId), phone]);
    }
    expect(
      Array.isArray(await getProductLastPrices(session, report.product.id as string, customerId)),
    ).toBe(true);

    const line: SaleLine = {
      product_id: report.product.id,
      product_name: "uji",
      quantity: 1,
      unit_quantity: 1,
      unit_price: 1000,
      real_unit_price: 1000,
      subtotal: 1000,
    };
    const held = await holdSale(session, {
      customerId,
      warehouseId,
      billerId: 1,
      customerName: "Pelanggan Uji",
      note: `uji hold ${mark}`,
      products: [line],
    });
    expect(refusedUnlessTrue(held)).toBe(false);
    const bill = (await listOpenOrders(session)).find(
      (row) => row.suspend_note === `uji hold ${mark}`,
    );
    expect(bill).toBeDefined();
    const billId = bill?.id as string;
    const order = await getOpenOrder(session, billId);
    expect(refusedUnlessTrue(order)).toBe(false);
    expect(String((order.sale as Answer).customer_id)).toBe(String(customerId));
    expect((await deleteOpenOrder(session, billId)).success).not.toBe(false);
    expect((await listOpenOrders(session)).map((row) => row.id)).not.toContain(billId);

    const reference = report.firstSale.reference_no;
    const listed = await listSales(session, { search: String(reference) });
    expect(listed.map((row) => String(row.id))).toContain(String(saleId));
    const detail = await getSaleDetail(session, saleId);
    expect(detail.inv).toMatchObject({ reference_no: reference, payment_status: "paid" });
    expect((await getSalePrintData(session, saleId)).rows).toHaveLength(1);
    expect(String((await getSaleInvoiceUrl(session, saleId)).invoice_url)).toMatch(/^https:\/\//);

    const cashNote = `uji kas ${mark}`;
    expect((await addRegisterCash(session, 5000, cashNote)).success).not.toBe(false);
    expect(await getRegisterCashHistory(session)).toContainEqual(
      expect.objectContaining({ amount: 5000, note: cashNote }),
    );
    expect(
      (await getRegisterPaymentHistory(session, "CASH")).map((row) => row.sale_reference),
    ).toContain(reference);
    const cash = (await getRegisterPaymentMethods(session)).find((row) => row.code === "cash");
    expect(Number(cash?.activity_count)).toBeGreaterThan(0);

    const form = await getExpenseFormData(session);
    const category = (form.categories as Array<{ id: string }>)[0];
    const expense = await createExpense(session, {
      categoryId: category.id,
      warehouseId,
      amount: 2500,
      paidBy: "cash",
      note: "uji",
      date: "2026-05-02T10:15",
    });
    expect(expense.success).not.toBe(false);
    expect((await listExpenses(session, { search: "uji" })).items).toContainEqual(
      expect.objectContaining({ amount: 2500, note: "uji", date: "2026-05-02 10:15:00" }),
    );

    const soldBefore = await soldInRegister(session);
    const due = await submitSale(session, {
      customerId,
      warehouseId,
      billerId: 1,
      products: [line],
      payments: [{ paid_by: "CASH", amount: 0, payment_note: "", balance_amount: 0 }],
      dueDate: "2026-12-31",
    });
    expect(refusedUnlessTrue(due)).toBe(false);
    const dueId = saleIdOf(due) as string;
    // The sale shows in the register's transactions.
    expect(await soldInRegister(session)).toEqual({
      count: soldBefore.count + 1,
      total: soldBefore.total + 1000,
    });
    expect(await balanceOf(session, dueId)).toBe(1000);
    const paid = await addSalePayment(session, { saleId: dueId, amount: 400, paidBy: "CASH" });
    expect(refusedUnlessTrue(paid)).toBe(false);
    expect(await balanceOf(session, dueId)).toBe(600);
    await expect(
      addSalePayment(session, { saleId, amount: 1, paidBy: "CASH" }),
    ).rejects.toBeInstanceOf(ApiError);
  });

  it.skipIf(!throughApp)("keeps the local store in the app's own SQLite database", async () => {
    resetConnectionsForTests();
    const shop = `${backendUrl.toUpperCase()}/`;
    await saveCartSnapshot(shop, [{ product_id: 1, qty: 2 }], { id: 5, name: "Budi" });
    await saveCartSnapshot(backendUrl, [{ product_id: 1, qty: 3 }], { id: 6, name: "Sari" });
    await savePreferences(shop, " Kasir ", { warehouseId: "2", billerId: "" });
    await saveCatalog(backendUrl, 1, [{ id: 1, name: "Kopi" }]);
    await saveCatalog(shop, "1", [{ id: 1, name: "Kopi", featured: true }]);
    // A second start of the client opens the same file again.
    resetConnectionsForTests();
    expect(await loadCartSnapshot(backendUrl)).toEqual({
      cart: [{ product_id: 1, qty: 3 }],
      customer: { id: 6, name: "Sari" },
    });
    expect(await loadPreferences(backendUrl, "kasir")).toEqual({ warehouseId: "2", billerId: "" });
    expect(await loadCatalog(backendUrl, 1)).toEqual([{ id: 1, name: "Kopi", featured: true }]);
  });

  it.skipIf(!withControls)(
    "resends a token_expired write once with the same key, and reports a revoked sign-in",
    async () => {
      const { session, warehouseId } = report;
      await control("/__test/faults", {
        path: "/go-api/expenses",
        method: "POST",
        mode: "fail",
        status: 401,
        body: { success: false, message: "token_expired" },
        count: 1,
      });
      const form = await getExpenseFormData(session);
      const category = (form.categories as Array<{ id: string }>)[0];
      const before = session.accessToken;
      const answer = await createExpense(session, {
        categoryId: category.id,
        warehouseId,
        amount: 1200,
        paidBy: "cash",
      });
      expect(answer.success).not.toBe(false);
      expect(session.accessToken).not.toBe(before);
      const log = await control("/__test/requests?path=/go-api/expenses&method=POST");
      const posts = (log.requests as Array<{ headers: unknown }>).slice(-2);
      const keys = posts.map((post) => headerOf(post.headers, "Idempotency-Key"));
      expect(keys[0]).toMatch(/^desktop-expense-/);
      expect(keys[1]).toBe(keys[0]);

      let expired = 0;
      window.addEventListener("ruvel-session-expired", () => (expired += 1));
      await control("/__test/sessions/revoke", { username });
      session.accessToken = undefined;
      await expect(checkHealth(session)).rejects.toMatchObject({
        status: 401,
        message: "Sesi telah berakhir. Masuk kembali untuk melanjutkan.",
      });
      expect(expired).toBe(1);
    },
  );
});
