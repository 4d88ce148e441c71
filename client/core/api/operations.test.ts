import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { requestSignIn } from "./auth";
import {
  releaseBankMutation,
  verifyPosBankMutation,
  verifySaleBankMutation,
} from "./bankMutations";
import { checkHealth, getPaymentMethods, getPosConfig } from "./config";
import {
  checkCustomerPhone,
  createCustomer,
  getCustomerFormConfig,
  searchCustomers,
  updateCustomerPhone,
} from "./customers";
import { createExpense, getExpenseFormData, listExpenses } from "./expenses";
import {
  freshToken,
  installFakeHost,
  removeFakeHost,
  type FakeHost,
  type FakeReply,
} from "../testing/fakeHost";
import {
  addSalePayment,
  getSaleDetail,
  getSaleInvoiceUrl,
  getSalePaymentForm,
  getSalePrintData,
  listSales,
} from "./history";
import {
  correctCart,
  getDesktopProducts,
  getProductDetail,
  getProductLastPrices,
  searchProducts,
  setProductFeatured,
} from "./products";
import {
  addRegisterCash,
  closeRegister,
  getRegisterCashHistory,
  getRegisterPaymentHistory,
  getRegisterPaymentMethods,
  getRegisterSummary,
  getRegisterTransactions,
  openRegister,
} from "./register";
import {
  deleteOpenOrder,
  getOpenOrder,
  holdSale,
  listOpenOrders,
  submitSale,
  type SaleLine,
} from "./sales";
import type { Session } from "./session";
import { clearRefreshSlot } from "./tokens";

const NOW_MS = Date.UTC(2026, 4, 2, 9, 30, 0, 123);
const UUID = "0f8fad5b-d9cb-469f-a165-70867728950e";
const HOST = "https://toko.example/pos";
const TOKEN = freshToken();

const BASE = [
  ["Accept", "application/json"],
  ["Authorization", `Bearer ${TOKEN}`],
  ["X-Authorization", `Bearer ${TOKEN}`],
];
const FORM = ["Content-Type", "application/x-www-form-urlencoded"];
const JSON_TYPE = ["Content-Type", "application/json"];
const LIVE = [
  ["Cache-Control", "no-cache"],
  ["Pragma", "no-cache"],
];
const key = (prefix: string) => ["Idempotency-Key", `${prefix}${UUID}`];

let host: FakeHost;
let session: Session;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW_MS);
  vi.spyOn(globalThis.crypto, "randomUUID").mockReturnValue(UUID);
  clearRefreshSlot();
  host = installFakeHost();
  session = { host: HOST, token: "long-lived", accessToken: TOKEN };
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
  removeFakeHost();
});

interface Wire {
  method: string;
  path: string;
  headers: string[][];
  body: string | null;
}

function sent(): Wire[] {
  return host.requests().map((request) => ({
    method: request.method as string,
    path: (request.url as string).slice(HOST.length),
    headers: Object.entries(request.headers as Record<string, string>),
    body: request.body as string | null,
  }));
}

const line = (overrides: SaleLine = {}): SaleLine => ({
  product_id: 11,
  product_code: "KOPI01",
  product_name: "Kopi Susu",
  product_type: "standard",
  txn_kind: "",
  option_id: null,
  quantity: 2,
  unit_quantity: 2,
  unit_price: 15000,
  net_unit_price: 15000,
  real_unit_price: 15000,
  fee: 0,
  admin: 0,
  cost_price: 9000,
  tax_rate_id: null,
  discount: 0,
  item_discount: 0,
  item_tax: 0,
  subtotal: 30000,
  serial_no: "",
  expired_product: "",
  konversi: 1,
  product_unit_id: 3,
  product_unit_code: "PCS",
  available_units: [],
  ...overrides,
});

const LINE_JSON =
  '[{"product_id":11,"product_code":"KOPI01","product_name":"Kopi Susu","product_type":"standard",' +
  '"txn_kind":"","option_id":null,"quantity":2,"unit_quantity":2,"unit_price":15000,' +
  '"net_unit_price":15000,"real_unit_price":15000,"fee":0,"admin":0,"cost_price":9000,' +
  '"tax_rate_id":null,"discount":0,"item_discount":0,"item_tax":0,"subtotal":30000,"serial_no":"",' +
  '"expired_product":"","konversi":1,"product_unit_id":3,"product_unit_code":"PCS","available_units":[]}]';

