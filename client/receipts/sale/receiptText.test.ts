import { describe, expect, it } from "vitest";
import { mapPrintData, receiptFigures } from "../model/receiptModel";
import { saleReceiptText } from "./receiptText";

// What the printer receives between the host's ESC @ and its cut, byte for byte.
const START = "\u001bR\u0000\u001bt\u0000";
const BOLD = "\u001bE\u0001";
const PLAIN = "\u001bE\u0000";
const sp = (count: number) => " ".repeat(count);
const dashes = (count: number) => "-".repeat(count);
const receipt = (...lines: string[]) => `${lines.join("\n")}\n\n\n`;

function textOf(printData: unknown, paper: string, heading?: string): string {
  const { lines, grandTotal, options } = mapPrintData(printData, null);
  if (heading !== undefined) options.heading = heading;
  const figures = receiptFigures(lines, grandTotal, options);
  return saleReceiptText({ lines, grandTotal, options, figures }, paper);
}

const longNamesWithChange = {
  inv: {
    reference_no: "SALE/0042",
    date: "2026-12-15 08:30",
    grand_total: 47500,
    total: 47500,
    paid: 50000,
  },
  biller: { name: "Toko Sumber Rejeki Jaya Abadi Makmur" },
  customer: { name: "Pelanggan Setia Dengan Nama Sangat Panjang" },
  rows: [
    {
      product_name: "Kopi Susu Gula Aren Literan Botol Besar",
      quantity: 2,
      product_unit_code: "pcs",
      net_unit_price: 12500,
      subtotal: 25000,
    },
    {
      product_name: "Pulsa",
      is_nominal_row: 1,
      unit_quantity: 20000,
      fee: 2000,
      admin: 500,
      quantity: 1,
      subtotal: 22500,
    },
  ],
  payments: [{ paid_by: "cash", amount: 47500, pos_paid: 50000, pos_balance: 2500 }],
};

const severalPaymentsShortWithDebt = {
  inv: {
    reference_no: "SALE/0043",
    date: "2026-12-15 09:00",
    grand_total: 90000,
    total: 100000,
    paid: 60000,
    product_discount: 5000,
    order_discount: 5000,
    total_kurang_bayar: 130000,
    due_date: "2026-12-22",
  },
  biller: { name: "Toko Sari" },
  rows: [
    {
      product_name: "Beras Pandan Wangi 5 kg",
      quantity: 1,
      net_unit_price: 100000,
      subtotal: 100000,
    },
  ],
  payments: [
    { paid_by: "cash", amount: 40000, first_name: "Budi" },
    {
      paid_by: "bca",
      amount: 20000,
      reference_no: "TRX-77",
      note: "dari\u001b@ rekening\u0007 istri",
      pos_balance: -30000,
    },
    { paid_by: "voucher", amount: 0 },
  ],
};

const shopTextPaidExactly = {
  inv: {
    reference_no: "SALE/0044",
    date: "2026-12-15 10:15",
    grand_total: 30000,
    total: 30000,
    paid: 30000,
    note: "Pesanan diambil besok.  Hubungi kami bila ada kendala.",
  },
  biller: {
    name: "Kafé \u201cSenja\u201d",
    invoice_footer: "Terima kasih. Barang tidak dapat dikembalikan.",
  },
  customer: { name: "José Müller" },
  points: { this_sale_points: 3, customer_award_points: 1250 },
  rows: [
    {
      product_name: "Teh <b>Tarik</b> \u2615 Spesial",
      quantity: 3,
      product_unit_code: "gls",
      net_unit_price: 10000,
      subtotal: 30000,
      serial_no: "SN1",
      expired_product: "2027-01-01",
    },
  ],
  payments: [{ paid_by: "qris", amount: 30000, reference_no: "Q-1" }],
};

