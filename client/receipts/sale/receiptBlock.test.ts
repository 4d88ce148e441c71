// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { mapPrintData, receiptFigures } from "../model/receiptModel";
import { buildReceiptBlock } from "./receiptBlock";

function block(data: Record<string, unknown>, heading?: string): HTMLElement {
  const { lines, grandTotal, options } = mapPrintData(data, null);
  if (heading !== undefined) options.heading = heading;
  return buildReceiptBlock(document, {
    lines,
    grandTotal,
    options,
    figures: receiptFigures(lines, grandTotal, options),
  });
}

/** Each row of the block as its visible text, parts of a pair joined by " | ". */
function rows(element: HTMLElement): string[] {
  return [
    ...element.querySelectorAll(
      ".title, .pair, .head, .name, .trace, .item-values, .small:not(.pair), .footer",
    ),
  ]
    .filter((node) => !node.parentElement?.closest(".pair"))
    .map((node) =>
      node.classList.contains("pair") || node.classList.contains("item-values")
        ? [...node.children].map((child) => child.textContent).join(" | ")
        : (node.textContent ?? ""),
    );
}

const base = {
  inv: { reference_no: "SALE/0001", date: "2026-12-14 08:05:00", grand_total: 85000, total: 85000 },
  biller: {
    name: "Toko Sari",
    invoice_footer: "Terima kasih. Barang tidak dapat dikembalikan. Sampai jumpa.",
  },
  customer: { name: "Budi" },
  rows: [
    {
      product_name: "Kopi Susu",
      quantity: 2,
      net_unit_price: 15000,
      product_unit_code: "pcs",
      subtotal: 30000,
    },
    {
      product_name: "Token Listrik",
      is_nominal_row: 1,
      unit_quantity: 50000,
      fee: 2500,
      admin: 2500,
      subtotal: 55000,
      serial_no: "1234-5678",
      expired_product: "2027-01-01",
    },
  ],
};

describe("the sale receipt block", () => {
  it("a sale paid exactly: items, totals, one payment, no change or short line", () => {
    const paid = block({
      ...base,
      inv: { ...base.inv, paid: 85000 },
      payments: [
        { paid_by: "cash", amount: 85000, first_name: "Ani" },
        { paid_by: "bca", amount: 0 },
      ],
    });
    expect(rows(paid)).toEqual([
      "Toko Sari",
      "No. Ref: | SALE/0001",
      "Tanggal: | 2026-12-14 08:05:00",
      "Customer: | Budi",
      "Item / QtyHargaTotal",
      "1.Kopi Susu",
      "2 pcs | 15.000 | 30.000",
      "2.Token Listrik",
      "Exp: 2027-01-01 • SN: 1234-5678",
      "50000 Rp | 5.000 | 55.000",
      "Item: 2 (50.002) | Total: 85.000",
      "GRAND TOTAL | Rp 85.000",
      "Pembayaran Diterima: | Ani",
      "cash | 85.000",
      "Terima kasih.\nBarang tidak dapat dikembalikan.\nSampai jumpa.",
    ]);
    expect(paid.querySelector(".grand")?.classList.contains("pair")).toBe(true);
    expect(paid.querySelector(".item-values > :last-child b")?.textContent).toBe("30.000");
  });

  it("a change-giving sale prints the change under the payment and below the totals", () => {
    const change = rows(
      block({
        ...base,
        inv: { ...base.inv, paid: 100000, order_discount: 5000, shipping: 10000 },
        payments: [{ paid_by: "cash", pos_paid: 100000, amount: 85000, pos_balance: 15000 }],
      }),
    );
    expect(change).toContain("Diskon | -5.000");
    expect(change).toContain("Pengiriman | 10.000");
    expect(change).not.toContain("Pajak | 0");
    expect(change.slice(change.indexOf("cash | 100.000"))).toEqual([
      "cash | 100.000",
      "Kembalian | 15.000",
      "Kembalian | 15.000",
      "Terima kasih.\nBarang tidak dapat dikembalikan.\nSampai jumpa.",
    ]);
    expect(change.join("\n")).not.toContain("Kurang Bayar");
  });

  it("a partly paid sale prints the short amount, the due date and the request for an update", () => {
    const partial = block({
      ...base,
      inv: {
        ...base.inv,
        paid: 50000,
        due_date: "2026-12-21",
        total_kurang_bayar: 120000,
        note: "Ambil besok. Bawa nota.",
      },
      biller: { name: "Toko Sari" },
      payments: [{ paid_by: "cash", amount: 50000, reference_no: "K-1", note: "DP" }],
      points: { this_sale_points: 2, customer_award_points: 40 },
    });
    expect(rows(partial).slice(rows(partial).indexOf("cash K-1 | 50.000"))).toEqual([
      "cash K-1 | 50.000",
      "Catatan pembayaran: DP",
      "Kurang Bayar | 35.000",
      "Total Kurang Bayar | 120.000",
      "Jatuh tempo: | 2026-12-21",
      "Saat Pembayaran Mintalah Update Struk",
      "Ambil besok.\nBawa nota.",
      "Terima kasih",
      "Poin Didapat: 2 | Total poin: 40",
    ]);
    const warning = partial.querySelector(".center.small.warning");
    expect(warning?.textContent).toBe("Saat Pembayaran Mintalah Update Struk");
    expect(partial.querySelector(".invoice-note")?.textContent).toBe("Ambil besok.\nBawa nota.");
  });

  it("a receipt without payments above 0 has no payment section", () => {
    const unpaid = rows(
      block({ ...base, payments: [{ paid_by: "cash", amount: 0, first_name: "Ani" }] }),
    );
    expect(unpaid.filter((row) => /cash|Ani|Pembayaran Diterima/.test(row))).toEqual([]);
    expect(unpaid).toContain("Kurang Bayar | 85.000");
  });

  it("hostile text from the backend is printed as text and creates no element", () => {
    const hostile = `<b>Toko</b> & "Sari" <img src=x onerror=alert(1)>`;
    const element = block({
      ...base,
      inv: { ...base.inv, note: hostile },
      customer: { name: hostile },
      biller: { name: "Toko", invoice_footer: hostile },
      rows: [{ product_name: "<script>x()</script>Roti", quantity: 1 }],
      payments: [{ paid_by: "<i>cash</i>", amount: 1000, first_name: "<u>Ani</u>" }],
    });
    expect(element.querySelectorAll("img, script, i, u").length).toBe(0);
    expect([...element.querySelectorAll("b")].every((bold) => bold.children.length === 0)).toBe(
      true,
    );
    const text = rows(element);
    // Tags are dropped as on every cleaned text; what is left stays literal.
    expect(text).toContain(`Customer: | Toko & "Sari"`);
    expect(element.querySelector(".invoice-note")?.textContent).toBe(`Toko & "Sari"`);
    expect(element.querySelector(".footer")?.textContent).toBe(`Toko & "Sari"`);
    expect(text).toContain("<i>cash</i> | 1.000");
    expect(text).toContain("Pembayaran Diterima: | <u>Ani</u>");
  });

  it("a heading stands first, above the shop's name; without one there is none", () => {
    const headed = block(base, "OFFLINE");
    expect(headed.firstElementChild?.className).toBe("heading");
    expect(headed.firstElementChild?.textContent).toBe("OFFLINE");
    expect(headed.children[1].textContent).toBe("Toko Sari");
    expect(block(base).querySelector(".heading")).toBeNull();
  });
});
