import { describe, expect, it } from "vitest";
import { RowBlock, searchTextOf } from "./rowBlock";

type Row = Record<string, unknown>;

/** A small deterministic generator, so a failing block can be rebuilt. */
function random(seed: number) {
  let state = seed;
  return (below: number) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return (state >>> 8) % below;
  };
}

/** Rows whose members take every form a block packs: repeats, flags, nulls, gaps, lists. */
function mixedRows(count: number, seed: number): Row[] {
  const pick = random(seed);
  return Array.from({ length: count }, (_, i) => {
    const name = `${["Gula", "Teh", "Kopi", "Kécap ☕"][pick(4)]} ${i}`;
    const code = `C${1000 + i}`;
    const row: Row = {
      id: i % 50 === 7 ? String(i) : i + 1,
      name,
      product_name: pick(20) === 0 ? `${name} lama` : name,
      code,
      product_code: code,
      barcode: pick(10) === 0 ? null : code,
      price: [2500, 3000.5, -0, 1e12][pick(4)],
      unit_code: ["pcs", "dus", null][pick(3)],
      available_stock: [null, -0, 2.5][pick(10)] ?? pick(5000) - 20,
      featured: pick(5) === 0 ? 1 : 0,
      active: pick(2) === 0,
      image: pick(9) === 0 ? null : `${i}.png`,
      available_units: pick(3) === 0 ? [{ unit_id: 1, price: 2500 }] : [],
      views: pick(30) === 0 ? -0 : pick(1000),
      image_url: null,
    };
    if (typeof row.image === "string") row.image_url = `https://toko.id/assets/${row.image}`;
    if (pick(25) === 0) row.image_url = `https://cdn.toko.id/${i}.jpg`;
    if (pick(6) === 0) delete row.views;
    if (pick(40) === 0) row.note = { kept: i };
    return row;
  });
}

describe("a packed block of rows", () => {
  it.each([
    ["one row", mixedRows(1, 1)],
    ["a page with few distinct values", mixedRows(300, 2)],
    ["a block past the one-byte tables", mixedRows(1024, 3)],
    [
      "a block whose texts run past two-byte places",
      mixedRows(1024, 6).map((row, i) => ({ ...row, name: `${"Panjang ".repeat(10)}${i}` })),
    ],
    ["rows with other members and orders", [{ b: 1, a: "x" }, { a: "y", c: null }, {}]],
    ["a member named like the prototype", [{ id: 1, ["__proto__"]: { x: 1 } }]],
    [
      "names whose letters do not all lower-case one to one, among many plain ones",
      [
        "İstanbul",
        "STRAẞE",
        "\u212Aelvin",
        "ǅemal",
        "ΟΔΟΣ Σ",
        "\u{10400}",
        "KOPI",
        "",
        "Teh",
        "teh",
        ...Array.from({ length: 300 }, (_, i) => `Produk ${i} Edisi ${i % 7}`),
      ].map((name, i) => ({
        id: i,
        name,
        product_name: name,
        code: `${name}-X${i}`,
        product_code: i,
      })),
    ],
  ])("gives back %s exactly", (_case, rows) => {
    const block = new RowBlock(rows);
    expect(block.size).toBe(rows.length);
    rows.forEach((row, i) => {
      const back = block.row(i);
      expect(back).toStrictEqual(row);
      expect(Object.getPrototypeOf(back)).toBe(Object.prototype);
      for (const key of [
        "id",
        "name",
        "product_name",
        "code",
        "product_code",
        "barcode",
        "price",
        "views",
        "image_url",
        "image",
        "missing",
      ]) {
        expect(block.field(i, key)).toStrictEqual(row[key]);
      }
    });
  });

  it("compares a member with a code as its text would, without building it", () => {
    const rows = mixedRows(600, 4);
    const block = new RowBlock(rows);
    const text = (value: unknown) => String(value ?? "");
    for (const term of [
      "C1005",
      "C100",
      "C10050",
      "",
      "5",
      "8",
      "null",
      "5.png",
      "https://toko.id/assets/5.png",
      "Gula 5",
      "gula 5",
      "Kécap ☕ 9",
    ]) {
      rows.forEach((row, i) => {
        for (const key of ["barcode", "code", "id", "image_url", "name", "missing"]) {
          expect(block.fieldIs(i, key, term, text)).toBe(text(row[key]) === term);
        }
      });
    }
  });

  it("finds the filter text in each row alone, asked in order or not", () => {
    const rows = [
      { name: "Gula Pasir", code: "GP" },
      { name: "Teh", product_name: "Teh Botol", code: "tb" },
      { code: "pasir", product_code: "ab" },
      { name: "Cd" },
      // Repeated and empty texts are kept once, or not at all.
      { name: "Teh", product_name: "TEH", code: "teh", product_code: "Teh" },
      { name: "", product_name: null, code: "", product_code: 0 },
      {},
      { name: "Kopi\nSusu", code: "kopi" },
      ...mixedRows(700, 5),
    ];
    const block = new RowBlock(rows);
    const texts = rows.map(searchTextOf);
    // "rgp" and "bc" would only occur across two members or two rows; a line
    // break only between members, or inside one.
    for (const q of [
      "gula",
      "pasir",
      "rgp",
      "bc",
      "ab",
      "é",
      "☕",
      "c1",
      "zz",
      "1",
      "teh\nteh",
      "gula pasir\ngula",
      "\n\n",
      "\n0",
      "kopi\nsusu",
      "susu\nkopi",
      "d\n",
    ]) {
      const inOrder = rows.map((_, i) => block.textHas(i, q));
      expect(inOrder).toEqual(texts.map((text) => text.includes(q)));
      for (const i of [650, 3, 0, 699, 2, 4, 1])
        expect(block.textHas(i, q)).toBe(texts[i].includes(q));
    }
    rows.forEach((_, i) => expect(block.text(i)).toBe(texts[i]));
    for (const words of [["teh"], ["gula", "gp"], ["gula", "zz"], ["kopi\nsusu"], ["\nteh"], []]) {
      rows.forEach((_, i) =>
        expect(block.textHasAll(i, words)).toBe(words.every((word) => texts[i].includes(word))),
      );
    }
  });
});
