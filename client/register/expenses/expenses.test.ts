import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { ExpenseEntry } from "../../core/api";
import { useChromeStore } from "../../core/state/chrome";
import { useOfflineStore } from "../../core/status/offline";
import { useConfigStore } from "../../core/state/config";
import { decodeRegisterSummary } from "../../core/records/register";
import { useSessionStore } from "../../core/state/session";
import { forgetRegister, useRegister } from "../registerState";
import {
  expenseChoices,
  expenseEntry,
  isWageCategory,
  localMinute,
  startForm,
} from "./expenseModel";
import {
  expenseDeps,
  openExpenseForm,
  resetExpenses,
  saveExpense,
  setExpenseField,
  useExpenses,
} from "./expenseState";

const formData = {
  categories: [
    { id: 1, name: "Gaji" },
    { id: 2, name: "Listrik" },
  ],
  warehouses: [{ id: 1, name: "Gudang Utama" }],
  pegawai: [{ id: 3, nama_pegawai: "Rina" }],
};

describe("the expense form's start values", () => {
  const config = [2, 3, 5, 9].map((id) => ({ id, name: `Gudang ${id}` }));
  it.each([
    [{ warehouseId: 2, warehouse_id: 3 }, "5", "2"],
    [{ warehouse_id: 3 }, "5", "3"],
    [{}, "5", "5"],
    [{ warehouses: [{ id: 7, name: "Toko" }] }, "", "7"],
    [{}, "", "2"],
    [{ warehouses: [] }, "", "2"],
    // A preselection the list does not offer would be sent unseen behind "Pilih gudang".
    [{ warehouseId: 8, warehouse_id: 3 }, "5", "3"],
    [{ warehouseId: 8 }, "6", "2"],
    [{ warehouses: [{ id: 7, name: "Toko" }], warehouseId: 2 }, "5", "7"],
  ])(
    "preselects the warehouse of %j with cashier warehouse %j as %j",
    (data, cashier, expected) => {
      const choices = expenseChoices(data, config);
      expect(startForm(data, choices, cashier, []).warehouseId).toBe(expected);
    },
  );

  it.each([[{}], [{ warehouses: [] }], [{ warehouses: "none" }]])(
    "offers the configuration's warehouses when the form data of %j has none",
    (data) => {
      expect(expenseChoices(data, [{ id: 9, name: "Gudang Config" }]).warehouses).toEqual([
        { value: "9", label: "Gudang Config" },
      ]);
    },
  );

  it("lists the named employees in order; without a list there are none", () => {
    const data = {
      pegawai: [
        { nama_pegawai: "Rina" },
        { nama_pegawai: "" },
        { id: 4 },
        { nama_pegawai: "Budi" },
      ],
    };
    expect(expenseChoices(data, []).employees).toEqual(["Rina", "Budi"]);
    expect(expenseChoices({}, []).employees).toEqual([]);
  });

  it.each([
    ["1", true],
    ["2", false],
    ["10", false],
    ["", false],
  ])("category %j is wages: %s", (categoryId, wage) => {
    expect(isWageCategory(categoryId)).toBe(wage);
  });

  it("preselects nothing when no warehouse is offered at all", () => {
    const data = { warehouses: [], warehouseId: 2 };
    expect(startForm(data, expenseChoices(data, []), "5", []).warehouseId).toBe("");
  });

  it("starts with the first category, the first payment method and the local minute", () => {
    const form = startForm(formData, expenseChoices(formData, []), "1", [{ value: "cash" }]);
    expect(form).toMatchObject({ categoryId: "1", paidBy: "cash", amount: "", note: "" });
    expect(startForm({}, expenseChoices({}, []), "1", []).paidBy).toBe("CASH");
  });

  it.each([
    ["2026-12-13T17:30:00Z", "2026-12-14T00:30"],
    ["2026-12-14T16:59:00Z", "2026-12-14T23:59"],
  ])("dates the form in local time in UTC+7: %s is %s", (instant, expected) => {
    const saved = process.env.TZ;
    process.env.TZ = "Asia/Jakarta";
    try {
      expect(localMinute(new Date(instant))).toBe(expected);
    } finally {
      if (saved === undefined) delete process.env.TZ;
      else process.env.TZ = saved;
    }
  });

  it.each([
    [{ amount: "0" }, null],
    [{ amount: "" }, null],
    [{ categoryId: "" }, null],
    [{ warehouseId: "" }, null],
    [{ amount: "12a.500" }, { amount: 12500, date: "2025-12-01T08:30" }],
    [{ date: "" }, { amount: 5000 }],
  ])("reads %j as %j", (change, expected) => {
    const form = {
      reference: "",
      date: "2025-12-01T08:30",
      categoryId: "2",
      warehouseId: "1",
      amount: "5000",
      paidBy: "cash",
      note: "",
      ...change,
    };
    const entry = expenseEntry(form);
    if (expected === null) expect(entry).toBeNull();
    else expect(entry).toMatchObject(expected);
    // An emptied date field sends no date at all.
    if (entry) expect("date" in entry).toBe(form.date !== "");
  });
});