const cashPayment = (amount: number) => ({
  paid_by: "CASH",
  amount,
  payment_note: "",
  balance_amount: 0,
  bank_mutation_token: "",
  bank_mutation_bypass: "0" as const,
  bank_mutation_bypass_reason: "",
});

const form = (fields: Array<[string, string]>) => new URLSearchParams(fields).toString();

interface WireCase {
  name: string;
  run: () => Promise<unknown>;
  replies?: FakeReply[];
  expected: Wire[];
}

const GET = (path: string, live = false): Wire => ({
  method: "GET",
  path,
  headers: live ? [...BASE, ...LIVE] : BASE,
  body: null,
});

const wireCases: WireCase[] = [
  {
    name: "getPosConfig",
    run: () => getPosConfig(session),
    replies: [{ json: { success: true, data: {} } }],
    expected: [GET("/go-api/pos/config")],
  },
  {
    name: "getPaymentMethods",
    run: () => getPaymentMethods(session),
    expected: [GET("/go-api/payment-methods")],
  },
  {
    name: "checkHealth",
    run: () => checkHealth(session),
    expected: [GET(`/go-api/health?_=${NOW_MS}`, true)],
  },
  {
    name: "searchCustomers (space as %20)",
    run: () => searchCustomers(session, "budi santoso&co"),
    expected: [GET("/go-api/pos/customers?term=budi%20santoso%26co&limit=7")],
  },
  {
    name: "getCustomerFormConfig",
    run: () => getCustomerFormConfig(session),
    expected: [GET("/go-api/customers/form-config")],
  },
  {
    name: "createCustomer",
    run: () =>
      createCustomer(session, {
        company: "Toko Maju",
        name: "Budi",
        phone: "081234567890",
        address: "Jl. Mawar 1",
        city: "Bandung",
        email: "",
        customer_group: "1",
        price_group: "6",
        payment_term: "0",
        validate_phone_unique: "1",
        limit_hutang: 50000,
      }),
    expected: [
      {
        method: "POST",
        path: "/go-api/customers",
        headers: [...BASE, FORM, key("desktop-customer-")],
        body:
          "company=Toko+Maju&name=Budi&phone=081234567890&address=Jl.+Mawar+1&city=Bandung&email=" +
          "&customer_group=1&price_group=6&payment_term=0&validate_phone_unique=1&limit_hutang=50000",
      },
    ],
  },
  {
    name: "checkCustomerPhone (form-encoded)",
    run: () => checkCustomerPhone(session, 5, "0812 3456 789"),
    replies: [{ json: { success: true, available: true } }],
    expected: [
      GET(`/go-api/customers/check-phone?customer_id=5&phone=0812+3456+789&fresh=${NOW_MS}`),
    ],
  },
  {
    name: "updateCustomerPhone (check first)",
    run: () => updateCustomerPhone(session, 5, "081234567890"),
    replies: [{ json: { success: true, available: true } }, { json: { success: true } }],
    expected: [
      GET(`/go-api/customers/check-phone?customer_id=5&phone=081234567890&fresh=${NOW_MS}`),
      {
        method: "PATCH",
        path: "/go-api/customers/5",
        headers: [...BASE, FORM, key("desktop-customer-phone-5-")],
        body: "phone=081234567890&validate_phone_unique=1",
      },
    ],
  },
  {
    name: "searchProducts (space as +, ids when given)",
    run: () => searchProducts(session, "kopi susu", 2, 5),
    expected: [
      GET("/go-api/pos/products?term=kopi+susu&catg=0&limit=10&warehouse_id=2&customer_id=5"),
    ],
  },
  {
    name: "searchProducts without ids",
    run: () => searchProducts(session, "kopi", "", null),
    expected: [GET("/go-api/pos/products?term=kopi&catg=0&limit=10")],
  },
  {
    name: "getDesktopProducts (percent-encoded)",
    run: () => getDesktopProducts(session, "gudang utama"),
    expected: [GET("/go-api/pos/desktop/products?warehouse_id=gudang%20utama")],
  },
  {
    name: "setProductFeatured on",
    run: () => setProductFeatured(session, "A/1", true),
    expected: [
      {
        method: "PATCH",
        path: "/go-api/pos/desktop/products/A%2F1/featured",
        headers: [...BASE, FORM, key("desktop-product-featured-A/1-true-")],
        body: "featured=1",
      },
    ],
  },
  {
    name: "setProductFeatured off",
    run: () => setProductFeatured(session, 42, false),
    expected: [
      {
        method: "PATCH",
        path: "/go-api/pos/desktop/products/42/featured",
        headers: [...BASE, FORM, key("desktop-product-featured-42-false-")],
        body: "featured=0",
      },
    ],
  },
  {
    name: "getProductDetail",
    run: () => getProductDetail(session, 7, 2),
    replies: [{ json: { status: "success", item: { id: 7 } } }],
    expected: [GET("/go-api/pos/product-detail?product_id=7&include_history=0&warehouse_id=2")],
  },
  {
    name: "getProductLastPrices",
    run: () => getProductLastPrices(session, 7, 5),
    expected: [GET("/go-api/pos/product-last-prices?product_id=7&customer_id=5")],
  },
  {
    name: "correctCart (JSON, given order)",
    run: () => correctCart(session, [3, 1], 2),
    expected: [
      {
        method: "POST",
        path: "/go-api/pos/cart-correction",
        headers: [...BASE, JSON_TYPE],
        body: '{"warehouse_id":2,"items":[{"product_id":3},{"product_id":1}]}',
      },
    ],
  },
  {
    name: "correctCart without warehouse",
    run: () => correctCart(session, ["9"]),
    expected: [
      {
        method: "POST",
        path: "/go-api/pos/cart-correction",
        headers: [...BASE, JSON_TYPE],
        body: '{"warehouse_id":null,"items":[{"product_id":"9"}]}',
      },
    ],
  },
  {
    name: "submitSale (form, caller's key)",
    run: () =>
      submitSale(session, {
        customerId: 5,
        warehouseId: 2,
        billerId: 3,
        products: [line()],
        payments: [cashPayment(50000)],
        note: "antar sore",
        dueDate: "2026-05-09",
        deleteId: 12,
        idempotencyKey: "desktop-sale-kept",
      }),
    expected: [
      {
        method: "POST",
        path: "/go-api/pos/sales",
        headers: [
          ...BASE,
          ["Content-Type", "application/x-www-form-urlencoded; charset=UTF-8"],
          ["Idempotency-Key", "desktop-sale-kept"],
        ],
        body: form([
          ["customer", "5"],
          ["customer_id", "5"],
          ["warehouse", "2"],
          ["warehouse_id", "2"],
          ["biller", "3"],
          ["biller_id", "3"],
          ["pegawai", ""],
          ["pos", "1"],
          ["pos_note", "antar sore"],
          ["staff_note", ""],
          ["order_discount_id", ""],
          ["sale_status", "completed"],
          ["order_discount", "0"],
          ["order_tax", "0"],
          ["shipping", "0"],
          ["products", LINE_JSON],
          [
            "payments",
            '[{"paid_by":"CASH","amount":50000,"payment_note":"","balance_amount":0,' +
              '"bank_mutation_token":"","bank_mutation_bypass":"0","bank_mutation_bypass_reason":""}]',
          ],
          ["total_items", "1"],
          ["total_quantity", "2"],
          ["total", "30000"],
          ["grand_total", "30000"],
          ["total_discount", "0"],
          ["total_tax", "0"],
          ["payment_status", "paid"],
          ["paid", "50000"],
          ["due_date", "2026-05-09"],
          ["delete_id", "12"],
        ]),
      },
    ],
  },
  {
    name: "holdSale",
    run: () =>
      holdSale(session, {
        customerId: 5,
        warehouseId: 2,
        billerId: 3,
        customerName: "Toko Maju (Budi)",
        warehouseName: "Gudang Utama",
        note: "Meja 4",
        products: [line()],
      }),
    expected: [
      {
        method: "POST",
        path: "/go-api/pos/sales",
        headers: [...BASE, FORM, key("desktop-hold-")],
        body: form([
          ["customer", "5"],
          ["customer_id", "5"],
          ["warehouse", "2"],
          ["warehouse_id", "2"],
          ["biller", "3"],
          ["biller_id", "3"],
          ["pegawai", ""],
          ["pos", "1"],
          ["customer_name", "Toko Maju (Budi)"],
          ["warehouse_name", "Gudang Utama"],
          ["biller_name", ""],
          ["pos_note", "Meja 4"],
          ["staff_note", ""],
          ["shipping", "0"],
          ["order_discount_id", ""],
          ["order_discount", "0"],
          ["order_tax", "0"],
          ["total_items", "1"],
          ["sale_status", "completed"],
          ["suspend", "1"],
          ["suspend_note", "Meja 4"],
          ["products", LINE_JSON],
        ]),
      },
    ],
  },
  {
    name: "listOpenOrders (page 1, 10 per page)",
    run: () => listOpenOrders(session),
    expected: [GET("/go-api/pos/open-orders?page=1&per_page=10")],
  },
  {
    name: "getOpenOrder",
    run: () => getOpenOrder(session, 12),
    expected: [GET("/go-api/pos/open-orders/12")],
  },
  {
    name: "deleteOpenOrder (no content type, no body)",
    run: () => deleteOpenOrder(session, 12),
    expected: [
      {
        method: "DELETE",
        path: "/go-api/pos/open-orders/12",
        headers: [...BASE, key("desktop-open-order-delete-12-")],
        body: null,
      },
    ],
  },
  {
    name: "verifyPosBankMutation (no key)",
    run: () =>
      verifyPosBankMutation(session, {
        bank: "BCA",
        amount: 150000,
        senderName: "Budi S",
        date: "2026-05-02",
      }),
    expected: [
      {
        method: "POST",
        path: "/go-api/pos/bank-mutation/verify",
        headers: [...BASE, FORM],
        body: "bank=BCA&amount=150000&sender_name=Budi+S&date=2026-05-02",
      },
    ],
  },
  {
    name: "listSales defaults",
    run: () => listSales(session),
    expected: [
      GET(
        "/go-api/sales?draw=1&start=0&length=25&order%5B0%5D%5Bcolumn%5D=1&order%5B0%5D%5Bdir%5D=desc" +
          "&lite=1&include_payment_methods=1",
      ),
    ],
  },
  {
    name: "listSales with every filter",
    run: () =>
      listSales(session, {
        page: 3,
        warehouseId: 2,
        search: "  kopi susu ",
        startDate: "2026-05-01",
        endDate: "2026-05-02",
        paymentStatus: "due",
        saleStatus: "all",
      }),
    expected: [
      GET(
        "/go-api/sales?draw=1&start=50&length=25&order%5B0%5D%5Bcolumn%5D=1&order%5B0%5D%5Bdir%5D=desc" +
          "&lite=1&include_payment_methods=1&warehouse_id=2&search%5Bvalue%5D=kopi+susu&search=kopi+susu" +
          "&start_date=2026-05-01&date_start=2026-05-01&end_date=2026-05-02&date_end=2026-05-02" +
          "&payment_status=due",
      ),
    ],
  },
  {
    name: "listSales with a blank search and all statuses",
    run: () => listSales(session, { search: "   ", paymentStatus: "all", saleStatus: "completed" }),
    expected: [
      GET(
        "/go-api/sales?draw=1&start=0&length=25&order%5B0%5D%5Bcolumn%5D=1&order%5B0%5D%5Bdir%5D=desc" +
          "&lite=1&include_payment_methods=1&sale_status=completed",
      ),
    ],
  },
  {
    name: "getSaleDetail",
    run: () => getSaleDetail(session, 9),
    replies: [{ json: { success: true, data: {} } }],
    expected: [GET("/go-api/sales/9/detail")],
  },
  {
    name: "getSalePrintData",
    run: () => getSalePrintData(session, 9),
    replies: [{ json: { success: true, data: {} } }],
    expected: [GET("/go-api/sales/9/print-data")],
  },
  {
    name: "getSaleInvoiceUrl",
    run: () => getSaleInvoiceUrl(session, 9),
    replies: [{ json: { success: true, data: {} } }],
    expected: [GET("/go-api/sales/9/invoice-url")],
  },
  {
    name: "getSalePaymentForm",
    run: () => getSalePaymentForm(session, 9),
    expected: [GET("/go-api/sales/9/payment-form")],
  },
  {
    name: "verifySaleBankMutation",
    run: () =>
      verifySaleBankMutation(session, 9, {
        bank: "BRI",
        amount: "2500.5",
        senderName: "Siti",
        date: "2026-05-01",
      }),
    expected: [
      {
        method: "POST",
        path: "/go-api/sales/9/bank-mutation/verify",
        headers: [...BASE, FORM],
        body: "bank=BRI&amount=2500.5&sender_name=Siti&date=2026-05-01",
      },
    ],
  },
  {
    name: "releaseBankMutation",
    run: () => releaseBankMutation(session, 9, "vt-1"),
    expected: [
      {
        method: "POST",
        path: "/go-api/sales/9/bank-mutation/release",
        headers: [...BASE, JSON_TYPE],
        body: '{"verification_token":"vt-1"}',
      },
    ],
  },
  {
    name: "addSalePayment with one allocation",
    run: () =>
      addSalePayment(session, {
        saleId: 9,
        amount: 20000,
        paidBy: "CASH",
        allocations: [{ sale_id: 9, amount: 20000 }],
      }),
    expected: [
      {
        method: "POST",
        path: "/go-api/sales/9/payments",
        headers: [...BASE, FORM, key("desktop-sale-payment-")],
        body:
          "sale_id=9&amount-paid=20000&paid_by=CASH&reference_no=&note=&bank_mutation_token=" +
          "&bank_mutation_bypass=0&bank_mutation_bypass_reason=&allocations=",
      },
    ],
  },
  {
    name: "addSalePayment with two allocations",
    run: () =>
      addSalePayment(session, {
        saleId: 9,
        amount: 30000,
        paidBy: "TRF",
        reference: "PAY/001",
        note: "lunas",
        bankMutationBypass: true,
        bankMutationBypassReason: "mutasi telat",
        allocations: [
          { sale_id: 9, amount: 20000 },
          { sale_id: 10, amount: 10000 },
        ],
      }),
    expected: [
      {
        method: "POST",
        path: "/go-api/sales/9/payments/distribute",
        headers: [...BASE, FORM, key("desktop-sale-payment-")],
        body: form([
          ["sale_id", "9"],
          ["amount-paid", "30000"],
          ["paid_by", "TRF"],
          ["reference_no", "PAY/001"],
          ["note", "lunas"],
          ["bank_mutation_token", ""],
          ["bank_mutation_bypass", "1"],
          ["bank_mutation_bypass_reason", "mutasi telat"],
          ["allocations", '[{"sale_id":9,"amount":20000},{"sale_id":10,"amount":10000}]'],
        ]),
      },
    ],
  },
  {
    name: "getRegisterSummary",
    run: () => getRegisterSummary(session),
    expected: [GET(`/go-api/pos/register-summary?_=${NOW_MS}`, true)],
  },
  {
    name: "getRegisterPaymentMethods",
    run: () => getRegisterPaymentMethods(session),
    expected: [GET(`/go-api/pos/register-payment-methods?_=${NOW_MS}`, true)],
  },
  {
    name: "getRegisterCashHistory",
    run: () => getRegisterCashHistory(session),
    expected: [GET(`/go-api/pos/register-cash-history?_=${NOW_MS}`, true)],
  },
  {
    name: "getRegisterTransactions",
    run: () => getRegisterTransactions(session),
    expected: [GET(`/go-api/pos/register-transactions?_=${NOW_MS}`, true)],
  },
  {
    name: "getRegisterPaymentHistory",
    run: () => getRegisterPaymentHistory(session, "BCA TRF"),
    expected: [GET(`/go-api/pos/register-payment-history?method=BCA+TRF&_=${NOW_MS}`, true)],
  },
  {
    name: "openRegister",
    run: () => openRegister(session, 100000),
    expected: [
      {
        method: "POST",
        path: "/go-api/pos/register/open",
        headers: [...BASE, FORM, key("desktop-register-open-")],
        body: "cash_in_hand=100000&opening_cash=100000&note=",
      },
    ],
  },
  {
    name: "addRegisterCash",
    run: () => addRegisterCash(session, 50000, "tukar receh"),
    expected: [
      {
        method: "POST",
        path: "/go-api/pos/register/add-cash",
        headers: [...BASE, FORM, key("desktop-register-add-cash-")],
        body: "amount=50000&note=tukar+receh",
      },
    ],
  },
  {
    name: "closeRegister",
    run: () =>
      closeRegister(session, { cash: 750000, transfer: 200000, card: 0, note: "", userId: 4 }),
    expected: [
      {
        method: "POST",
        path: "/go-api/pos/register/close",
        headers: [...BASE, FORM, key("desktop-register-close-")],
        body:
          "total_cash=750000&total_cash_submitted=750000&total_cheques=200000" +
          "&total_cheques_submitted=200000&total_cc_slips=0&total_cc_slips_submitted=0&note=" +
          "&transfer_opened_bills=no&user_id=4",
      },
    ],
  },
  {
    name: "listExpenses defaults",
    run: () => listExpenses(session),
    expected: [GET("/go-api/expenses?limit=50&offset=0")],
  },
  {
    name: "listExpenses with a filter",
    run: () =>
      listExpenses(session, {
        limit: 100,
        warehouseId: 2,
        search: " bensin motor ",
        startDate: "2026-05-01",
        endDate: "2026-05-31",
      }),
    expected: [
      GET(
        "/go-api/expenses?limit=100&offset=0&warehouse_id=2&search=bensin+motor" +
          "&start_date=2026-05-01&end_date=2026-05-31",
      ),
    ],
  },
  {
    name: "getExpenseFormData",
    run: () => getExpenseFormData(session),
    expected: [GET("/go-api/expenses/form-data")],
  },
  {
    name: "createExpense with a form date",
    run: () =>
      createExpense(session, {
        categoryId: 3,
        warehouseId: 2,
        amount: 25000,
        paidBy: "cash",
        date: "2026-05-02T14:05",
      }),
    expected: [
      {
        method: "POST",
        path: "/go-api/expenses",
        headers: [...BASE, FORM, key("desktop-expense-")],
        body:
          "category_id=3&warehouse_id=2&amount=25000&paid_by=cash&reference=&note=" +
          "&date=2026-05-02+14%3A05%3A00",
      },
    ],
  },
  {
    name: "createExpense with a longer date and none",
    run: async () => {
      await createExpense(session, {
        categoryId: 3,
        warehouseId: 2,
        amount: 1,
        paidBy: "cash",
        reference: "R1",
        note: "n",
        date: "2026-05-02T14:05:30",
      });
      await createExpense(session, {
        categoryId: 3,
        warehouseId: 2,
        amount: 1,
        paidBy: "cash",
        date: "",
      });
    },
    expected: [
      {
        method: "POST",
        path: "/go-api/expenses",
        headers: [...BASE, FORM, key("desktop-expense-")],
        body: "category_id=3&warehouse_id=2&amount=1&paid_by=cash&reference=R1&note=n&date=2026-05-02+14%3A05%3A30",
      },
      {
        method: "POST",
        path: "/go-api/expenses",
        headers: [...BASE, FORM, key("desktop-expense-")],
        body: "category_id=3&warehouse_id=2&amount=1&paid_by=cash&reference=&note=",
      },
    ],
  },
];

