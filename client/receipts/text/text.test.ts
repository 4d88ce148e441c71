import { describe, expect, it } from "vitest";
import { Columns, truncate, wrap } from "./columns";
import { printableText } from "./printable";

describe("printableText", () => {
  it.each([
    ["plain ASCII stays as typed", "Kopi Susu #2 @ 12.500 {~}", "Kopi Susu #2 @ 12.500 {~}"],
    ["accents fold to their letters", "Café Müller Ñoño", "Cafe Muller Nono"],
    [
      "typographic marks become their ASCII",
      "\u201cTeh\u201d \u2013 manis\u2026 \u2022 2\u00d73",
      '"Teh" - manis... * 2x3',
    ],
    ["other letters and symbols show as ?", "日本 茶 \u2615!", "?? ? ?!"],
    ["an emoji with its variation selector is one ?", "Suka \u2764\ufe0f", "Suka ?"],
    [
      "escape sequences lose their control bytes",
      "Toko\u001b@\u001dV\u0000 Sari\u009b",
      "Toko@V Sari",
    ],
    ["a line feed is kept, a tab and carriage return are not", "a\tb\r\nc", "ab\nc"],
    ["blanks that do not break become blanks", "Rp\u00a012.500\u202fx", "Rp 12.500 x"],
  ])("%s", (_name, typed, printed) => {
    expect(printableText(typed)).toBe(printed);
  });
});

describe("columns", () => {
  it.each([
    ["between words", "Gula Aren Cair Manis", 10, ["Gula Aren", "Cair Manis"]],
    [
      "a word longer than the width is cut",
      "8991002105690ABCDEF x",
      8,
      ["89910021", "05690ABC", "DEF x"],
    ],
    ["blank runs count as one", "  a   b  ", 8, ["a b"]],
    ["nothing gives no line", "", 8, []],
  ])("wrap %s", (_name, text, width, lines) => {
    expect(wrap(text, width)).toEqual(lines);
  });

  it.each([
    ["Kopi", 4, "Kopi"],
    ["Kopi Susu", 8, "Kopi ..."],
    ["Kopi", 3, "Kop"],
    ["Kopi", 0, "K"],
  ])("truncate(%j, %i) is %j", (text, width, result) => {
    expect(truncate(text, width)).toBe(result);
  });

  it("a pair too wide for one line keeps the whole label above the value", () => {
    expect(new Columns(16).pair("Pembayaran Diterima:", "Sari")).toEqual([
      "Pembayaran",
      "Diterima:",
      `${" ".repeat(12)}Sari`,
    ]);
    expect(new Columns(8).pair("Ref:", "SALE/2026/0001")).toEqual(["Ref:", "SALE/..."]);
  });
});
