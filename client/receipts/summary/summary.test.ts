// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { decodeRegisterSummary } from "../../core/records/register";
import { installFakeDesktop } from "../../core/testing/fakeDesktop";
import { buildSummaryBlock, summaryCss } from "./summaryBlock";
import {
  printRegisterSummary,
  summaryPrintDeps,
  TEXT_LIMIT,
  type SummaryPrintDeps,
} from "./printRegisterSummary";
import { summaryFigures, type CountedAmounts } from "./summaryFigures";
import { summaryText } from "./summaryText";

// The renderer hangs: only the time limit can end the wait.
vi.mock("../image", async (load) => ({
  ...(await load<typeof import("../image")>()),
  renderInFrame: () => new Promise(() => {}),
}));

const raw = {
  register_open_time: "2026-12-14 08:00:00",
  opening_cash: 100000,
  cash_calc: { expected_total_cash: 150000 },
  sales: {
    cash: { paid: 50000 },
    cheque: { paid: 20000 },
    voucher: { paid: 7 },
    total: { paid: 70007 },
  },
  expenses: 0,
  special_cash: { tarik_tunai: { qty: "0" } },
};
const summary = decodeRegisterSummary(raw);
const counted = (cash: number, note = ""): CountedAmounts => ({
  cash,
  transfer: 20000,
  cc: 0,
  note,
});

describe("the text summary", () => {
  it("pads its labels, shows a short drawer as a negative difference and ends in three feeds", () => {
    const text = summaryText(summaryFigures(summary, counted(100000)), "58");
    const lines = text.split("\n");
    expect(lines.slice(0, 4)).toEqual([
      "Ruvel POS",
      "RINGKASAN TUTUP KASIR",
      "-".repeat(32),
      "Buka       : 2026-12-14 08:00:00",
    ]);
    expect(lines).toContain("Non-tunai  : Rp 20.000");
    expect(lines).toContain("Selisih    : Rp -50.000");
    expect(lines.some((line) => line.startsWith("Catatan"))).toBe(false);
    expect(text.endsWith(`${"-".repeat(32)}\n\n\n`)).toBe(true);
  });

  it("keeps the note's line feeds but none of its control characters", () => {
    const note = "laci\u001b@ macet\r\nbesok\u0007 cek\u0000";
    const text = summaryText(summaryFigures(summary, counted(150000, note)), "80");
    expect(text).toContain("Catatan: laci@ macet\nbesok cek\n" + "-".repeat(48));
    // eslint-disable-next-line no-control-regex
    expect(/[\u0000-\u0009\u000b-\u001f\u007f]/.test(text)).toBe(false);
  });
});

describe("the image summary", () => {
  const block = (amounts: CountedAmounts, extra = {}) =>
    buildSummaryBlock(
      document,
      summaryFigures(decodeRegisterSummary({ ...raw, ...extra }), amounts),
    );
  const pair = (root: HTMLElement, label: string) =>
    [...root.querySelectorAll(".pair")].find((row) => row.firstChild?.textContent === label);

  it.each([
    [100000, "Rp -50.000", true],
    [150001, "Rp 1", true],
    [150000, "Rp 0", false],
  ])("counted %d shows the difference %s, styled negative: %s", (cash, text, negative) => {
    const row = pair(block(counted(cash)), "Selisih kas");
    expect(row?.lastChild?.textContent).toBe(text);
    expect(row?.classList.contains("negative")).toBe(negative);
  });

  it("leaves out the close time and note when there are none, and never parses text as markup", () => {
    const plain = block(counted(0));
    expect(pair(plain, "Register ditutup")).toBeUndefined();
    expect(plain.querySelector(".note")).toBeNull();
    const noted = block(counted(0, "<img src=x>uang   <b>lebih</b>\n"), {
      register_close_time: "2026-12-14 21:00",
    });
    expect(pair(noted, "Register ditutup")?.lastChild?.textContent).toBe("2026-12-14 21:00");
    expect(noted.querySelector(".note")?.textContent).toBe("Catatan: uang lebih");
    expect(noted.querySelector("img")).toBeNull();
  });

  it.each([
    ["58", "width: 384px", "font-size: 18px"],
    ["80", "width: 640px", "font-size: 20px"],
  ])("lays out %s mm paper at its pixel width and base size", (paper, width, font) => {
    expect(summaryCss(paper)).toContain(width);
    expect(summaryCss(paper)).toContain(font);
  });
});

