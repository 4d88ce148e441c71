import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "./apiError";
import { requestSignIn } from "./auth";
import { releaseBankMutation } from "./bankMutations";
import { checkHealth, getPaymentMethods, getPosConfig } from "./config";
import {
  checkCustomerPhone,
  createdCustomerOf,
  searchCustomers,
  updateCustomerPhone,
} from "./customers";
import { refusedUnlessTrue, refusedWhenFalse, refusedWhenFalseOrError } from "./envelope";
import { getExpenseFormData, listExpenses } from "./expenses";
import { refusalText } from "./failure";
import {
  freshToken,
  installFakeHost,
  removeFakeHost,
  type FakeHost,
  type FakeReply,
} from "../testing/fakeHost";
import {
  addSalePayment,
  getPaymentAttachmentImage,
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
} from "./products";
import {
  getRegisterCashHistory,
  getRegisterPaymentHistory,
  getRegisterPaymentMethods,
  getRegisterTransactions,
} from "./register";
import {
  listOpenOrders,
  saleIdOf,
  submitSale,
  type SalePayment,
  type SaleSubmission,
} from "./sales";
import type { Session } from "./session";
import { clearRefreshSlot } from "./tokens";

const HOST = "https://toko.example";
const TOKEN = freshToken();
const PHOTO = { name: "bukti.png", mime: "image/png", dataBase64: "iVBORw0KGgo=" };

let host: FakeHost;
let session: Session;

beforeEach(() => {
  clearRefreshSlot();
  host = installFakeHost();
  session = { host: HOST, token: "long-lived", accessToken: TOKEN };
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  removeFakeHost();
});

function formOf(body: unknown): URLSearchParams {
  return new URLSearchParams(body as string);
}

const payment = (amount: number, extra: Partial<SalePayment> = {}): SalePayment => ({
  paid_by: "CASH",
  amount,
  payment_note: "",
  balance_amount: 0,
  ...extra,
});

function sale(payments: SalePayment[], extra: Partial<SaleSubmission> = {}): SaleSubmission {
  return {
    customerId: 1,
    warehouseId: 1,
    billerId: 1,
    products: [
      { product_id: 1, quantity: 2, unit_quantity: 2, subtotal: 30000 },
      { product_id: 2, quantity: 1.5, unit_quantity: 0, subtotal: 20000 },
    ],
    payments,
    ...extra,
  };
}

