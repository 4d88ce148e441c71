import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { closeRegister } from "../core/api";
import { freshToken, installFakeHost, removeFakeHost } from "../core/testing/fakeHost";
import { decodeRegisterSummary } from "../core/records/register";
import { useChromeStore } from "../core/state/chrome";
import { useOfflineStore } from "../core/status/offline";
import { useSessionStore } from "../core/state/session";
import { printRegisterSummary } from "../receipts/summary/printRegisterSummary";
import {
  addCashKey,
  checkOpenRegister,
  confirmAddCash,
  confirmCloseRegister,
  confirmOpenRegister,
  forgetRegister,
  loadRegisterPanel,
  registerDeps,
  setAddCashField,
  setCloseField,
  setOpenField,
  startCloseRegister,
  useRegister,
} from "./registerState";

const original = { ...registerDeps };
const toast = () => useChromeStore.getState().toast.message;
const lost = () => Promise.reject("Koneksi API gagal: connection closed");

const openSummary = (expected = 150000) => ({
  has_open_register: true,
  user_id: 4,
  register_open_time: "2026-12-14 08:00:00",
  opening_cash: 100000,
  cash_calc: { expected_total_cash: expected },
  sales: {
    cash: { paid: 50000 },
    cheque: { paid: 20000 },
    cc: { paid: 0 },
    total: { paid: 70000 },
  },
});
const closedSummary = { has_open_register: false, user_id: 4 };

let summaries: unknown[];
const calls: Record<string, unknown[][]> = {};
function record(name: string, answer: () => Promise<unknown>) {
  calls[name] = [];
  return (...args: unknown[]): Promise<never> => {
    calls[name].push(args);
    return answer() as Promise<never>;
  };
}

beforeEach(() => {
  forgetRegister();
  useSessionStore.setState({ session: { host: "https://toko.id", token: "t" } });
  useChromeStore.getState().clearToast();
  useChromeStore.setState({ panel: null });
  summaries = [];
  const nextSummary = () => {
    const next = summaries.length > 1 ? summaries.shift() : summaries[0];
    return next instanceof Error ? Promise.reject(next) : Promise.resolve(next);
  };
  Object.assign(registerDeps, {
    getRegisterSummary: record("summary", nextSummary),
    getRegisterPaymentMethods: record("methods", () => Promise.resolve([])),
    getRegisterCashHistory: record("cashHistory", () => Promise.resolve([])),
    getRegisterTransactions: record("transactions", () => Promise.resolve([])),
    getRegisterPaymentHistory: record("history", () => Promise.resolve([])),
    openRegister: record("open", () => Promise.resolve({ success: true })),
    addRegisterCash: record("addCash", () => Promise.resolve({ success: true })),
    closeRegister: record("close", () => Promise.resolve({ success: true })),
    printRegisterSummary: record("print", () => Promise.resolve()),
    printer: () => "ESC/POS Emulator (127.0.0.1:9100)",
    paper: () => "58",
  });
});

afterEach(() => {
  Object.assign(registerDeps, original);
});

describe("the register check of a new session", () => {
  it.each([
    [closedSummary, true],
    [openSummary(), false],
  ])("requires a register unless one is open", async (summary, required) => {
    summaries = [summary];
    await checkOpenRegister();
    expect(useRegister.getState().required).toBe(required);
  });

  it("leaves the screen usable when the check fails", async () => {
    summaries = [new Error("Server sibuk")];
    await checkOpenRegister();
    expect(useRegister.getState().required).toBe(false);
    expect(toast()).toBe("Server sibuk");
  });
});