describe("the sale receipt as text", () => {
  it.each([
    [
      "58 mm: long names wrap or end in dots, a nominal line, change for cash",
      longNamesWithChange,
      "58",
      receipt(
        `${START}${BOLD} Toko Sumber Rejeki Jaya Abadi`,
        `${sp(13)}Makmur`,
        `${PLAIN}${dashes(32)}`,
        `No. Ref:${sp(15)}SALE/0042`,
        `Tanggal:${sp(8)}2026-12-15 08:30`,
        "Customer:",
        "Pelanggan Setia Dengan Nama S...",
        dashes(32),
        `Item / Qty x Harga${sp(9)}Total`,
        "1. Kopi Susu Gula Aren Literan",
        "   Botol Besar",
        `   2 pcs x 12.500${sp(9)}25.000`,
        "2. Pulsa",
        `   20000 Rp x 2.500${sp(7)}22.500`,
        dashes(32),
        `Item: 2 (20.002)${sp(3)}Total: 47.500`,
        `${BOLD}GRAND TOTAL${sp(12)}Rp 47.500`,
        `${PLAIN}${dashes(32)}`,
        `cash${sp(22)}50.000`,
        `Kembalian${sp(18)}2.500`,
        `Kembalian${sp(18)}2.500`,
        dashes(32),
        `${sp(10)}Terima kasih`,
      ),
    ],
    [
      "76 mm: several payments, a shortfall, debt and the due date; no control byte of a note",
      severalPaymentsShortWithDebt,
      "76",
      receipt(
        `${START}${BOLD}${sp(16)}Toko Sari`,
        `${PLAIN}${dashes(42)}`,
        `No. Ref:${sp(25)}SALE/0043`,
        `Tanggal:${sp(18)}2026-12-15 09:00`,
        dashes(42),
        `Item / Qty x Harga${sp(19)}Total`,
        "1. Beras Pandan Wangi 5 kg",
        `   1 x 100.000${sp(21)}100.000`,
        dashes(42),
        `Item: 1 (1)${sp(17)}Total: 100.000`,
        `Total Diskon Item${sp(19)}-5.000`,
        `Diskon${sp(30)}-5.000`,
        `${BOLD}GRAND TOTAL${sp(22)}Rp 90.000`,
        `${PLAIN}${dashes(42)}`,
        `Pembayaran Diterima:${sp(18)}Budi`,
        `cash${sp(32)}40.000`,
        `bca TRX-77${sp(26)}20.000`,
        "Catatan pembayaran: dari@ rekening istri",
        `${BOLD}Kurang Bayar${sp(24)}30.000`,
        `Kurang Bayar${sp(24)}30.000`,
        `Total Kurang Bayar${sp(17)}130.000`,
        `${PLAIN}${dashes(42)}`,
        `Jatuh tempo:${sp(20)}2026-12-22`,
        `${BOLD}${sp(2)}Saat Pembayaran Mintalah Update Struk`,
        `${PLAIN}${dashes(42)}`,
        `${sp(15)}Terima kasih`,
      ),
    ],
    [
      "80 mm: the shop's non-ASCII text folded or shown as ?, a trace, note, footer and points",
      shopTextPaidExactly,
      "80",
      receipt(
        `${START}${BOLD}${sp(18)}Kafe "Senja"`,
        `${PLAIN}${dashes(48)}`,
        `No. Ref:${sp(31)}SALE/0044`,
        `Tanggal:${sp(24)}2026-12-15 10:15`,
        `Customer:${sp(28)}Jose Muller`,
        dashes(48),
        `Item / Qty x Harga${sp(25)}Total`,
        "1. Teh Tarik ? Spesial",
        "   Exp: 2027-01-01 | SN: SN1",
        `   3 gls x 10.000${sp(25)}30.000`,
        dashes(48),
        `Item: 1 (3)${sp(24)}Total: 30.000`,
        `${BOLD}GRAND TOTAL${sp(28)}Rp 30.000`,
        `${PLAIN}${dashes(48)}`,
        `qris Q-1${sp(34)}30.000`,
        dashes(48),
        "Pesanan diambil besok.",
        "Hubungi kami bila ada kendala.",
        dashes(48),
        `${sp(17)}Terima kasih.`,
        `${sp(8)}Barang tidak dapat dikembalikan.`,
        dashes(48),
        `Poin Didapat:${sp(34)}3`,
        `Total poin:${sp(32)}1.250`,
      ),
    ],
  ])("%s", (_name, printData, paper, expected) => {
    expect(textOf(printData, paper)).toBe(expected);
  });

  it("a heading comes first, centred and bold, above the shop's name", () => {
    const text = textOf(shopTextPaidExactly, "58", "OFFLINE");
    expect(text.split("\n").slice(0, 3)).toEqual([
      `${START}${BOLD}${sp(12)}OFFLINE`,
      `${sp(10)}Kafe "Senja"`,
      `${PLAIN}${dashes(32)}`,
    ]);
  });
});
