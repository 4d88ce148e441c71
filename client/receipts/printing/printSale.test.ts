// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useChromeStore } from "../../core/state/chrome";
import { useSessionStore } from "../../core/state/session";
import { installFakeDesktop, type FakeDesktop } from "../../core/testing/fakeDesktop";
import { frameDeps } from "../image/renderInFrame";
import { loadPrinters, openCashDrawer } from "./devices";
import { usePrinterState } from "./printerState";
import { printSale, printSaleDeps } from "./printSale";
import { useReceiptKind } from "./receiptKindState";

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
    return { form: "image" };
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

describe("printSale with the text form", () => {
  const rasterize = frameDeps.rasterize;
  let host: FakeDesktop;
  beforeEach(() => {
    printSaleDeps.printSaleReceipt = original.printSaleReceipt;
    printSaleDeps.getSalePrintData = async () => ({
      inv: { reference_no: "SALE/0007", grand_total: 25000, total: 25000 },
      rows: [
        { product_name: "Kopi Susu Aren", quantity: 2, net_unit_price: 12500, subtotal: 25000 },
      ],
    });
    host = installFakeDesktop();
    host.handle("print_receipt_image", () => null);
    host.handle("print_receipt", () => null);
    frameDeps.rasterize = async () => "iVBORw0KGgo";
  });
  afterEach(() => {
    host.remove();
    frameDeps.rasterize = rasterize;
    useReceiptKind.setState({ kind: "image" });
  });

  const refuse = (text: string) => () => {
    throw text;
  };

  it.each([
    [
      "the picture goes through",
      {},
      ["print_receipt_image"],
      "Struk SALE/0007 berhasil dikirim ke printer.",
    ],
    [
      "the renderer fails: the text instead, and the notice says why",
      { rasterize: () => Promise.reject(new Error("Gambar struk tidak dapat digambar.")) },
      ["print_receipt"],
      "Struk SALE/0007 dikirim ke printer sebagai teks karena gambar gagal: Gambar struk tidak dapat digambar.",
    ],
    [
      "the host refuses the picture: the text on the same printer",
      { image: refuse("Hasil render gambar struk kosong.") },
      ["print_receipt_image", "print_receipt"],
      "Struk SALE/0007 dikirim ke printer sebagai teks karena gambar gagal: Hasil render gambar struk kosong.",
    ],
    [
      "the text fails too: its failure is the print's",
      {
        image: refuse("Emulator ESC/POS belum berjalan: Connection refused"),
        text: refuse("Emulator ESC/POS belum berjalan: Connection refused"),
      },
      ["print_receipt_image", "print_receipt"],
      "Cetak gagal: Emulator ESC/POS belum berjalan: Connection refused",
    ],
  ])("as a picture, %s", async (_name, faults, commands, notice) => {
    if ("rasterize" in faults) frameDeps.rasterize = faults.rasterize;
    if ("image" in faults) host.handle("print_receipt_image", faults.image);
    if ("text" in faults) host.handle("print_receipt", faults.text);
    await printSale(7, "Kasir");
    expect(host.calls.map((call) => call.command)).toEqual(commands);
    expect(toasts).toEqual(["Data struk SALE/0007 siap · merender gambar…", notice]);
    for (const sent of host.commands("print_receipt")) {
      expect(sent).toMatchObject({ printer: "Kasir" });
      expect(sent.content).toContain("1. Kopi Susu Aren");
      expect(sent.content).toContain(`GRAND TOTAL${" ".repeat(22)}Rp 25.000`);
    }
  });

  it("chosen as text: only the text, at the paper's width, with its own notices", async () => {
    useReceiptKind.setState({ kind: "text" });
    await printSale(7, "Kasir");
    expect(host.calls.map((call) => call.command)).toEqual(["print_receipt"]);
    const [{ content }] = host.commands("print_receipt");
    expect(String(content).split("\n")).toContain("-".repeat(42));
    expect(toasts).toEqual([
      "Data struk SALE/0007 siap · menyusun teks…",
      "Struk SALE/0007 berhasil dikirim ke printer.",
    ]);
  });

  it("a host that has not answered the picture in time gets no text behind it", async () => {
    vi.useFakeTimers();
    try {
      host.handle("print_receipt_image", () => new Promise(() => {}));
      const done = printSale(7, "Kasir");
      await vi.advanceTimersByTimeAsync(15100);
      await done;
      expect(host.calls.map((call) => call.command)).toEqual(["print_receipt_image"]);
      expect(toasts.at(-1)).toBe("Cetak gagal: Printer gambar tidak merespons.");
    } finally {
      vi.useRealTimers();
    }
  });
});
