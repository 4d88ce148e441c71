import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { PosConfig } from "../../core/api";
import type { Answer } from "../../core/api/envelope";
import { decodeCustomerFormConfig } from "../../core/records/customer";
import { useChromeStore } from "../../core/state/chrome";
import { useSessionStore } from "../../core/state/session";
import { useOfflineStore } from "../../core/status/offline";
import { useWorkStore } from "../../core/state/work";
import {
  createdCustomer,
  emptyFields,
  fieldValue,
  groupDefaults,
  saveCustomerForm,
  useCustomerForm,
  validateFields,
  type CustomerFields,
} from "./customerForm";
import {
  createCustomerSearch,
  leaveCustomerSearch,
  returnToCustomerSearch,
  startCustomerSearch,
  typeCustomerText,
  useCustomerSearch,
} from "./customerSearch";
import { updateCustomerNumber } from "./customerPhone";
import { resetToDefaultCustomer } from "./defaultCustomer";
import { isValidPhone, normalizePhone } from "./phone";
import { CUSTOMER_PHONE_RULE, CUSTOMER_REQUIRED } from "./texts";

const session = { host: "https://toko.id", token: "t" };

beforeEach(() => {
  useSessionStore.setState({ session });
  useWorkStore.setState({ customer: null });
  useCustomerSearch.setState({ text: "", results: [], highlight: 0 });
  useCustomerForm.setState({
    open: true,
    fields: emptyFields(),
    config: decodeCustomerFormConfig({}),
    saving: false,
    error: "",
  });
});

afterEach(() => {
  vi.useRealTimers();
});

describe("phone numbers", () => {
  it.each([
    ["+62 812-3456-789", "08123456789", true],
    ["62 812 3456 7890", "081234567890", true],
    ["0812345", "0812345", false],
    ["08" + "12345", "0812345", false],
    ["08" + "1234567", "081234567", false],
    ["08" + "12345678", "0812345678", true],
    ["0712345678", "0712345678", false],
    ["", "", false],
  ])("%j normalizes to %j (valid: %s)", (typed, normalized, valid) => {
    expect(normalizePhone(typed)).toBe(normalized);
    expect(isValidPhone(typed)).toBe(valid);
  });

  it("normalizes the phone on every keystroke and keeps only digits in the term", () => {
    expect(fieldValue("phone", "62 812 3")).toBe("08123");
    expect(fieldValue("payment_term", "3a0")).toBe("30");
    expect(fieldValue("name", " Budi ")).toBe(" Budi ");
  });
});

