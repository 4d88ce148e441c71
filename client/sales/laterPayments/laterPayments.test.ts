import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { SalePaymentSubmission } from "../../core/api/history";
import type { BankMutationCheck } from "../../core/api/bankMutations";
import { useChromeStore } from "../../core/state/chrome";
import { useOfflineStore } from "../../core/status/offline";
import { useSessionStore } from "../../core/state/session";
import { allocate } from "./allocation";
import {
  checkSaleMutation,
  closeSalePayment,
  laterPaymentDeps,
  openSalePaymentForm,
  payBalance,
  paymentKey,
  saveSalePayment,
  setAmountText,
  setBypass,
  setMethod,
  setMutationDate,
  setProof,
  setSender,
  tickAllocation,
  setAllocationAmount,
} from "./laterPaymentActions";
import { useLaterPayment } from "./laterPaymentState";
import { testListedSale } from "./testSale";

const original = { ...laterPaymentDeps };
const PHOTO = { name: "bukti.jpg", mime: "image/jpeg", dataBase64: "AAAA" };
const listed = testListedSale;

let form: Record<string, unknown>;
let payments: SalePaymentSubmission[];
let paymentAnswer: () => Promise<Record<string, unknown>>;
let releases: Array<[unknown, unknown]>;
let checks: Array<{ check: BankMutationCheck; answer: (value: unknown) => void }>;

const toast = () => useChromeStore.getState().toast.message;
const state = () => useLaterPayment.getState();
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function baseForm(): Record<string, unknown> {
  return {
    sale: { id: 10, reference_no: "SL/10", grand_total: 250000, paid: 150000, balance: 100000 },
    paid_options: [
      { value: "cash", label: "Tunai" },
      { value: "BCA", label: "BCA" },
    ],
    payment_ref: "IPAY/0099",
    bank_mutation: { enabled: true, banks: ["bca"], can_bypass: true },
    open_sales: [
      { id: 10, reference_no: "SL/10", balance: 100000 },
      { id: 11, reference_no: "SL/11", balance: "80000.00" },
    ],
  };
}

async function openWith(fields: Record<string, unknown> = {}) {
  form = { ...baseForm(), ...fields };
  await openSalePaymentForm(listed);
}

/** BCA with a proof, verified with token "tok-1". */
async function verifiedTransfer() {
  setMethod("BCA");
  setProof(PHOTO);
  setSender("budi");
  const pending = checkSaleMutation();
  checks[0].answer({ verification_token: "tok-1" });
  await pending;
  expect(state().mutation.token).toBe("tok-1");
}

beforeEach(async () => {
  payments = [];
  releases = [];
  checks = [];
  paymentKey.drop();
  useSessionStore.setState({ session: { host: "https://toko.id", token: "t" } });
  useChromeStore.getState().clearToast();
  laterPaymentDeps.getSalePaymentForm = () => Promise.resolve(form);
  paymentAnswer = () => Promise.resolve({ success: true });
  laterPaymentDeps.addSalePayment = (_session, payment) => {
    payments.push(payment);
    return paymentAnswer();
  };
  laterPaymentDeps.releaseBankMutation = (_session, saleId, token) => {
    releases.push([saleId, token]);
    return Promise.resolve();
  };
  laterPaymentDeps.verifySaleBankMutation = (_session, _saleId, check) =>
    new Promise((answer) => checks.push({ check, answer: answer as (value: unknown) => void }));
  useLaterPayment.setState({ open: false, loading: false, saving: false });
  await openWith();
});

afterEach(() => {
  Object.assign(laterPaymentDeps, original);
});