describe("submitSale", () => {
  it.each([
    ["exactly the total", [payment(20000), payment(30000, { paid_by: "TRF" })], "paid", "50000"],
    ["more than the total", [payment(100000)], "paid", "100000"],
    ["1 below the total", [payment(49999)], "partial", "49999"],
    ["the single cash payment of 0", [payment(0)], "due", "0"],
  ])("with payments of %s sends payment_status %s", async (_label, payments, status, paid) => {
    await submitSale(session, sale(payments));
    const fields = formOf(host.requests()[0].body);
    expect(fields.get("payment_status")).toBe(status);
    expect(fields.get("paid")).toBe(paid);
    expect(fields.get("total")).toBe("50000");
    expect(fields.get("total_quantity")).toBe("3.5");
    expect(fields.has("due_date")).toBe(false);
    expect(fields.has("delete_id")).toBe(false);
  });

  it("writes fractional sums without floating-point noise", async () => {
    await submitSale(session, {
      ...sale([payment(0)]),
      products: [
        { product_id: 1, unit_quantity: 0.1, subtotal: 1 },
        { product_id: 2, unit_quantity: 0.2, subtotal: 2 },
      ],
    });
    expect(formOf(host.requests()[0].body).get("total_quantity")).toBe("0.3");
  });

  it("sends only the second payment's proof, as payment_attachment_1, through multipart", async () => {
    const payments = [payment(20000), payment(30000, { paid_by: "QRIS", attachment: PHOTO })];
    await submitSale(session, sale(payments, { idempotencyKey: "desktop-sale-kept" }));
    expect(host.calls.map((call) => call.command)).toEqual(["api_multipart_request"]);
    const [upload] = host.requests("api_multipart_request");
    expect(upload.url).toBe(`${HOST}/go-api/pos/sales`);
    expect(upload.headers).toEqual({
      Accept: "application/json",
      Authorization: `Bearer ${TOKEN}`,
      "X-Authorization": `Bearer ${TOKEN}`,
      "Idempotency-Key": "desktop-sale-kept",
    });
    expect(upload.files).toEqual([{ field: "payment_attachment_1", ...PHOTO }]);
    const fields = upload.fields as Record<string, string>;
    expect(Object.keys(fields).slice(0, 3)).toEqual(["customer", "customer_id", "warehouse"]);
    expect(fields.payments).not.toContain("attachment");
    expect(JSON.parse(fields.payments)[1]).toEqual({
      paid_by: "QRIS",
      amount: 30000,
      payment_note: "",
      balance_amount: 0,
    });
  });

  it("defaults a proof without media type to image/jpeg", async () => {
    await submitSale(session, sale([payment(5, { attachment: { ...PHOTO, mime: "" } })]));
    expect(host.requests("api_multipart_request")[0].files).toEqual([
      {
        field: "payment_attachment_0",
        name: "bukti.png",
        mime: "image/jpeg",
        dataBase64: PHOTO.dataBase64,
      },
    ]);
  });

  it("fails a refused multipart upload with a plain error carrying the message only", async () => {
    host.reply({ status: 422, body: '{"error":"Stok tidak cukup"}' });
    const failure = await submitSale(session, sale([payment(5, { attachment: PHOTO })])).catch(
      (e: unknown) => e,
    );
    expect(failure).toBeInstanceOf(Error);
    expect(failure).not.toBeInstanceOf(ApiError);
    expect((failure as Error).message).toBe("Stok tidak cukup");
  });

  it("leaves proofs out and posts the form in browser mode", async () => {
    removeFakeHost();
    const fetchMock = vi.fn(async () => new Response('{"success":true,"sale_id":77}'));
    vi.stubGlobal("fetch", fetchMock);
    const answer = await submitSale(session, sale([payment(5, { attachment: PHOTO })]));
    expect(saleIdOf(answer)).toBe(77);
    const [url, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe(`${HOST}/go-api/pos/sales`);
    expect(init.headers).toContainEqual([
      "Content-Type",
      "application/x-www-form-urlencoded; charset=UTF-8",
    ]);
    expect(String(init.body)).not.toContain("iVBOR");
  });

  it("returns a refusal for the screen to judge", async () => {
    host.reply({ json: { message: "Register belum dibuka" } });
    const answer = await submitSale(session, sale([payment(0)]));
    expect(refusedUnlessTrue(answer)).toBe(true);
    expect(refusalText(answer, "Penjualan gagal disimpan.", true)).toBe("Register belum dibuka");
  });

  it.each([
    [{ sale_id: 5, id: 9 }, 5],
    [{ data: { sale_id: 6, id: 8 }, id: 9 }, 6],
    [{ id: 9, data: { id: 8 } }, 9],
    [{ data: { id: 8 } }, 8],
    [{ success: true }, undefined],
  ])("reads the sale id from %j", (answer, id) => {
    expect(saleIdOf(answer)).toBe(id);
  });
});

describe("addSalePayment", () => {
  it("uploads a proof as userfile through multipart, keeping the key on the resend", async () => {
    host.reply(
      { status: 401, body: '{"error":"token_expired"}' },
      { json: { success: true, data: { access_token: freshToken() } } },
      { json: { success: true } },
    );
    await addSalePayment(session, { saleId: 9, amount: 1000, paidBy: "QRIS", attachment: PHOTO });
    const uploads = host.requests("api_multipart_request");
    expect(uploads).toHaveLength(2);
    expect(uploads[0].url).toBe(`${HOST}/go-api/sales/9/payments`);
    expect(uploads[0].files).toEqual([{ field: "userfile", ...PHOTO }]);
    expect(uploads[0].fields).toEqual({
      sale_id: "9",
      "amount-paid": "1000",
      paid_by: "QRIS",
      reference_no: "",
      note: "",
      bank_mutation_token: "",
      bank_mutation_bypass: "0",
      bank_mutation_bypass_reason: "",
      allocations: "",
    });
    const keys = uploads.map((u) => (u.headers as Record<string, string>)["Idempotency-Key"]);
    expect(keys[0]).toMatch(/^desktop-sale-payment-/);
    expect(keys[1]).toBe(keys[0]);
  });

  it("posts the form without the proof in browser mode", async () => {
    removeFakeHost();
    const fetchMock = vi.fn(async () => new Response('{"success":true}'));
    vi.stubGlobal("fetch", fetchMock);
    await addSalePayment(session, { saleId: 9, amount: 1000, paidBy: "QRIS", attachment: PHOTO });
    const [url, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe(`${HOST}/go-api/sales/9/payments`);
    expect(String(init.body)).toBe(
      "sale_id=9&amount-paid=1000&paid_by=QRIS&reference_no=&note=&bank_mutation_token=" +
        "&bank_mutation_bypass=0&bank_mutation_bypass_reason=&allocations=",
    );
  });

  it("fails a refused multipart upload with an ApiError", async () => {
    host.reply({ status: 409, body: "" });
    const failure = await addSalePayment(session, {
      saleId: 9,
      amount: 1,
      paidBy: "QRIS",
      attachment: PHOTO,
    }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ status: 409, message: "HTTP 409" });
  });
});

describe("customers", () => {
  it.each(["081234", "0812-34", "+62 81 2"])(
    "does not check a phone of 6 digits or fewer (%s)",
    async (phone) => {
      await expect(checkCustomerPhone(session, 5, phone)).resolves.toBeUndefined();
      expect(host.calls).toHaveLength(0);
    },
  );

  it.each([
    [{ success: true, available: false, message: "Dipakai Budi" }, "Dipakai Budi"],
    [{ success: false, error: "invalid_phone" }, "invalid_phone"],
    [{ success: true }, "Nomor HP/WA sudah digunakan pelanggan lain."],
  ])("refuses a phone check answered %j", async (answer, message) => {
    host.reply({ json: answer });
    await expect(checkCustomerPhone(session, 5, "081234567890")).rejects.toThrow(message);
  });

  it("stops a phone update when the check fails", async () => {
    host.reply({ json: { success: true, available: false } });
    await expect(updateCustomerPhone(session, 5, "081234567890")).rejects.toThrow(
      "Nomor HP/WA sudah digunakan pelanggan lain.",
    );
    expect(host.calls).toHaveLength(1);
  });

  it.each([
    [{ success: false }, "Gagal memperbarui nomor customer."],
    [{ success: false, error: "Tidak boleh" }, "Tidak boleh"],
  ])("fails a phone update refused with %j", async (answer, message) => {
    host.reply({ json: { success: true, available: true } }, { json: answer });
    await expect(updateCustomerPhone(session, 5, "081234567890")).rejects.toThrow(message);
  });

  it("takes the new customer's id from the top when data lacks it", () => {
    expect(createdCustomerOf({ success: true, id: 31, data: { name: "Budi" } })).toEqual({
      id: 31,
      name: "Budi",
    });
    expect(createdCustomerOf({ id: 31, data: { id: 30 } })).toEqual({ id: 30 });
  });
});

describe("answer reading", () => {
  const cases: Array<[string, (s: Session) => Promise<unknown>, FakeReply, unknown]> = [
    [
      "payment methods as text",
      getPaymentMethods,
      { json: { success: true, data: { rows: [{ code: 7, name: "Tunai" }] } } },
      [{ value: "7", label: "Tunai" }],
    ],
    [
      "payment methods without success",
      getPaymentMethods,
      { json: { data: { rows: [{ code: "X" }] } } },
      [],
    ],
    [
      "payment methods rows not a list",
      getPaymentMethods,
      { json: { success: true, data: { rows: {} } } },
      [],
    ],
    ["health success", checkHealth, { json: { status: "success" } }, true],
    ["health otherwise", checkHealth, { json: { success: true } }, false],
    ["customers not a list", (s) => searchCustomers(s, "bu"), { json: { data: [] } }, []],
    ["products list", (s) => searchProducts(s, "ko"), { json: [{ id: 1 }] }, [{ id: 1 }]],
    [
      "desktop products bare list",
      (s) => getDesktopProducts(s, 1),
      { json: [{ id: 1 }] },
      [{ id: 1 }],
    ],
    [
      "desktop products in an envelope",
      (s) => getDesktopProducts(s, 1),
      { json: { success: true, data: [{ id: 1 }] } },
      [],
    ],
    [
      "product detail item",
      (s) => getProductDetail(s, 1),
      { json: { status: "success", item: { id: 1 } } },
      { id: 1 },
    ],
    [
      "last prices",
      (s) => getProductLastPrices(s, 1, 2),
      { json: { status: "success", last_prices: [{ unit_id: 1 }] } },
      [{ unit_id: 1 }],
    ],
    [
      "last prices refused",
      (s) => getProductLastPrices(s, 1, 2),
      { json: { status: "error", last_prices: [{ unit_id: 1 }] } },
      [],
    ],
    [
      "cart correction items",
      (s) => correctCart(s, [1]),
      { json: { status: "success", items: [{ product_id: 1 }] } },
      [{ product_id: 1 }],
    ],
    [
      "cart correction refused",
      (s) => correctCart(s, [1]),
      { json: { success: true, items: [{ product_id: 1 }] } },
      [],
    ],
    ["open orders", (s) => listOpenOrders(s), { json: { bills: [{ id: 4 }] } }, [{ id: 4 }]],
    ["open orders not a list", (s) => listOpenOrders(s), { json: { bills: null } }, []],
    ["sales in data", (s) => listSales(s), { json: { data: [{ id: 1 }] } }, [{ id: 1 }]],
    ["sales bare list", (s) => listSales(s), { json: [{ id: 2 }] }, [{ id: 2 }]],
    ["sales otherwise", (s) => listSales(s), { json: { data: { rows: [] } } }, []],
    [
      "payment form data",
      (s) => getSalePaymentForm(s, 1),
      { json: { data: { sale: { id: 1 } } } },
      { sale: { id: 1 } },
    ],
    [
      "payment form without data",
      (s) => getSalePaymentForm(s, 1),
      { json: { inv: { id: 1 } } },
      { inv: { id: 1 } },
    ],
    ["register methods not a list", getRegisterPaymentMethods, { json: { rows: "none" } }, []],
    ["register cash history", getRegisterCashHistory, { json: { rows: [{ id: 1 }] } }, [{ id: 1 }]],
    ["register transactions not a list", getRegisterTransactions, { json: null }, []],
    [
      "register payment history",
      (s) => getRegisterPaymentHistory(s, "CASH"),
      { json: { rows: [] } },
      [],
    ],
    [
      "expenses",
      listExpenses,
      { json: { data: [{ id: 1 }], total: "3", total_amount: 7500 } },
      { items: [{ id: 1 }], total: 3, totalAmount: 7500 },
    ],
    [
      "expenses otherwise",
      listExpenses,
      { json: { data: {}, total: "x" } },
      { items: [], total: 0, totalAmount: 0 },
    ],
    [
      "expense form data",
      getExpenseFormData,
      { json: { data: { categories: [] } } },
      { categories: [] },
    ],
    [
      "expense form without data",
      getExpenseFormData,
      { json: { warehouse_id: 2 } },
      { warehouse_id: 2 },
    ],
  ];

  it.each(cases)("%s", async (_label, run, reply, expected) => {
    host.reply(reply);
    await expect(run(session)).resolves.toEqual(expected);
  });

  const failures: Array<[string, (s: Session) => Promise<unknown>, FakeReply, string]> = [
    [
      "config refused",
      getPosConfig,
      { json: { success: false, message: "Akun nonaktif" } },
      "Akun nonaktif",
    ],
    [
      "config without data",
      getPosConfig,
      { json: { success: true, error: "x" } },
      "Konfigurasi POS tidak tersedia.",
    ],
    [
      "product detail missing",
      (s) => getProductDetail(s, 1),
      { json: { status: "error" } },
      "Detail produk tidak ditemukan.",
    ],
    [
      "product detail with message",
      (s) => getProductDetail(s, 1),
      { json: { message: "Produk nonaktif" } },
      "Produk nonaktif",
    ],
    [
      "sale detail",
      (s) => getSaleDetail(s, 1),
      { json: { success: false } },
      "Detail penjualan tidak tersedia.",
    ],
    [
      "sale detail with error",
      (s) => getSaleDetail(s, 1),
      { json: { error: "forbidden" } },
      "forbidden",
    ],
    [
      "print data",
      (s) => getSalePrintData(s, 1),
      { json: { success: true } },
      "Data cetak penjualan tidak tersedia.",
    ],
    [
      "invoice link",
      (s) => getSaleInvoiceUrl(s, 1),
      { json: { success: false } },
      "Tautan invoice tidak tersedia.",
    ],
  ];

  it.each(failures)("fails with its own text: %s", async (_label, run, reply, message) => {
    host.reply(reply);
    const failure = await run(session).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe(message);
  });

  it.each([
    ["last prices without a customer", (s: Session) => getProductLastPrices(s, 1, "")],
    ["cart correction without products", (s: Session) => correctCart(s, [], 2)],
    ["release without token", (s: Session) => releaseBankMutation(s, 9, "")],
    ["release without sale", (s: Session) => releaseBankMutation(s, null, "vt")],
  ])("sends nothing for %s", async (_label, run) => {
    await run(session);
    expect(host.calls).toHaveLength(0);
  });
});

describe("getPaymentAttachmentImage", () => {
  it("fetches a proof of this backend with the access token", async () => {
    host.reply({ value: "data:image/png;base64,AA==" });
    const url = `${HOST}/go-api/payment-attachments/5/bukti.png`;
    await expect(getPaymentAttachmentImage(session, url)).resolves.toBe(
      "data:image/png;base64,AA==",
    );
    expect(host.calls).toEqual([{ command: "fetch_protected_image", args: { url, token: TOKEN } }]);
  });

  it.each([
    "https://lain.example/go-api/payment-attachments/5.png",
    "https://toko.example.lain.example/go-api/payment-attachments/5.png",
    "http://toko.example/go-api/payment-attachments/5.png",
    "https://toko.example/go-api/sales/5",
    "https://toko.example:8443/go-api/payment-attachments/5.png",
    "https://toko.example/go-api/payment-attachments/../sales/5",
    "",
  ])("refuses %j without sending anything", async (url) => {
    await expect(getPaymentAttachmentImage(session, url)).rejects.toThrow(
      "Alamat bukti pembayaran tidak valid.",
    );
    expect(host.calls).toHaveLength(0);
  });

  it("compares scheme and host without regard to case", async () => {
    host.reply({ value: "data:image/png;base64,AA==" });
    const url = "HTTPS://TOKO.Example/go-api/payment-attachments/5.png";
    await expect(getPaymentAttachmentImage(session, url)).resolves.toMatch(/^data:/);
    expect(host.calls).toHaveLength(1);
  });

  it("passes the host's failure on as plain text", async () => {
    host.reply({ fail: "Berkas bukti bukan gambar." });
    await expect(
      getPaymentAttachmentImage(session, `${HOST}/go-api/payment-attachments/1`),
    ).rejects.toBe("Berkas bukti bukan gambar.");
  });
});

describe("requestSignIn", () => {
  it.each([
    [{ success: false, message: "Password salah" }, "Password salah"],
    [{ success: false, error: "locked" }, "Login gagal."],
    [{ success: true, data: {} }, "Login gagal."],
    [{ success: true, message: "Ok tapi tanpa token" }, "Ok tapi tanpa token"],
  ])("fails a sign-in answered %j", async (answer, message) => {
    host.reply({ json: answer });
    await expect(requestSignIn(HOST, "kasir", "pw", "dev")).rejects.toThrow(message);
  });

  it("signs in without an access token, leaving the first call to refresh", async () => {
    host.reply({ json: { success: true, data: { token: "long" } } });
    const created = await requestSignIn(HOST, "kasir", "pw", "dev");
    expect(created).toEqual({ host: HOST, token: "long" });
    expect("accessToken" in created).toBe(false);
  });

  it("reports a refused sign-in as ApiError with the backend's message", async () => {
    host.reply({ status: 403, body: '{"message":"Perangkat tidak dikenal"}' });
    await expect(requestSignIn(HOST, "kasir", "pw", "dev")).rejects.toMatchObject({
      status: 403,
      message: "Perangkat tidak dikenal",
    });
  });
});

describe("refusal rules", () => {
  it.each([
    [{ success: true }, false, false, false],
    [{}, true, false, false],
    [{ success: "true" }, true, false, false],
    [{ success: false }, true, true, true],
    [{ status: "error" }, true, false, true],
    [null, true, false, false],
  ])("%j: strict %s, lenient %s, with status %s", (answer, strict, lenient, withStatus) => {
    expect(refusedUnlessTrue(answer)).toBe(strict);
    expect(refusedWhenFalse(answer)).toBe(lenient);
    expect(refusedWhenFalseOrError(answer)).toBe(withStatus);
  });

  it.each([
    [{ message: "m", error: "e" }, false, "m"],
    [{ message: "m", error: "e" }, true, "e"],
    [{ message: "m" }, true, "m"],
    [{ message: "" }, false, "fallback"],
  ])("refusal text of %j (error first: %s) is %s", (answer, errorFirst, text) => {
    expect(refusalText(answer, "fallback", errorFirst)).toBe(text);
  });
});