describe("operations on the wire", () => {
  it.each(wireCases.map((c) => [c.name, c] as const))("%s", async (_name, wireCase) => {
    host.reply(...(wireCase.replies ?? []));
    await wireCase.run();
    expect(sent()).toEqual(wireCase.expected);
  });

  it.each([
    ["the default application key", "", "rvl-desk-01"],
    ["the configured application key", "shop-key-02", "shop-key-02"],
  ])("sign-in sends %s and the device id, without bearer", async (_label, setting, appKey) => {
    vi.stubEnv("VITE_RUVEL_APP_KEY", setting);
    host.reply({ json: { success: true, data: { token: "long", access_token: "short" } } });
    const created = await requestSignIn(HOST, "kasir 1", "p@ss word", "ruvel-pos-desktop-" + UUID);
    expect(created).toEqual({ host: HOST, token: "long", accessToken: "short" });
    expect(sent()).toEqual([
      {
        method: "POST",
        path: "/go-api/auth/login",
        headers: [
          ["Content-Type", "application/x-www-form-urlencoded"],
          ["Accept", "application/json"],
          ["X-App-Secret", appKey],
          ["X-Device-ID", `ruvel-pos-desktop-${UUID}`],
        ],
        body:
          `username=kasir+1&password=p%40ss+word&app_secret=${appKey}` +
          `&device_id=ruvel-pos-desktop-${UUID}`,
      },
    ]);
  });

  it("makes a fresh idempotency key for every call", async () => {
    vi.mocked(crypto.randomUUID).mockRestore();
    await createExpense(session, { categoryId: 1, warehouseId: 1, amount: 1, paidBy: "cash" });
    await createExpense(session, { categoryId: 1, warehouseId: 1, amount: 1, paidBy: "cash" });
    const keys = sent().map((w) => Object.fromEntries(w.headers)["Idempotency-Key"]);
    for (const k of keys) {
      expect(k).toMatch(
        /^desktop-expense-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
      );
    }
    expect(keys[0]).not.toBe(keys[1]);
  });
});
