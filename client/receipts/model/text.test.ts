import { describe, expect, it } from "vitest";
import { receiptColumns, receiptFontSize, receiptPixelWidth, separatorLine } from "./paper";
import { amountText, cleanText, escapeHtml, sentenceLines } from "./text";

describe("paper widths", () => {
  it.each([
    ["58", 32, 384, 18],
    ["76", 42, 576, 20],
    ["80", 48, 640, 20],
    ["57", 32, 384, 20],
    ["", 32, 384, 20],
  ])("paper %j", (paper, columns, pixels, font) => {
    expect(receiptColumns(paper)).toBe(columns);
    expect(receiptPixelWidth(paper)).toBe(pixels);
    expect(receiptFontSize(paper)).toBe(font);
    expect(separatorLine(paper)).toBe("-".repeat(columns));
  });
});

describe("text helpers", () => {
  it.each([
    [12500, "12.500"],
    ["1500000", "1.500.000"],
    [-15000, "-15.000"],
    ["", "0"],
    [undefined, "0"],
    ["abc", "0"],
  ])("amountText(%j) is %j", (value, text) => {
    expect(amountText(value)).toBe(text);
  });

  it.each([
    ["Kopi <b>Susu</b>\nGula  Aren ", "Kopi Susu Gula Aren"],
    [null, ""],
    [42, "42"],
    ["a < b", "a < b"],
  ])("cleanText(%j) is %j", (value, text) => {
    expect(cleanText(value)).toBe(text);
  });

  it.each([
    [
      "Terima kasih.  Barang tidak dapat dikembalikan.",
      "Terima kasih.\nBarang tidak dapat dikembalikan.",
    ],
    ["Harga 12.500 saja", "Harga 12.\n500 saja"],
    ["<i>Satu.</i>\nDua", "Satu.\nDua"],
    ["", ""],
  ])("sentenceLines(%j)", (value, text) => {
    expect(sentenceLines(value)).toBe(text);
  });

  it("escapeHtml replaces the five markup characters", () => {
    expect(escapeHtml(`<b>Toko</b> & "Sari" 'x'`)).toBe(
      "&lt;b&gt;Toko&lt;/b&gt; &amp; &quot;Sari&quot; &#39;x&#39;",
    );
    expect(escapeHtml(undefined)).toBe("");
  });
});