describe("opening", () => {
  beforeEach(() => useRegister.setState({ required: true }));

  it("opens with 0 when the amount is empty and sends the note as typed", async () => {
    setOpenField("note", " Shift pagi ");
    summaries = [openSummary()];
    await confirmOpenRegister();
    expect(calls.open[0].slice(1, 3)).toEqual([0, " Shift pagi "]);
    expect(useRegister.getState()).toMatchObject({
      required: false,
      busy: false,
      openForm: { cash: "", note: "" },
    });
    expect(toast()).toBe("Register kasir berhasil dibuka.");
  });

  it("takes a lost answer as opened when the backend now reports an open register", async () => {
    registerDeps.openRegister = record("open", lost);
    summaries = [openSummary()];
    await confirmOpenRegister();
    expect(useRegister.getState().required).toBe(false);
  });

  it("takes 'already open' after a lost answer as opened", async () => {
    registerDeps.openRegister = record("open", () =>
      Promise.resolve({ success: false, message: "Register kasir sudah dibuka." }),
    );
    summaries = [openSummary()];
    await confirmOpenRegister();
    expect(useRegister.getState().required).toBe(false);
    expect(toast()).toBe("Register kasir berhasil dibuka.");
  });

  it("keeps the dialog and the key after a failure while no register is open", async () => {
    setOpenField("cash", "500000");
    registerDeps.openRegister = record("open", lost);
    summaries = [closedSummary];
    await confirmOpenRegister();
    await confirmOpenRegister();
    expect(useRegister.getState().required).toBe(true);
    expect(useRegister.getState().openForm.cash).toBe("500000");
    expect(toast()).toBe("Gagal membuka kasir.");
    expect(calls.open[1][3]).toBe(calls.open[0][3]);
    setOpenField("cash", "400000");
    await confirmOpenRegister();
    expect(calls.open[2][3]).not.toBe(calls.open[0][3]);
  });
});

describe("adding cash", () => {
  beforeEach(() =>
    useRegister.setState({ summary: decodeRegisterSummary(openSummary()), addCashOpen: true }),
  );

  it("refuses 0 without a request", async () => {
    setAddCashField("amount", "0");
    await confirmAddCash();
    expect(calls.addCash).toHaveLength(0);
    expect(toast()).toBe("Jumlah tambah uang kasir harus lebih dari 0.");
  });

  it("retries a lost answer with the same key, then refreshes only the summary", async () => {
    setAddCashField("amount", "100000");
    setAddCashField("note", "  modal siang ");
    registerDeps.addRegisterCash = record("addCash", lost);
    await confirmAddCash();
    expect(useRegister.getState().addCashOpen).toBe(true);
    expect(toast()).toBe("Gagal menambah uang kasir.");

    const replies = [lost, () => Promise.resolve({ message: "ok" })];
    const keys: unknown[] = [];
    registerDeps.addRegisterCash = (...args) => {
      keys.push(args[3]);
      return (replies.shift() ?? lost)() as Promise<never>;
    };
    summaries = [openSummary(250000)];
    await confirmAddCash();
    await confirmAddCash();
    expect(calls.addCash[0].slice(1, 3)).toEqual([100000, "modal siang"]);
    expect(keys).toEqual([calls.addCash[0][3], calls.addCash[0][3]]);
    expect(useRegister.getState()).toMatchObject({
      addCashOpen: false,
      addCashForm: { amount: "", note: "" },
    });
    expect(useRegister.getState().summary).toEqual(decodeRegisterSummary(openSummary(250000)));
    expect(calls.cashHistory).toHaveLength(0);
    expect(toast()).toBe("Uang kasir Rp100.000 berhasil ditambahkan.");
    // The next addition is a new booking.
    expect(addCashKey.keyFor({ amount: 100000, note: "modal siang" })).not.toBe(keys[0]);
  });
});