describe("the new-customer form", () => {
  const complete: CustomerFields = {
    ...emptyFields(),
    company: "Toko Maju",
    name: "Budi",
    phone: "081234567890",
    address: "Jl. Mawar 1",
    city: "Bandung",
  };

  it.each([
    [{ city: "  " }, CUSTOMER_REQUIRED],
    [{ company: "" }, CUSTOMER_REQUIRED],
    [{ phone: "08" + "12345" }, CUSTOMER_PHONE_RULE],
    [{ phone: "08" + "12345678" }, null],
    [{ email: "" }, null],
  ])("with %j refuses with %j", (change, refusal) => {
    expect(validateFields({ ...complete, ...change })).toBe(refusal);
  });

  it.each([
    [{}, { customer_group: "1", price_group: "6" }],
    [
      { customer_groups: [{ id: 3 }, { id: 4 }], price_groups: [{ id: 7 }] },
      { customer_group: "3", price_group: "7" },
    ],
    [
      { defaults: { customer_group: 2, price_group: 9 }, customer_groups: [{ id: 3 }] },
      { customer_group: "2", price_group: "9" },
    ],
  ])("group defaults from %j", (config, groups) => {
    expect(groupDefaults(decodeCustomerFormConfig(config))).toEqual(groups);
  });

  it("chooses a created customer from data, else the form and the top-level id", () => {
    expect(createdCustomer({ success: true, id: 41 }, complete)).toMatchObject({
      id: 41,
      name: "Budi",
      company: "Toko Maju",
      phone: "081234567890",
      payment_term: "0",
    });
    expect(
      createdCustomer({ success: true, data: { id: 5, name: "Budi S." } }, complete),
    ).toMatchObject({ id: 5, name: "Budi S.", company: "Toko Maju" });
  });

  it("reuses the idempotency key for an unchanged form until it succeeds", async () => {
    useCustomerForm.setState({ fields: complete });
    const keys: string[] = [];
    const sent: Array<Record<string, string>> = [];
    let answer: () => Promise<Answer> = () => Promise.reject(new Error("Koneksi API gagal: x"));
    const deps = {
      getCustomerFormConfig: () => Promise.resolve({}),
      createCustomer: (_s: unknown, record: Record<string, string>, key: string) => {
        keys.push(key);
        sent.push(record);
        return answer();
      },
    };
    await saveCustomerForm(deps); // the answer is lost
    await saveCustomerForm(deps); // retry of the same form
    expect(useCustomerForm.getState()).toMatchObject({ open: true, error: "Koneksi API gagal: x" });
    useCustomerForm.setState({ fields: { ...complete, city: "Bogor" } });
    await saveCustomerForm(deps); // a changed form is another request
    answer = () => Promise.resolve({ success: true, data: { id: 9 } });
    await saveCustomerForm(deps);
    useCustomerForm.setState({ open: true, fields: complete });
    await saveCustomerForm(deps); // after a success: a new customer
    expect(keys[0]).toMatch(/^desktop-customer-[0-9a-f-]{36}$/);
    expect(keys[1]).toBe(keys[0]);
    expect(keys[2]).not.toBe(keys[0]);
    expect(keys[3]).toBe(keys[2]);
    expect(keys[4]).not.toBe(keys[3]);
    expect(Object.keys(sent[0])).toEqual([
      "company",
      "name",
      "phone",
      "email",
      "address",
      "city",
      "payment_term",
      "customer_group",
      "price_group",
      "validate_phone_unique",
      "limit_hutang",
    ]);
    expect(sent[0]).toMatchObject({ validate_phone_unique: "1", limit_hutang: "50000" });
  });

  it("closes, empties and chooses the customer on success; a refusal keeps the dialog", async () => {
    useCustomerForm.setState({
      fields: complete,
      config: decodeCustomerFormConfig({ defaults: { limit_hutang: 0 } }),
    });
    const refuse = {
      getCustomerFormConfig: () => Promise.resolve({}),
      createCustomer: () => Promise.resolve({ message: "Nomor sudah dipakai" }),
    };
    await saveCustomerForm(refuse);
    expect(useCustomerForm.getState()).toMatchObject({ open: true, error: "Nomor sudah dipakai" });
    expect(useCustomerForm.getState().fields).toEqual(complete);
    const accept = {
      getCustomerFormConfig: () => Promise.resolve({}),
      createCustomer: (_s: unknown, record: Record<string, string>) => {
        expect(record.limit_hutang).toBe("0");
        return Promise.resolve({ success: true, id: 12 });
      },
    };
    await saveCustomerForm(accept);
    expect(useCustomerForm.getState()).toMatchObject({ open: false, fields: emptyFields() });
    expect(useWorkStore.getState().customer).toMatchObject({ id: 12, company: "Toko Maju" });
  });

  it("is refused while selling offline, the form kept as typed", async () => {
    useOfflineStore.setState({ modeOn: true });
    useChromeStore.setState({ status: "offline" });
    useCustomerForm.setState({ open: true, fields: complete, error: "" });
    const created: unknown[] = [];
    try {
      await saveCustomerForm({
        getCustomerFormConfig: () => Promise.resolve({}),
        createCustomer: (...args: unknown[]) => {
          created.push(args);
          return Promise.resolve({ success: true, id: 1 });
        },
      });
      expect(created).toHaveLength(0);
      expect(useCustomerForm.getState()).toMatchObject({
        open: true,
        fields: complete,
        error: "Tidak tersedia saat offline.",
      });
    } finally {
      useOfflineStore.setState({ modeOn: false });
      useChromeStore.setState({ status: "online" });
    }
  });
});

describe("the phone update for the payment form", () => {
  it("retries one number with one key and makes a new key after success", async () => {
    const keys: string[] = [];
    let fail = true;
    const deps = {
      updateCustomerPhone: (_s: unknown, _id: unknown, _phone: string, key: string) => {
        keys.push(key);
        return fail ? Promise.reject(new Error("lost")) : Promise.resolve({ success: true });
      },
    };
    await expect(updateCustomerNumber(session, 7, "081234567890", deps)).rejects.toThrow("lost");
    fail = false;
    await updateCustomerNumber(session, 7, "081234567890", deps);
    await updateCustomerNumber(session, 7, "081234567890", deps);
    expect(keys[0]).toMatch(/^desktop-customer-phone-7-/);
    expect(keys[1]).toBe(keys[0]);
    expect(keys[2]).not.toBe(keys[1]);
  });
});

