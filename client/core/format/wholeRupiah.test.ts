import { describe, expect, it } from "vitest";
import { optionalWholeRupiah, wholeRupiah } from "./wholeRupiah";

describe("wholeRupiah", () => {
  it.each([
    ["150000.5", 150001],
    ["150000.4", 150000],
    ["150000.00", 150000],
    [150000.5, 150001],
    [" 87000 ", 87000],
    ["-2500.5", -2501],
    [-0.4, 0],
    ["1.500.000", 0],
    ["Rp 5.000", 0],
    ["", 0],
    [null, 0],
    [undefined, 0],
  ])("%j → %j", (value, expected) => {
    expect(wholeRupiah(value)).toBe(expected);
  });

  it("tells an absent amount from a zero one", () => {
    expect(optionalWholeRupiah(undefined)).toBeUndefined();
    expect(optionalWholeRupiah("abc")).toBeUndefined();
    expect(optionalWholeRupiah("0")).toBe(0);
  });
});
