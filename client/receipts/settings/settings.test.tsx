// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useChromeStore } from "../../core/state/chrome";
import { installFakeDesktop, type FakeDesktop } from "../../core/testing/fakeDesktop";
import { usePrinterState } from "../printing/printerState";
import { DeviceDialog, openDeviceDialog } from "./DeviceDialog";
import { readReceiptKind } from "../model/receiptKind";
import { useReceiptKind } from "../printing/receiptKindState";
import {
  PaperSettingSection,
  PrinterSettingSection,
  ReceiptKindSettingSection,
} from "./ReceiptSettings";

let host: FakeDesktop;
beforeEach(() => {
  localStorage.clear();
  host = installFakeDesktop();
  host.handle("list_printers", () => ["dapur", "ESC/POS Emulator (127.0.0.1:9100)"]);
  usePrinterState.setState({ printer: "", paper: "58", printers: [] });
});
afterEach(() => {
  cleanup();
  host.remove();
  useChromeStore.getState().clearToast();
});

const toast = () => useChromeStore.getState().toast.message;

describe("receipt settings", () => {
  it("a remembered printer the host no longer lists stays chosen and shown", async () => {
    usePrinterState.setState({ printer: "kasir-lama" });
    render(<PrinterSettingSection />);
    await waitFor(() => expect(screen.getAllByRole("option")).toHaveLength(4));
    const choice = screen.getByLabelText<HTMLSelectElement>("Printer struk");
    expect(choice.value).toBe("kasir-lama");
    expect([...choice.options].map((option) => option.text)).toEqual([
      "Pilih printer",
      "dapur",
      "ESC/POS Emulator (127.0.0.1:9100)",
      "kasir-lama",
    ]);
  });

  it("choosing a printer and a paper size stores them at once", async () => {
    render(
      <>
        <PrinterSettingSection />
        <PaperSettingSection />
      </>,
    );
    await waitFor(() => expect(screen.getAllByRole("option").length).toBeGreaterThan(3));
    const drawer = screen.getByRole("button", { name: /Tes drawer/ });
    expect(drawer).toHaveProperty("disabled", true);
    fireEvent.change(screen.getByLabelText("Printer struk"), { target: { value: "dapur" } });
    fireEvent.change(screen.getByLabelText("Ukuran kertas struk"), { target: { value: "80" } });
    expect(localStorage.getItem("ruvel-printer")).toBe("dapur");
    expect(localStorage.getItem("ruvel-receipt-paper")).toBe("80");
    expect(usePrinterState.getState().paper).toBe("80");
    expect(drawer).toHaveProperty("disabled", false);
  });

  it("the receipt kind starts as the picture and stores the text choice at once", () => {
    useReceiptKind.setState({ kind: readReceiptKind(localStorage.getItem("ruvel-receipt-kind")) });
    render(<ReceiptKindSettingSection />);
    const choice = screen.getByLabelText<HTMLSelectElement>("Jenis struk");
    expect([...choice.options].map((option) => [option.value, option.text])).toEqual([
      ["image", "Gambar"],
      ["text", "Teks"],
    ]);
    expect(choice.value).toBe("image");
    fireEvent.change(choice, { target: { value: "text" } });
    expect(localStorage.getItem("ruvel-receipt-kind")).toBe("text");
    expect(useReceiptKind.getState().kind).toBe("text");
    expect(choice.value).toBe("text");
    // A value this version does not know prints the picture.
    expect(readReceiptKind("raster")).toBe("image");
  });

  it("a printer list that cannot be read shows the host's text", async () => {
    host.handle("list_printers", () => {
      throw "lpstat gagal";
    });
    render(<PrinterSettingSection />);
    await waitFor(() => expect(toast()).toBe("lpstat gagal"));
  });

  it.each([
    ["settings panel", "Tes drawer", "Tes cash drawer berhasil."],
    ["device dialog", "Tes cash drawer", "Cash drawer dibuka."],
  ])("the %s drawer test reports success and the host's failure", async (where, label, ok) => {
    usePrinterState.setState({ printer: "dapur" });
    host.handle("open_cash_drawer", () => null);
    if (where === "device dialog") {
      render(<DeviceDialog />);
      act(() => openDeviceDialog());
      await screen.findByText("Perangkat Kasir");
    } else {
      render(<PrinterSettingSection />);
    }
    const button = screen.getByRole("button", { name: new RegExp(label) });
    fireEvent.click(button);
    await waitFor(() => expect(toast()).toBe(ok));
    host.handle("open_cash_drawer", () => {
      throw "Printer tidak terhubung.";
    });
    fireEvent.click(button);
    await waitFor(() => expect(toast()).toBe("Printer tidak terhubung."));
    expect(host.commands("open_cash_drawer")).toEqual([{ printer: "dapur" }, { printer: "dapur" }]);
  });
});
