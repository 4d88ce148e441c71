// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { SettingsPanel } from "./SettingsPanel";

afterEach(cleanup);

describe("the hotkey list in the settings panel", () => {
  it("sits between full screen and updates, each key cap with its description", () => {
    render(<SettingsPanel />);
    const titles = [...document.querySelectorAll(".settings-section h3")].map((h) => h.textContent);
    expect(titles.slice(-3)).toEqual(["Mode layar penuh", "Hotkey kasir", "Pembaruan aplikasi"]);
    const rows = [...screen.getByTestId("hotkey-list").querySelectorAll("dl > div")].map((row) =>
      [row.querySelector("kbd")?.textContent, row.querySelector("dd")?.textContent].join(" = "),
    );
    expect(rows.slice(0, 3)).toEqual([
      "F1 = Cari produk",
      "↑ / ↓ + Enter = Pilih hasil/cart",
      "F2 = Cari pelanggan",
    ]);
    expect(rows.slice(-3)).toEqual([
      "Ctrl + / − = Qty item aktif",
      "Ctrl+Del = Kosongkan cart",
      "Esc = Tutup panel/modal",
    ]);
  });
});