describe("closing", () => {
  beforeEach(async () => {
    useRegister.setState({ summary: decodeRegisterSummary(openSummary(100000)) });
    summaries = [openSummary(150000), closedSummary];
    await startCloseRegister();
  });

  it("fills the form from a summary read when closing starts", () => {
    expect(useRegister.getState().closeOpen).toBe(true);
    expect(useRegister.getState().closeForm).toEqual({
      cash: "150000",
      transfer: "20000",
      card: "0",
      note: "",
    });
  });

  it("closes, prints the summary of before the close and requires a register again", async () => {
    setCloseField("cash", "100000");
    setCloseField("note", "kurang");
    await confirmCloseRegister();
    expect(calls.close[0][1]).toMatchObject({
      cash: 100000,
      transfer: 20000,
      card: 0,
      userId: "4",
    });
    expect(calls.print[0].slice(1)).toEqual([
      decodeRegisterSummary(openSummary(150000)),
      { cash: 100000, transfer: 20000, cc: 0, note: "kurang" },
      "58",
    ]);
    expect(useRegister.getState()).toMatchObject({
      closeOpen: false,
      summary: null,
      required: true,
    });
    expect(toast()).toBe("Kasir berhasil ditutup dan struk dicetak.");
  });

  it("sends 0 for a counted cash of '-'", async () => {
    setCloseField("cash", "-");
    await confirmCloseRegister();
    expect(calls.close[0][1]).toMatchObject({ cash: 0 });
  });

  it.each([
    [
      "no printer",
      "",
      null,
      "Kasir berhasil ditutup. Printer belum dipilih sehingga struk tidak dicetak.",
    ],
    [
      "a failed print",
      "kasir-1",
      "Koneksi printer gagal: refused",
      "Kasir ditutup, tetapi cetak gagal: Koneksi printer gagal: refused",
    ],
    [
      "a failed print without text",
      "kasir-1",
      "",
      "Kasir ditutup, tetapi cetak gagal: Printer error",
    ],
  ])("closes with %s and says so", async (_name, printer, failure, notice) => {
    registerDeps.printer = () => printer;
    if (failure !== null) registerDeps.printRegisterSummary = () => Promise.reject(failure);
    await confirmCloseRegister();
    expect(useRegister.getState().required).toBe(true);
    expect(toast()).toBe(notice);
    if (printer === "") expect(calls.print).toHaveLength(0);
  });

  it("follows the backend after a lost answer: closed means closed and printed", async () => {
    registerDeps.closeRegister = record("close", lost);
    await confirmCloseRegister();
    expect(calls.print).toHaveLength(1);
    expect(useRegister.getState().required).toBe(true);
  });

  it("keeps the dialog and prints nothing when the close is refused", async () => {
    summaries = [openSummary(150000)];
    registerDeps.closeRegister = record("close", () =>
      Promise.resolve({ success: false, error: "Register kasir lain tidak dapat ditutup." }),
    );
    await confirmCloseRegister();
    expect(calls.print).toHaveLength(0);
    expect(useRegister.getState()).toMatchObject({ closeOpen: true, required: false });
    expect(useRegister.getState().summary).not.toBeNull();
    expect(toast()).toBe("Register kasir lain tidak dapat ditutup.");
  });
});

describe("the register panel", () => {
  it("expands and loads the cash method when it has a code, and keeps lists on failure", async () => {
    summaries = [openSummary()];
    registerDeps.getRegisterPaymentMethods = () =>
      Promise.resolve([
        { code: "BCA", name: "BCA", activity_count: 1, paid: 5 },
        { code: "cash", name: "Tunai", activity_count: 1, paid: 5 },
      ]);
    registerDeps.getRegisterCashHistory = () => Promise.resolve([{ type: "opening", amount: 5 }]);
    await loadRegisterPanel();
    await vi.waitFor(() => expect(useRegister.getState().histories.cash).toEqual([]));
    expect(calls.history.map((args) => args[1])).toEqual(["cash"]);
    expect(useRegister.getState().expanded).toEqual(["cash"]);

    registerDeps.getRegisterTransactions = () => Promise.reject(new Error("Timeout"));
    await loadRegisterPanel();
    expect(toast()).toBe("Timeout");
    expect(useRegister.getState().cashHistory).toHaveLength(1);
    expect(useRegister.getState()).toMatchObject({
      expanded: [],
      histories: {},
      panelLoading: false,
    });
  });
});

