import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SaleSubmission } from "../../core/api";
import { runSessionResets } from "../../core/frame/sessionReset";
import { useChromeStore } from "../../core/state/chrome";
import { useConfigStore } from "../../core/state/config";
import { useSessionStore } from "../../core/state/session";
import { useWorkStore } from "../../core/state/work";
import { testLine } from "../cart/model/testLines";
import { setLoadedOpenOrder, loadedOpenOrderId } from "../cart/model/openOrderLink";
import { checkPaymentMutation, checkoutDeps, saleKey, submitCheckout } from "./checkoutActions";
import {
  checkoutReady,
  closePayment,
  resetForm,
  setPhone,
  setRowAmount,
  setRowFields,
  useCheckout,
} from "./checkoutState";
import { followPhoneCheck } from "./phoneCheck";

const original = { ...checkoutDeps };
const sent: SaleSubmission[] = [];
let answer: () => Promise<Record<string, unknown>>;

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (failure: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

beforeEach(() => {
  sent.length = 0;
  saleKey.drop();
  useSessionStore.setState({ session: { host: "https://toko.id", token: "t" } });
  useConfigStore.setState({
    config: {
      default_customer: { id: 1, name: "Umum" },
      bank_mutation: { enabled: true, banks: ["BCA"] },
    },
    warehouseId: "1",
    billerId: "2",
    paymentMethods: [
      { value: "cash", label: "Tunai" },
      { value: "BCA", label: "BCA" },
    ],
  });
  useWorkStore.setState({
    customer: { id: 7, name: "Warung Bu Sri", phone: "081234567890", payment_term: "" },
    note: "",
    staffNote: "",
  });
  useWorkStore.getState().setCart([testLine({ salePrice: 87000 })]);
  answer = () => Promise.resolve({ success: true, sale_id: 5, reference_no: "SL-5" });
  checkoutDeps.submitSale = (_session, sale) => {
    sent.push(sale);
    return answer();
  };
  resetForm();
});

afterEach(() => {
  Object.assign(checkoutDeps, original);
  closePayment();
});

describe("submitCheckout", () => {
  it("a double submit sends one request", async () => {
    const pending = deferred<Record<string, unknown>>();
    answer = () => pending.promise;
    const first = submitCheckout();
    const second = submitCheckout();
    pending.resolve({ success: true, sale_id: 5, reference_no: "SL-5" });
    await Promise.all([first, second]);
    expect(sent).toHaveLength(1);
  });

  it("a failed sale keeps its key for the unchanged retry; a changed amount gets a new key", async () => {
    answer = () => Promise.reject(new Error("Network down"));
    await submitCheckout();
    await submitCheckout();
    expect(sent[1].idempotencyKey).toBe(sent[0].idempotencyKey);
    expect(useCheckout.getState().open).toBe(true);
    expect(useWorkStore.getState().cart).toHaveLength(1);
    setRowAmount(0, 90000);
    await submitCheckout();
    expect(sent[2].idempotencyKey).not.toBe(sent[0].idempotencyKey);
  });

  it("re-authentication between the lost answer and the retry keeps the key; a shop change drops it", async () => {
    const stop = saleKey.followSession();
    answer = () => Promise.reject(new Error("Sesi telah berakhir."));
    await submitCheckout();
    runSessionResets({ kind: "reauth", previousShop: "toko.id", shop: "toko.id" });
    await submitCheckout();
    expect(sent[1].idempotencyKey).toBe(sent[0].idempotencyKey);
    runSessionResets({ kind: "shopChange", previousShop: "toko.id", shop: "lain.id" });
    await submitCheckout();
    expect(sent[2].idempotencyKey).not.toBe(sent[0].idempotencyKey);
    stop();
  });

  it("a stored sale drops the key, prints once, forgets the open order and resets the screen", async () => {
    const printed: unknown[] = [];
    const written: Array<{ lines: number; key: string }> = [];
    checkoutDeps.saveCartSnapshotNow = () => {
      written.push({ lines: useWorkStore.getState().cart.length, key: saleKey.pending });
      return Promise.resolve();
    };
    checkoutDeps.salePrinter = () => "EPSON";
    checkoutDeps.printSale = (id) => {
      // The form is still up while the receipt prints: the cart takes no input.
      expect(useCheckout.getState().open).toBe(true);
      // A cart saved meanwhile still carries its key, so a cut now cannot sell it twice.
      expect(saleKey.pending).not.toBe("");
      printed.push(id);
      return Promise.resolve();
    };
    setLoadedOpenOrder("12");
    await submitCheckout();
    expect(sent[0].deleteId).toBe("12");
    expect(printed).toEqual([5]);
    expect(saleKey.pending).toBe("");
    expect(loadedOpenOrderId()).toBe("");
    expect(useWorkStore.getState().cart).toEqual([]);
    expect(useWorkStore.getState().customer).toMatchObject({ id: 1 });
    expect(useCheckout.getState()).toMatchObject({ open: false, saving: false, submitting: false });
    // Written before the request and again, emptied and without the key, at once after it.
    expect(written).toEqual([
      { lines: 1, key: sent[0].idempotencyKey },
      { lines: 0, key: "" },
    ]);
  });

  it.each([
    [
      "the configuration's record, without its phone or term",
      { default_customer: { id: 1, name: "Umum", company: "-", phone: "0811", payment_term: 30 } },
      { id: 1, name: "Umum", company: "-" },
    ],
    [
      "the settings' walk-in customer",
      { settings: { default_customer: "9", default_customer_name: "Walk-in" } },
      { id: "9", name: "Walk-in" },
    ],
    ["none when neither names one", { settings: {} }, null],
  ])("the next customer after a sale is %s", async (_name, config, expected) => {
    useConfigStore.setState({ config });
    await submitCheckout();
    expect(sent).toHaveLength(1);
    expect(useWorkStore.getState().customer).toEqual(expected);
  });

  it("a refusal shows its error and keeps everything", async () => {
    answer = () => Promise.resolve({ success: false, error: "Stok kurang", message: "x" });
    await submitCheckout();
    expect(useCheckout.getState().open).toBe(true);
    expect(saleKey.pending).not.toBe("");
  });

  it("a partial payment with a changed phone updates the customer first; a failed update sends nothing", async () => {
    setRowAmount(0, 40000);
    setPhone("+62 812-9999-0000");
    const updates: string[] = [];
    checkoutDeps.updateCustomerPhone = (_s, _id, phone) => {
      updates.push(phone);
      return Promise.reject(new Error("Nomor sudah dipakai."));
    };
    await submitCheckout();
    expect(updates).toEqual(["081299990000"]);
    expect(sent).toHaveLength(0);
    expect(useCheckout.getState().phoneError).toBe("Nomor sudah dipakai.");

    checkoutDeps.updateCustomerPhone = () => Promise.resolve({ success: true });
    useCheckout.setState({ phoneError: "" });
    await submitCheckout();
    expect(sent[0].dueDate).toMatch(/^\d{4}-\d{2}-\d{2}$/);
    expect(sent[0].payments[0]).toMatchObject({ amount: 40000, balance_amount: 0 });
  });
});

describe("bank mutation check", () => {
  it("an answer arriving after the row was edited is ignored", async () => {
    useCheckout.setState({ rows: [{ ...useCheckout.getState().rows[0], method: "BCA" }] });
    setRowFields(0, { mutationSender: "budi" });
    const pending = deferred<Record<string, unknown>>();
    checkoutDeps.verifyPosBankMutation = () => pending.promise;
    const check = checkPaymentMutation(0);
    expect(useCheckout.getState().rows[0].mutationChecking).toBe(true);
    setRowAmount(0, 50000);
    pending.resolve({ verification_token: "tok" });
    await check;
    expect(useCheckout.getState().rows[0]).toMatchObject({ mutationToken: "", amount: 50000 });
  });

  it.each([
    [
      "a refusal with a message",
      { success: false, message: "Mutasi sudah dipakai.", verification_token: "tok" },
      "",
      "Mutasi sudah dipakai.",
    ],
    ["a refusal with only an error", { success: false, error: "Bank offline" }, "", "Bank offline"],
    ["a bare refusal", { success: false }, "", "Mutasi belum ditemukan."],
    [
      "an answer with a token",
      { verification_token: "tok" },
      "tok",
      "Mutasi ditemukan dan direservasi.",
    ],
  ])("%s", async (_name, reply, token, shown) => {
    useCheckout.setState({ rows: [{ ...useCheckout.getState().rows[0], method: "BCA" }] });
    setRowFields(0, { mutationSender: "budi" });
    checkoutDeps.verifyPosBankMutation = () => Promise.resolve(reply);
    await checkPaymentMutation(0);
    expect(useCheckout.getState().rows[0]).toMatchObject({
      mutationToken: token,
      mutationChecking: false,
    });
    expect(useChromeStore.getState().toast.message).toBe(shown);
  });

  it("a verified row whose amount is edited needs a new check", async () => {
    useCheckout.setState({ rows: [{ ...useCheckout.getState().rows[0], method: "BCA" }] });
    setRowFields(0, { mutationSender: "budi" });
    checkoutDeps.verifyPosBankMutation = () => Promise.resolve({ verification_token: "tok" });
    await checkPaymentMutation(0);
    expect(useCheckout.getState().rows[0].mutationToken).toBe("tok");
    setRowAmount(0, 87001);
    expect(useCheckout.getState().rows[0].mutationToken).toBe("");
  });
});

describe("phone check", () => {
  it("a phone error stops counting once the sale is paid in full, and returns when it is not", async () => {
    vi.useFakeTimers();
    checkoutDeps.checkCustomerPhone = () =>
      Promise.reject(new Error("Nomor sudah dipakai pelanggan lain."));
    const stop = followPhoneCheck();
    try {
      setRowAmount(0, 40000);
      setPhone("081299990000");
      await vi.advanceTimersByTimeAsync(400);
      expect(useCheckout.getState().phoneError).toBe("Nomor sudah dipakai pelanggan lain.");
      expect(checkoutReady()).toBe(false);
      setRowAmount(0, 87000);
      expect(useCheckout.getState().phoneError).toBe("");
      expect(checkoutReady()).toBe(true);
      setRowAmount(0, 40000);
      await vi.advanceTimersByTimeAsync(400);
      expect(useCheckout.getState().phoneError).toBe("Nomor sudah dipakai pelanggan lain.");
    } finally {
      stop();
      vi.useRealTimers();
    }
  });

  it("checks 400 ms after the last change and ignores a superseded answer", async () => {
    vi.useFakeTimers();
    const calls: string[] = [];
    const answers: Array<ReturnType<typeof deferred<void>>> = [];
    checkoutDeps.checkCustomerPhone = (_s, _id, phone) => {
      calls.push(phone);
      const next = deferred<void>();
      answers.push(next);
      return next.promise;
    };
    const stop = followPhoneCheck();
    try {
      setRowAmount(0, 10000);
      setPhone("0812000011");
      vi.advanceTimersByTime(200);
      setPhone("08120000112");
      vi.advanceTimersByTime(399);
      expect(calls).toEqual([]);
      vi.advanceTimersByTime(1);
      expect(calls).toEqual(["08120000112"]);
      expect(useCheckout.getState().phoneChecking).toBe(true);
      setPhone("081200001123");
      answers[0].reject(new Error("Nomor dipakai"));
      await vi.advanceTimersByTimeAsync(0);
      expect(useCheckout.getState().phoneError).toBe("");
      await vi.advanceTimersByTimeAsync(400);
      answers[1].resolve();
      await vi.advanceTimersByTimeAsync(0);
      expect(useCheckout.getState()).toMatchObject({ phoneError: "", phoneChecking: false });
    } finally {
      stop();
      vi.useRealTimers();
    }
  });
});
