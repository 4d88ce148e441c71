import { describe, expect, it } from "vitest";
import {
  overlay,
  readBoolean,
  readId,
  readList,
  readNullableNumber,
  readNumber,
  readRecord,
  readText,
  sameId,
} from "./read";

describe("readNumber", () => {
  it.each([
    [150000, 150000],
    ["150000.5", 150000.5],
    [" 42 ", 42],
    ["-7", -7],
    ["1e3", 1000],
    ["", -1],
    ["abc", -1],
    ["12abc", -1],
    ["0x10", -1],
    ["1.500.000", -1],
    ["Infinity", -1],
    [Number.NaN, -1],
    [Number.POSITIVE_INFINITY, -1],
    [null, -1],
    [undefined, -1],
    [true, -1],
    [[5], -1],
    [{ value: 5 }, -1],
  ])("%j → %s", (value, number) => {
    expect(readNumber(value, -1)).toBe(number);
  });

  it("falls back to 0 by default, and to null where a Part tells null from 0", () => {
    expect(readNumber(undefined)).toBe(0);
    expect(readNullableNumber(null)).toBeNull();
    expect(readNullableNumber("")).toBeNull();
    expect(readNullableNumber("0")).toBe(0);
  });
});

describe("the other readers", () => {
  it.each([
    ["text", "text"],
    [12, "12"],
    [0, "0"],
    [null, "-"],
    [undefined, "-"],
    [false, "-"],
    [{}, "-"],
    [["a"], "-"],
    [Number.NaN, "-"],
  ])("readText %j → %j", (value, text) => {
    expect(readText(value, "-")).toBe(text);
  });

  it.each([
    [true, true],
    [false, false],
    [1, true],
    [0, false],
    ["1", true],
    ["0", false],
    [" TRUE ", true],
    ["false", false],
    [2, null],
    ["", null],
    ["ya", null],
    [null, null],
  ])("readBoolean %j → %s", (value, flag) => {
    expect(readBoolean(value, true)).toBe(flag ?? true);
    expect(readBoolean(value, false)).toBe(flag ?? false);
  });

  it.each([
    [12, 12],
    ["12", "12"],
    ["", null],
    ["  ", null],
    [null, null],
    [Number.NaN, null],
    [{ id: 1 }, null],
  ])("readId %j → %j", (value, id) => {
    expect(readId(value)).toBe(id);
  });

  it("compares ids as text", () => {
    expect(sameId(12, "12")).toBe(true);
    expect(sameId("12", "012")).toBe(false);
    expect(sameId(null, null)).toBe(false);
  });

  it("reads a wrong-typed list or record as empty", () => {
    const twice = (value: unknown) => (typeof value === "number" ? value * 2 : null);
    expect(readList("1,2", twice)).toEqual([]);
    expect(readList({ 0: 1 }, twice)).toEqual([]);
    expect(readList([1, "x", 3], twice)).toEqual([2, 6]);
    expect(readRecord([1, 2])).toEqual({});
    expect(readRecord("x")).toEqual({});
  });

  it("lays decoded fields over the raw record and drops unreadable ones", () => {
    const raw = { id: "7", price: "abc", extra: { kept: true } };
    expect(overlay(raw, { id: 7, price: undefined })).toEqual({ id: 7, extra: { kept: true } });
    expect(raw.price).toBe("abc");
  });
});