describe("closing with transfer and card totals of either sign", () => {
  afterEach(() => removeFakeHost());

  it.each([
    ["a transfer refund above the transfers", -20000, 35000, "Rp -20.000", "Rp 35.000"],
    ["a card refund above the card sales", 45000, -12500, "Rp 45.000", "Rp -12.500"],
  ])("%s: the form, the request and the summary keep the sign", async (...row) => {
    const [, cheque, cc, printedTransfer, printedCard] = row;
    const host = installFakeHost();
    useSessionStore.setState({
      session: { host: "https://toko.id", token: "t", accessToken: freshToken() },
    });
    const figures = { ...openSummary(), sales: { cheque: { paid: cheque }, cc: { paid: cc } } };
    summaries = [figures, closedSummary];
    const printed: string[] = [];
    registerDeps.closeRegister = (session, closing, key) => closeRegister(session, closing, key);
    registerDeps.printRegisterSummary = (printer, summary, counted, paper) =>
      printRegisterSummary(printer, summary, counted, paper, {
        isDesktopHost: () => true,
        browserPrint: () => {},
        renderImage: () => Promise.reject(new Error("no picture here")),
        printImage: () => Promise.resolve(),
        printText: async (_printer, content) => void printed.push(content),
      });

    await startCloseRegister();
    expect(useRegister.getState().closeForm).toMatchObject({
      transfer: String(cheque),
      card: String(cc),
    });
    await confirmCloseRegister();

    const body = new URLSearchParams(String(host.requests()[0].body));
    for (const [field, value] of [
      ["total_cheques", cheque],
      ["total_cheques_submitted", cheque],
      ["total_cc_slips", cc],
      ["total_cc_slips_submitted", cc],
    ] as const) {
      expect(body.get(field), field).toBe(String(value));
    }
    expect(printed[0]).toContain(`Transfer   : ${printedTransfer}\n`);
    expect(printed[0]).toContain(`Kartu/CC   : ${printedCard}\n`);
  });
});

describe("while selling offline or with sales sold offline unsent", () => {
  const OFFLINE = "Tidak tersedia saat offline.";
  const unsent = (n: number) => `Masih ada ${n} penjualan offline yang belum terkirim.`;

  beforeEach(() => {
    useRegister.setState({
      required: true,
      summary: decodeRegisterSummary(openSummary()),
      openForm: { cash: "500000", note: "pagi" },
      addCashForm: { amount: "100000", note: "modal" },
      addCashOpen: true,
    });
  });
  afterEach(() => {
    useOfflineStore.setState({ modeOn: false, waiting: 0, failed: 0 });
    useChromeStore.setState({ status: "online" });
  });

  it.each([
    ["open", confirmOpenRegister],
    ["addCash", confirmAddCash],
  ])("refuses %s offline and keeps what was typed", async (call, act) => {
    useOfflineStore.setState({ modeOn: true });
    useChromeStore.setState({ status: "offline" });
    await act();
    expect(calls[call]).toHaveLength(0);
    expect(toast()).toBe(OFFLINE);
    expect(useRegister.getState()).toMatchObject({
      openForm: { cash: "500000", note: "pagi" },
      addCashForm: { amount: "100000", note: "modal" },
    });
  });

  it.each([
    ["sales waiting, online", 2, 0, "online", unsent(2)],
    ["a refused sale, online", 0, 1, "online", unsent(1)],
    ["nothing unsent, offline", 0, 0, "offline", OFFLINE],
  ])("refuses to close with %s", async (_case, waiting, failed, status, shown) => {
    useOfflineStore.setState({ modeOn: true, waiting, failed });
    useChromeStore.setState({ status: status as "online" | "offline" });
    summaries = [openSummary()];
    await startCloseRegister();
    expect(calls.summary).toHaveLength(0);
    expect(useRegister.getState().closeOpen).toBe(false);
    useRegister.setState({
      closeOpen: true,
      closeForm: { cash: "1", transfer: "0", card: "0", note: "" },
    });
    await confirmCloseRegister();
    expect(calls.close).toHaveLength(0);
    expect(toast()).toBe(shown);
    expect(useRegister.getState().closeForm.cash).toBe("1");
  });

  it("with the mode off and a sale still unsent, closing is refused all the same", async () => {
    useOfflineStore.setState({ modeOn: false, waiting: 1, failed: 0 });
    await startCloseRegister();
    expect(toast()).toBe(unsent(1));
  });
});
