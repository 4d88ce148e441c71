import { describe, expect, it } from "vitest";
import { formatRupiah, type RupiahOptions } from "./rupiah";

describe("formatRupiah", () => {
  it.each<[number, RupiahOptions | undefined, string]>([
    [12500, undefined, "Rp12.500"],
    [0, undefined, "Rp0"],
    [-1500, undefined, "Rp-1.500"],
    [12500, { gap: true }, "Rp 12.500"],
    [-50000, { gap: true }, "Rp -50.000"],
    [-1500, { negative: "before" }, "- Rp1.500"],
    [1500, { negative: "before" }, "Rp1.500"],
    [-0.2, { negative: "before" }, "Rp0"],
    [-0.2, undefined, "Rp0"],
    [-1500.5, { negative: "before" }, "- Rp1.501"],
    [-1500, { negative: "before", gap: true }, "- Rp 1.500"],
    [-20000, { negative: "absolute" }, "Rp20.000"],
    [Number.NaN, { negative: "before" }, "Rp0"],
  ])("%s with %j → %j", (value, options, text) => {
    expect(formatRupiah(value, options)).toBe(text);
  });
});