describe("opening", () => {
  it.each([
    [{ balance: 0, payment_status: "partial" }],
    [{ balance: 50000, payment_status: "PAID" }],
    [{ balance: undefined, grand_total: 1000, paid: 1000 }],
  ])("refuses a paid sale %j", async (fields) => {
    useLaterPayment.setState({ open: false });
    await openSalePaymentForm({ ...listed, ...fields });
    expect(state().open).toBe(false);
    expect(toast()).toBe("Penjualan ini sudah lunas.");
  });

  it("fills amount, method and reference from the form", () => {
    expect(state()).toMatchObject({ amountText: "100000", method: "cash", reference: "IPAY/0099" });
  });

  it("turns a decimal suggestion into whole rupiah, never dropping the point", async () => {
    useLaterPayment.setState({ open: false });
    await openWith({ sale: { id: 10, balance: "150000.5", suggested_amount: "150000.5" } });
    expect(state().amountText).toBe("150001");
  });

  it("offers only cash, which needs no proof, without methods", async () => {
    useLaterPayment.setState({ open: false });
    await openWith({ paid_options: [] });
    expect(state().form?.methods).toEqual([{ value: "cash", label: "Cash" }]);
    await saveSalePayment();
    expect(payments).toHaveLength(1);
    expect(payments[0]).toMatchObject({ paidBy: "cash", amount: 100000 });
  });

  it("closes again when the form cannot be loaded", async () => {
    useLaterPayment.setState({ open: false });
    laterPaymentDeps.getSalePaymentForm = () => Promise.reject(new Error(""));
    await openSalePaymentForm(listed);
    expect(state().open).toBe(false);
    expect(toast()).toBe("Gagal memuat form pembayaran.");
  });
});

describe("allocation", () => {
  it("spreads 150 000 over balances 100 000 and 80 000", () => {
    const entries = allocate(
      [
        { sale_id: 10, reference_no: "SL/10", balance: 100000 },
        { sale_id: 11, reference_no: "SL/11", balance: 80000 },
        { sale_id: 12, reference_no: "SL/12", balance: -5 },
      ],
      150000,
    );
    expect(entries.map((entry) => [entry.amount, entry.selected, entry.balance])).toEqual([
      [100000, true, 100000],
      [50000, true, 80000],
      [0, false, 0],
    ]);
  });

  it("sends a distributed payment, and an amount change discards manual edits", async () => {
    setAmountText("150000");
    setAllocationAmount(1, 20000);
    tickAllocation(0, false);
    setAmountText("1500000");
    setAmountText("150000");
    expect(state().entries.map((entry) => entry.amount)).toEqual([100000, 50000]);
    await saveSalePayment();
    expect(payments[0].allocations).toEqual([
      { sale_id: 10, amount: 100000 },
      { sale_id: 11, amount: 50000 },
    ]);
  });

  it.each([
    ["only the sale itself is open", () => undefined, "Pilih minimal dua nota"],
    ["an allocation is unticked", () => tickAllocation(1, false), "Pilih minimal dua nota"],
    ["the parts do not sum up", () => setAllocationAmount(1, 40000), "Total alokasi nota"],
  ])("refuses an overpayment when %s", async (_case, edit, message) => {
    if (_case.startsWith("only")) {
      useLaterPayment.setState({ open: false });
      await openWith({ open_sales: [{ id: 10, balance: 100000 }] });
    }
    setAmountText("150000");
    edit();
    await saveSalePayment();
    expect(payments).toHaveLength(0);
    expect(toast()).toContain(message);
    expect(state().open).toBe(true);
  });

  it("without a balance, owes grand total minus paid rather than nothing", async () => {
    useLaterPayment.setState({ open: false });
    await openWith({ sale: { id: 10, grand_total: 250000, paid: 150000 }, open_sales: [] });
    expect(state().amountText).toBe("100000");
    await saveSalePayment();
    expect(payments[0]).toMatchObject({ amount: 100000 });
    expect(payments[0].allocations).toBeUndefined();
  });
});

