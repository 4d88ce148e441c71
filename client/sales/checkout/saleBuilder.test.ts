import { afterEach, describe, expect, it } from "vitest";
import { KeptKey } from "../../core/api/keptKey";
import { paymentStatusFor, saleFields } from "../../core/api/sales";
import { runSessionResets, type SessionResetKind } from "../../core/frame/sessionReset";
import { newPaymentEntry } from "../../core/records/payment";
import { testLine } from "../cart/model/testLines";
import { buildSaleSubmission, resolveBiller, saleLines, type SaleInput } from "./saleBuilder";

function field(fields: ReturnType<typeof saleFields>, name: string): unknown {
  return fields.find(([key]) => key === name)?.[1];
}

const base: SaleInput = {
  customerId: "7",
  warehouseId: "1",
  billerId: "3",
  cart: [testLine({ salePrice: 60000, qty: 1 }), testLine({ id: 2, salePrice: 40000, qty: 1 })],
  rows: [],
  note: "",
  staffNote: "",
  dueDate: "2026-12-20",
  openOrderId: "",
};

describe("sale submission", () => {
  it("cash 50 000 + transfer 60 000 on 100 000: balances 0 and 10 000, paid 110 000, paid", () => {
    const sale = buildSaleSubmission({
      ...base,
      rows: [newPaymentEntry("CASH", 50000), newPaymentEntry("TRANSFER", 60000)],
    });
    expect(sale.payments.map((payment) => payment.balance_amount)).toEqual([0, 10000]);
    expect(sale.dueDate).toBeUndefined();
    const fields = saleFields(sale);
    expect(field(fields, "paid")).toBe("110000");
    expect(field(fields, "total")).toBe("100000");
    expect(field(fields, "payment_status")).toBe("paid");
  });

  it("nothing paid sends one zero CASH payment, status due, and the due date", () => {
    const sale = buildSaleSubmission({ ...base, rows: [newPaymentEntry("TRANSFER", 0)] });
    expect(sale.payments).toEqual([
      { paid_by: "CASH", amount: 0, payment_note: "", balance_amount: 0 },
    ]);
    expect(sale.dueDate).toBe("2026-12-20");
    expect(field(saleFields(sale), "payment_status")).toBe("due");
  });

  it.each([
    ["nothing", "2026-12-20", 0],
    ["part", "2026-12-20", 40000],
    ["exactly the total", undefined, 100000],
    ["more than the total", undefined, 150000],
  ])("paying %s of 100 000 sends due date %s", (_, dueDate, amount) => {
    const sale = buildSaleSubmission({ ...base, rows: [newPaymentEntry("CASH", amount)] });
    expect(sale.dueDate).toBe(dueDate);
  });

  it.each([
    [100000, 100000, "paid"],
    [40000, 100000, "partial"],
    [0, 100000, "due"],
    [150000, 100000, "paid"],
  ])("paid %d of %d is %s", (paid, total, status) => {
    expect(paymentStatusFor(paid, total)).toBe(status);
  });

  it("sends the loaded open order as delete_id only when there is one", () => {
    expect(buildSaleSubmission(base).deleteId).toBeUndefined();
    expect(buildSaleSubmission({ ...base, openOrderId: "12" }).deleteId).toBe("12");
  });

  it("a line carries its tax, so its parts add up to its subtotal", () => {
    const [sold] = saleLines([testLine({ item_tax: 500, discount: 1000, unit_code: "PCS" })]);
    expect(sold).toMatchObject({
      net_unit_price: 10000,
      item_discount: 1000,
      discount: 0,
      item_tax: 500,
      subtotal: 9500,
      product_unit_id: 1,
      product_unit_code: "PCS",
      product_type: "standard",
    });
  });

  it("a line keeps its cost, variant and tax rate", () => {
    const [sold] = saleLines([testLine({ cost_price: 7500, option_id: 4, tax_rate_id: 2 })]);
    expect(sold).toMatchObject({ cost_price: 7500, option_id: 4, tax_rate_id: 2 });
    const [plain] = saleLines([testLine()]);
    expect(plain).toMatchObject({ cost_price: 0, option_id: null, tax_rate_id: null });
  });

  it.each([
    ["its product code", { product_code: "IDM-01", code: "899001" }, "IDM-01"],
    ["its code without a product code", { code: "899001" }, "899001"],
    ["its code for an empty product code", { product_code: "", code: "899001" }, "899001"],
  ])("a line's code is %s", (_, fields, code) => {
    const [sold] = saleLines([testLine(fields)]);
    expect(sold.product_code).toBe(code);
  });

  it("biller falls back through the configuration in order", () => {
    expect(resolveBiller("5", null)).toBe("5");
    expect(resolveBiller("", { user: { biller: 9 }, default_biller: 4 })).toBe("9");
    expect(resolveBiller("", { billers: [{ id: 2 }] })).toBe("2");
    expect(resolveBiller("", {})).toBe("");
  });
});

describe("kept sale key", () => {
  const kept = new KeptKey("desktop-sale-", { session: "keepOnReauth" });
  const stop = kept.followSession();
  afterEach(() => kept.drop());

  const paid = (amount: number) =>
    buildSaleSubmission({ ...base, rows: [newPaymentEntry("CASH", amount)] });

  it("an unchanged retry reuses the key; a changed amount gets a new one", () => {
    const first = kept.keyFor(paid(100000));
    expect(first).toMatch(/^desktop-sale-[0-9a-f-]{36}$/);
    expect(kept.keyFor(paid(100000))).toBe(first);
    const changed = kept.keyFor(paid(120000));
    expect(changed).not.toBe(first);
  });

  it("a stored sale drops the key", () => {
    const first = kept.keyFor(paid(100000));
    kept.drop();
    expect(kept.keyFor(paid(100000))).not.toBe(first);
  });

  it.each<[SessionResetKind, boolean]>([
    ["reauth", true],
    ["newSignIn", false],
    ["shopChange", false],
    ["signOut", false],
  ])("a %s reset keeps the key: %s", (kind, kept_) => {
    const first = kept.keyFor(paid(100000));
    runSessionResets({ kind, previousShop: "toko.id", shop: kind === "signOut" ? "" : "toko.id" });
    expect(kept.keyFor(paid(100000)) === first).toBe(kept_);
  });

  it("stops following the session", () => {
    stop();
    const first = kept.keyFor(paid(100000));
    runSessionResets({ kind: "shopChange", previousShop: "a", shop: "b" });
    expect(kept.keyFor(paid(100000))).toBe(first);
  });
});
