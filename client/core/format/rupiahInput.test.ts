import { describe, expect, it } from "vitest";
import { digitsOnly, editRupiahInput, parseRupiahInput } from "./rupiahInput";

describe("parseRupiahInput", () => {
  it.each([
    ["", 0, ""],
    ["abc", 0, ""],
    ["12500", 12500, "12.500"],
    ["Rp 1.250.000", 1250000, "1.250.000"],
    ["007", 7, "7"],
    ["000", 0, "0"],
    ["-500", 500, "500"],
    ["1234567890123456789", 123456789012345, "123.456.789.012.345"],
  ])("%j → %s shown as %j", (raw, value, text) => {
    expect(parseRupiahInput(raw)).toEqual({ value, text });
  });

  it("keeps only the digits 0–9", () => {
    expect(digitsOnly("+62 812-3456 ٣")).toBe("628123456");
  });
});

// `|` marks the caret in the cases below.
function edit(oldText: string, rawWithCaret: string, inputType?: string): string {
  const caret = rawWithCaret.indexOf("|");
  const result = editRupiahInput(oldText, rawWithCaret.replace("|", ""), caret, inputType);
  return `${result.text.slice(0, result.caret)}|${result.text.slice(result.caret)}`;
}

describe("editRupiahInput", () => {
  const FORWARD = "deleteContentForward";
  it.each([
    ["typing at the end regroups", "1.000", "1.0000|", undefined, "10.000|"],
    [
      "typing in the middle keeps the caret after the typed digit",
      "1.000",
      "15|.000",
      undefined,
      "15|.000",
    ],
    ["a digit typed before a separator", "100.000", "1009|.000", undefined, "1.009|.000"],
    ["backspace of a digit that removes a group", "10.000", "1|.000", undefined, "1|.000"],
    [
      "backspace over a separator removes the digit before it",
      "12.500",
      "12|500",
      undefined,
      "1|.500",
    ],
    ["delete over a separator removes the digit after it", "12.500", "12|500", FORWARD, "1.2|00"],
    ["a first zero", "", "0|", undefined, "0|"],
    ["typing before a lone zero", "0", "5|0", undefined, "5|0"],
    ["zeros typed before digits go", "500", "0|500", undefined, "|500"],
    ["pasting formatted text", "", "Rp 25.000|", undefined, "25.000|"],
    ["emptying the field", "5", "|", undefined, "|"],
    [
      "a sixteenth digit is refused",
      "123.456.789.012.345",
      "1234|.456.789.012.345",
      undefined,
      "123|.456.789.012.345",
    ],
  ])("%s", (_name, oldText, raw, inputType, expected) => {
    expect(edit(oldText, raw, inputType)).toBe(expected);
  });

  it("returns the value with the text", () => {
    expect(editRupiahInput("1.000", "10000", 5)).toEqual({
      value: 10000,
      text: "10.000",
      caret: 6,
    });
  });
});