describe("the customer search", () => {
  function setup() {
    vi.useFakeTimers();
    const calls: string[] = [];
    const answers: Array<(rows: unknown[]) => void> = [];
    const search = createCustomerSearch({
      searchCustomers: (_s, term) => {
        calls.push(term);
        return new Promise((resolve) => answers.push(resolve));
      },
    });
    return { search, calls, answers };
  }

  it("drops the chosen customer as soon as the cashier types", () => {
    useWorkStore.setState({ customer: { id: 3, name: "Umum" } });
    typeCustomerText("U");
    expect(useWorkStore.getState().customer).toBeNull();
    expect(useCustomerSearch.getState().text).toBe("U");
  });

  it("waits 180 ms for two characters and shows at most 7 rows", async () => {
    const { search, calls, answers } = setup();
    search.input("b");
    await vi.advanceTimersByTimeAsync(500);
    expect(calls).toEqual([]);
    search.input("bu");
    await vi.advanceTimersByTimeAsync(179);
    expect(calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toEqual(["bu"]);
    answers[0](Array.from({ length: 9 }, (_, index) => ({ id: index + 1, name: `Budi ${index}` })));
    await vi.advanceTimersByTimeAsync(0);
    expect(useCustomerSearch.getState().results).toHaveLength(7);
  });

  it("drops an older answer that arrives after a newer one, and any after the text shrank", async () => {
    const { search, calls, answers } = setup();
    search.input("bu");
    await vi.advanceTimersByTimeAsync(180);
    search.input("bud");
    await vi.advanceTimersByTimeAsync(180);
    answers[1]([{ id: 2, name: "Budi" }]);
    answers[0]([{ id: 1, name: "Bunga" }]);
    await vi.advanceTimersByTimeAsync(0);
    expect(useCustomerSearch.getState().results.map((row) => row.id)).toEqual([2]);
    search.input("b");
    await vi.advanceTimersByTimeAsync(0);
    expect(useCustomerSearch.getState().results).toEqual([]);
    expect(calls).toEqual(["bu", "bud"]);
  });
});

describe("the customer list when the focus leaves the field", () => {
  it("closes the list, drops an answer still on its way, and searches the kept text on return", async () => {
    vi.useFakeTimers();
    const calls: string[] = [];
    const answers: Array<(rows: unknown[]) => void> = [];
    const stop = startCustomerSearch({
      searchCustomers: (_s, term) => {
        calls.push(term);
        return new Promise((resolve) => answers.push(resolve));
      },
    });
    try {
      typeCustomerText("war");
      await vi.advanceTimersByTimeAsync(180);
      answers[0]([{ id: 1, name: "Warung Bu Sri" }]);
      await vi.advanceTimersByTimeAsync(0);
      expect(useCustomerSearch.getState().results).toHaveLength(1);

      leaveCustomerSearch();
      expect(useCustomerSearch.getState().results).toEqual([]);
      expect(useCustomerSearch.getState().text).toBe("war");

      // Typed, then left before the answer came: it must not open the list.
      typeCustomerText("waru");
      await vi.advanceTimersByTimeAsync(180);
      leaveCustomerSearch();
      answers[1]([{ id: 1, name: "Warung Bu Sri" }]);
      await vi.advanceTimersByTimeAsync(0);
      expect(useCustomerSearch.getState().results).toEqual([]);

      returnToCustomerSearch();
      await vi.advanceTimersByTimeAsync(180);
      expect(calls).toEqual(["war", "waru", "waru"]);
      answers[2]([{ id: 1, name: "Warung Bu Sri" }]);
      await vi.advanceTimersByTimeAsync(0);
      expect(useCustomerSearch.getState().results).toHaveLength(1);

      // With a customer chosen the field shows its name: nothing to search.
      leaveCustomerSearch();
      useWorkStore.setState({ customer: { id: 1, name: "Warung Bu Sri" } });
      returnToCustomerSearch();
      await vi.advanceTimersByTimeAsync(500);
      expect(calls).toHaveLength(3);
    } finally {
      stop();
    }
  });
});

describe("the default customer after a sale", () => {
  it.each([
    [{ default_customer: { id: 3, name: "Umum", company: "" } }, { id: 3, name: "Umum" }],
    [{ settings: { default_customer: 4, default_customer_name: "" } }, { id: 4, name: "Customer" }],
    [{ settings: {} }, null],
  ])("%j gives %j", (config, expected) => {
    useWorkStore.setState({ customer: { id: 99, name: "Chosen" } });
    resetToDefaultCustomer(config as PosConfig);
    const customer = useWorkStore.getState().customer;
    if (expected === null) expect(customer).toBeNull();
    else expect(customer).toMatchObject(expected);
  });
});
