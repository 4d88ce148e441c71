// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useChromeStore } from "../../core/state/chrome";
import { useSessionStore } from "../../core/state/session";
import { installFakeDesktop } from "../../core/testing/fakeDesktop";
import { loadPrinters, openCashDrawer } from "./devices";
import { usePrinterState } from "./printerState";
import { printSale, printSaleDeps } from "./printSale";

const original = { ...printSaleDeps };
let toasts: string[];
let stopWatching: () => void;
let printed: Array<{ printer: string; paper: string; reference: string; idDuring: unknown }>;

beforeEach(() => {
  toasts = [];
  printed = [];
  stopWatching = useChromeStore.subscribe((state, previous) => {
    if (state.toast.id !== previous.toast.id && state.toast.message !== "") {
      toasts.push(state.toast.message);
    }
  });
  useSessionStore.setState({
    session: { host: "https://toko.test", token: "t", accessToken: "a" },
  } as never);
  usePrinterState.setState({ printer: "Kasir", paper: "76", printingSaleId: null });
  printSaleDeps.getSalePrintData = async () => ({
    inv: { reference_no: "SALE/0007", grand_total: 1000 },
    rows: [{ quantity: 1, subtotal: 1000 }],
  });
  printSaleDeps.printSaleReceipt = async (printer, _lines, _total, paper, options) => {
    printed.push({
      printer,
      paper,
      reference: options.reference,
      idDuring: usePrinterState.getState().printingSaleId,
    });
  };
});

afterEach(() => {
  stopWatching();
  Object.assign(printSaleDeps, original);
});

describe("printSale", () => {
  it("tells the data is ready, prints with the current paper and reports success", async () => {
    await printSale(7, "ESC/POS Emulator (127.0.0.1:9100)");
    expect(printed).toEqual([
      {
        printer: "ESC/POS Emulator (127.0.0.1:9100)",
        paper: "76",
        reference: "SALE/0007",
        idDuring: 7,
      },
    ]);
    expect(toasts).toEqual([
      "Data struk SALE/0007 siap · merender gambar…",
      "Struk SALE/0007 berhasil dikirim ke printer.",
    ]);
    expect(usePrinterState.getState().printingSaleId).toBeNull();
  });

  it("uses the chosen printer when none is given, and asks for one when none is chosen", async () => {
    await printSale(7);
    expect(printed.map((job) => job.printer)).toEqual(["Kasir"]);
    usePrinterState.setState({ printer: "" });
    let fetched = false;
    printSaleDeps.getSalePrintData = async () => {
      fetched = true;
      return {};
    };
    await printSale(8);
    expect(fetched).toBe(false);
    expect(toasts.at(-1)).toBe("Pilih printer pada Pengaturan POS terlebih dahulu.");
  });

  it.each([
    [
      "print data refused",
      "data",
      new Error("Data cetak penjualan tidak tersedia."),
      "Cetak gagal: Data cetak penjualan tidak tersedia.",
    ],
    [
      "host text",
      "print",
      new Error("Printer offline: connection refused"),
      "Cetak gagal: Printer offline: connection refused",
    ],
    ["plain text", "print", "lp: no such printer", "Cetak gagal: lp: no such printer"],
    ["no text at all", "print", { code: 1 }, "Cetak gagal: Gagal mencetak transaksi."],
    ["empty message", "data", new Error(""), "Cetak gagal: Gagal mencetak transaksi."],
  ])("never throws: %s", async (_name, step, failure, notice) => {
    if (step === "data") {
      printSaleDeps.getSalePrintData = () => Promise.reject(failure);
    } else {
      printSaleDeps.printSaleReceipt = () => Promise.reject(failure);
    }
    await expect(printSale(9, "Kasir")).resolves.toBeUndefined();
    expect(toasts.at(-1)).toBe(notice);
    expect(usePrinterState.getState().printingSaleId).toBeNull();
  });
});

describe("printers and the drawer", () => {
  it("outside the desktop host: one preview entry and a drawer that refuses", async () => {
    expect(await loadPrinters()).toEqual(["Preview browser (mode pengembangan)"]);
    await expect(openCashDrawer("Kasir")).rejects.toThrow(
      "Cash drawer hanya tersedia di aplikasi desktop.",
    );
  });

  it("in the host: the host's list in its order, and the drawer pulse to the given printer", async () => {
    const host = installFakeDesktop();
    try {
      host.handle("list_printers", () => ["b-kasir", "a-dapur", 3]);
      host.handle("open_cash_drawer", () => null);
      expect(await loadPrinters()).toEqual(["b-kasir", "a-dapur"]);
      await openCashDrawer("b-kasir");
      expect(host.commands("open_cash_drawer")).toEqual([{ printer: "b-kasir" }]);
    } finally {
      host.remove();
    }
  });
});