describe("bank-mutation reservation", () => {
  it.each([
    ["the amount changes", () => setAmountText("90000")],
    ["the method changes", () => setMethod("cash")],
    ["the sender changes", () => setSender("budi s")],
    ["the date changes", () => setMutationDate("2026-01-01")],
    ["the check is bypassed", () => setBypass(true)],
    ["the balance is paid", () => payBalance()],
    ["the dialog closes", () => closeSalePayment()],
  ])("is released when %s", async (_case, change) => {
    await verifiedTransfer();
    change();
    expect(releases).toEqual([[10, "tok-1"]]);
    expect(state().mutation.token).toBe("");
  });

  it("sends nothing to release without a token", () => {
    setAmountText("90000");
    closeSalePayment();
    expect(releases).toEqual([]);
  });

  it("is consumed, not released, by a stored payment", async () => {
    await verifiedTransfer();
    await saveSalePayment();
    expect(payments[0]).toMatchObject({ bankMutationToken: "tok-1", paidBy: "BCA" });
    expect(state().open).toBe(false);
    expect(releases).toEqual([]);
    expect(toast()).toBe("Pembayaran penjualan berhasil disimpan.");
  });

  it.each([
    ["an edit", () => setAmountText("90000")],
    ["a close", () => closeSalePayment()],
  ])("drops and releases a check answer that arrives after %s", async (_case, change) => {
    setMethod("BCA");
    setSender("budi");
    const pending = checkSaleMutation();
    expect(checks[0].check).toMatchObject({ bank: "BCA", amount: 100000, senderName: "budi" });
    change();
    checks[0].answer({ verification_token: "late" });
    await pending;
    await settle();
    expect(state().mutation.token).toBe("");
    expect(state().mutation.checking).toBe(false);
    expect(releases).toEqual([[10, "late"]]);
  });

  it.each([
    [
      { success: false, message: "Mutasi sudah dipakai.", verification_token: "tok-x" },
      "Mutasi sudah dipakai.",
    ],
    [{ success: false, error: "Bank offline" }, "Bank offline"],
    [{ success: false }, "Mutasi belum ditemukan."],
  ])("leaves the payment unverified when the check answers %j", async (reply, shown) => {
    setMethod("BCA");
    setSender("budi");
    const pending = checkSaleMutation();
    checks[0].answer(reply);
    await pending;
    expect(state().mutation).toMatchObject({ token: "", checking: false, message: "" });
    expect(toast()).toBe(shown);
    expect(releases).toEqual([]);
  });

  it("needs sender and amount before checking", async () => {
    setMethod("BCA");
    await checkSaleMutation();
    expect(checks).toHaveLength(0);
    expect(state().mutation.message).toBe("Jumlah, nama, dan tanggal wajib diisi.");
  });

  it.each([
    [() => undefined, "Mutasi bank wajib diverifikasi."],
    [() => setBypass(true), "Alasan melewati cek mutasi wajib diisi."],
  ])("blocks saving an unchecked transfer", async (edit, message) => {
    setMethod("BCA");
    setProof(PHOTO);
    edit();
    await saveSalePayment();
    expect(payments).toHaveLength(0);
    expect(toast()).toBe(message);
  });
});

describe("saving", () => {
  it("is refused while selling offline, keeping the form as typed", async () => {
    useOfflineStore.setState({ modeOn: true });
    useChromeStore.setState({ status: "offline" });
    try {
      setAmountText("90000");
      await saveSalePayment();
      expect(payments).toHaveLength(0);
      expect(toast()).toBe("Tidak tersedia saat offline.");
      expect(state()).toMatchObject({ open: true, amountText: "90000" });
    } finally {
      useOfflineStore.setState({ modeOn: false });
      useChromeStore.setState({ status: "online" });
    }
  });

  it("keeps the key for a retry of the same payment and makes a new one when it changes", async () => {
    paymentAnswer = () => Promise.reject(new Error("Koneksi API gagal: timeout"));
    await saveSalePayment();
    await saveSalePayment();
    expect(state().open).toBe(true);
    expect(toast()).toBe("Koneksi API gagal: timeout");
    setAmountText("90000");
    paymentAnswer = () => Promise.resolve({ success: true });
    await saveSalePayment();
    const keys = payments.map((payment) => payment.idempotencyKey);
    expect(keys[0]).toMatch(/^desktop-sale-payment-/);
    expect(keys[1]).toBe(keys[0]);
    expect(keys[2]).not.toBe(keys[0]);
    expect(paymentKey.pending).toBe("");
  });

  it("cannot be closed while a save runs", async () => {
    let answer!: (value: Record<string, unknown>) => void;
    paymentAnswer = () => new Promise((resolve) => (answer = resolve));
    await verifiedTransfer();
    const saving = saveSalePayment();
    closeSalePayment();
    expect(state().open).toBe(true);
    expect(releases).toEqual([]);
    answer({ success: false, message: "Saldo berubah." });
    await saving;
    expect(state().open).toBe(true);
    expect(toast()).toBe("Saldo berubah.");
  });

  it("asks for a proof for a method other than cash", async () => {
    setMethod("QRIS");
    await saveSalePayment();
    expect(payments).toHaveLength(0);
    expect(toast()).toBe("Bukti pembayaran wajib dilampirkan.");
  });
});