describe("saving an expense", () => {
  const original = { ...expenseDeps };
  const sent: Array<{ entry: ExpenseEntry; key: string }> = [];
  let lists = 0;
  let answers: Array<() => Promise<unknown>>;
  const toast = () => useChromeStore.getState().toast.message;

  beforeEach(async () => {
    resetExpenses();
    forgetRegister();
    sent.length = 0;
    lists = 0;
    useSessionStore.setState({ session: { host: "https://toko.id", token: "t" } });
    useConfigStore.setState({
      warehouseId: "1",
      paymentMethods: [{ value: "cash", label: "Tunai" }],
    });
    useChromeStore.setState({ panel: null });
    useRegister.setState({ summary: decodeRegisterSummary({ has_open_register: true }) });
    answers = [];
    Object.assign(expenseDeps, {
      getExpenseFormData: () => Promise.resolve(formData),
      createExpense: (_session: unknown, entry: ExpenseEntry, key: string) => {
        sent.push({ entry, key });
        return (answers.shift() ?? (() => Promise.resolve({ success: true })))() as Promise<never>;
      },
      listExpenses: () => {
        lists += 1;
        return Promise.resolve({ items: [], total: 0, totalAmount: 0 });
      },
    });
    await openExpenseForm();
  });

  afterEach(() => Object.assign(expenseDeps, original));

  it("asks for a register first when none is open", async () => {
    resetExpenses();
    useRegister.setState({
      summary: decodeRegisterSummary({ has_open_register: false }),
      required: false,
    });
    await openExpenseForm();
    expect(useExpenses.getState().formOpen).toBe(false);
    expect(useRegister.getState().required).toBe(true);
    expect(toast()).toBe("Buka register kasir sebelum menambah pengeluaran.");
  });

  it("swaps the note for an employee with category 1 and empties it on a change", async () => {
    setExpenseField("note", "Rina");
    setExpenseField("amount", "Rp 150.000");
    setExpenseField("categoryId", "2");
    expect(useExpenses.getState().form.note).toBe("");
    setExpenseField("categoryId", "1");
    setExpenseField("note", "Rina");
    await saveExpense();
    expect(sent[0].entry).toMatchObject({ categoryId: "1", note: "Rina", amount: 150000 });
  });

  it("refuses a zero amount without a request", async () => {
    await saveExpense();
    expect(sent).toHaveLength(0);
    expect(toast()).toBe("Kategori, gudang, dan nominal pengeluaran wajib diisi.");
  });

  it("is refused while selling offline, keeping the form as typed", async () => {
    useOfflineStore.setState({ modeOn: true });
    useChromeStore.setState({ status: "offline" });
    try {
      setExpenseField("amount", "25000");
      await saveExpense();
      expect(sent).toHaveLength(0);
      expect(toast()).toBe("Tidak tersedia saat offline.");
      expect(useExpenses.getState()).toMatchObject({ formOpen: true, form: { amount: "25000" } });
    } finally {
      useOfflineStore.setState({ modeOn: false });
      useChromeStore.setState({ status: "online" });
    }
  });

  it("sends a retry after a lost answer with the same key, a changed form with a new one", async () => {
    setExpenseField("amount", "25000");
    answers = [
      () => Promise.reject("Koneksi API gagal"),
      () => Promise.reject("Koneksi API gagal"),
    ];
    await saveExpense();
    await saveExpense();
    setExpenseField("amount", "26000");
    await saveExpense();
    expect(sent.map((each) => each.key)).toEqual([sent[0].key, sent[0].key, sent[2].key]);
    expect(sent[2].key).not.toBe(sent[0].key);
    expect(sent[0].key.startsWith("desktop-expense-")).toBe(true);
    expect(useExpenses.getState().formOpen).toBe(false);
  });

  it.each([
    [{ status: "error", error: "Kategori tidak dikenal." }, "Kategori tidak dikenal."],
    [{ success: false }, "Gagal menyimpan pengeluaran."],
  ])("treats %j as a refusal and keeps the form", async (answer, notice) => {
    setExpenseField("amount", "25000");
    answers = [() => Promise.resolve(answer)];
    await saveExpense();
    expect(useExpenses.getState().formOpen).toBe(true);
    expect(toast()).toBe(notice);
  });

  it.each([
    [null, 0],
    ["expenses", 1],
  ] as const)(
    "with the side panel %j reloads the list %d times after saving",
    async (panel, count) => {
      useChromeStore.setState({ panel });
      setExpenseField("amount", "25000");
      await saveExpense();
      expect(lists).toBe(count);
      expect(toast()).toBe("Pengeluaran berhasil disimpan.");
    },
  );
});
