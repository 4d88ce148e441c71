import { describe, expect, it } from "vitest";
import { formatAmount, formatDecimal } from "./amount";

describe("formatAmount", () => {
  it.each([
    [0, "0"],
    [999, "999"],
    [1000, "1.000"],
    [12500, "12.500"],
    [1234567, "1.234.567"],
    [-1500, "-1.500"],
    [12500.4, "12.500"],
    [2.5, "3"],
    [-2.5, "-3"],
    [-0.4, "0"],
    [-0, "0"],
    [1e21, "1.000.000.000.000.000.000.000"],
    [Number.NaN, "0"],
    [Number.POSITIVE_INFINITY, "0"],
  ])("%s → %s", (value, text) => {
    expect(formatAmount(value)).toBe(text);
  });

  it("agrees with the platform's Indonesian formatting where that is present", () => {
    const platform = new Intl.NumberFormat("id-ID", { maximumFractionDigits: 0 });
    if (platform.resolvedOptions().locale !== "id-ID") return;
    for (const value of [7, 1000, 87000, 1234567.5, -98765.5, 100000000]) {
      expect(formatAmount(value)).toBe(platform.format(value));
    }
  });
});

describe("formatDecimal", () => {
  it.each([
    [1234.5, 2, "1.234,5"],
    [2.345, 2, "2,35"],
    [3, 2, "3"],
    [3.004, 2, "3"],
    [1.05, 2, "1,05"],
    [0.5, 2, "0,5"],
    [-0.5, 2, "-0,5"],
    [-1234.25, 2, "-1.234,25"],
    [-0.001, 2, "0"],
    [1234.5, 0, "1.235"],
  ])("%s with %s decimals → %s", (value, places, text) => {
    expect(formatDecimal(value, places)).toBe(text);
  });
});