describe("printing the summary", () => {
  afterEach(() => vi.useRealTimers());

  function deps(overrides: Partial<SummaryPrintDeps>) {
    const printed: string[] = [];
    const all: SummaryPrintDeps = {
      isDesktopHost: () => true,
      browserPrint: vi.fn(),
      renderImage: () => Promise.resolve("iVBOR"),
      printImage: async () => {
        printed.push("image");
      },
      printText: async (_printer, content) => {
        printed.push(content);
      },
      ...overrides,
    };
    return { all, printed };
  }

  it.each([
    ["the render fails", { renderImage: () => Promise.reject(new Error("blank")) }],
    [
      "the host refuses the image",
      { printImage: () => Promise.reject("Ukuran gambar struk tidak didukung: 384x0.") },
    ],
  ])("prints the same summary as text on the same printer when %s", async (_name, override) => {
    const { all, printed } = deps(override);
    await printRegisterSummary("kasir-1", summary, counted(100000), "58", all);
    expect(printed).toHaveLength(1);
    expect(printed[0]).toContain("Selisih    : Rp -50.000");
  });

  it("prints only the image when it goes through", async () => {
    const { all, printed } = deps({});
    await printRegisterSummary("kasir-1", summary, counted(100000), "58", all);
    expect(printed).toEqual(["image"]);
  });

  it("fails with the text print's failure when both fail", async () => {
    const { all } = deps({
      printImage: () => Promise.reject("a"),
      printText: () => Promise.reject("Koneksi printer gagal: refused"),
    });
    await expect(printRegisterSummary("kasir-1", summary, counted(0), "58", all)).rejects.toBe(
      "Koneksi printer gagal: refused",
    );
  });

  it("falls back to text once a hung render reaches its time limit", async () => {
    vi.useFakeTimers();
    vi.stubGlobal("requestAnimationFrame", (run: () => void) => setTimeout(run, 16));
    Object.defineProperty(document, "fonts", {
      configurable: true,
      value: { ready: Promise.resolve() },
    });
    const printText = vi.fn(() => Promise.resolve());
    const done = printRegisterSummary("kasir-1", summary, counted(150000), "58", {
      ...summaryPrintDeps,
      isDesktopHost: () => true,
      printText,
    });
    await vi.advanceTimersByTimeAsync(11900);
    expect(printText).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(200);
    await done;
    expect(printText).toHaveBeenCalledWith("kasir-1", expect.stringContaining("Selisih    : Rp 0"));
    Reflect.deleteProperty(document, "fonts");
    vi.unstubAllGlobals();
  });

  it("bounds a text print that never ends", async () => {
    vi.useFakeTimers();
    const host = { invoke: () => new Promise(() => {}) };
    vi.stubGlobal("ruvelHost", host);
    const waiting = summaryPrintDeps.printText("kasir-1", "x");
    const outcome = expect(waiting).rejects.toThrow("Printer tidak merespons.");
    await vi.advanceTimersByTimeAsync(TEXT_LIMIT.ms);
    await outcome;
    vi.unstubAllGlobals();
  });
});

describe("printing the summary through a slow host", () => {
  afterEach(() => {
    vi.useRealTimers();
    delete window.ruvelHost;
  });

  // The host answers the picture after `stallMs`: printed (null) or refused (a text).
  it.each([
    ["a printer stalled for 20 s", 20000, null, ["print_receipt_image"], "printed"],
    [
      "a printer stalled as long as the host allows one job",
      33000,
      null,
      ["print_receipt_image"],
      "printed",
    ],
    [
      "a printer stalled past our wait",
      200000,
      null,
      ["print_receipt_image"],
      "Printer gambar tidak merespons.",
    ],
    [
      "a host refusing the picture after 20 s",
      20000,
      "Gagal mengirim ke emulator: Broken pipe",
      ["print_receipt_image", "print_receipt"],
      "printed",
    ],
  ])("%s", async (_name, stallMs, refusal, commands, outcome) => {
    vi.useFakeTimers();
    const host = installFakeDesktop();
    host.handle(
      "print_receipt_image",
      () =>
        new Promise((resolve, reject) =>
          setTimeout(() => (refusal === null ? resolve(null) : reject(refusal)), stallMs),
        ),
    );
    host.handle("print_receipt", () => null);
    const done = printRegisterSummary("kasir-1", summary, counted(150000), "58", {
      ...summaryPrintDeps,
      renderImage: () => Promise.resolve("iVBOR"),
    }).then(
      () => "printed",
      (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
    );
    // Long past every wait, so a late answer of the host is seen too.
    await vi.advanceTimersByTimeAsync(stallMs + 300000);
    expect(await done).toBe(outcome);
    expect(host.calls.map((call) => call.command)).toEqual(commands);
  });
});
