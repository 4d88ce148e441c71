import { receiptFontSize, receiptPixelWidth } from "../model/paper";
import { cleanText } from "../model/text";
import { rupiahText } from "../model/text";
import type { SummaryFigures } from "./summaryFigures";

// The summary as a picture: a block at the printer's pixel width, laid out with
// its own stylesheet only, black on white whatever theme the app shows.

export function summaryCss(paper: string): string {
  const width = receiptPixelWidth(paper);
  const base = receiptFontSize(paper);
  const size = (times: number) => `${(base * times).toFixed(2)}px`;
  return `
.summary-receipt { box-sizing: border-box; width: ${width}px; margin: 0; padding: 12px 14px;
  background: #ffffff; color: #000000; font-family: Arial, sans-serif; font-size: ${base}px;
  line-height: 1.25; color-scheme: light; }
.summary-receipt * { box-sizing: border-box; color: #000000; }
.summary-receipt .title { text-align: center; font-size: ${size(1.25)}; font-weight: 900; }
.summary-receipt .subtitle { text-align: center; font-size: ${size(0.82)}; font-weight: 800; margin-top: 2px; }
.summary-receipt .dash { border-top: 2px dashed #000000; margin: 8px 0; height: 0; }
.summary-receipt .pair { display: flex; justify-content: space-between; gap: 12px; margin: 3px 0;
  font-size: ${size(0.85)}; }
.summary-receipt .pair .value { white-space: nowrap; text-align: right; }
.summary-receipt .section { font-size: ${size(0.72)}; font-weight: 900; text-transform: uppercase;
  margin: 7px 0 4px; }
.summary-receipt .pair.grand { font-weight: 900; font-size: ${base}px; }
.summary-receipt .pair.negative { font-weight: 900; }
.summary-receipt .note { font-size: ${size(0.75)}; white-space: pre-wrap; }
.summary-receipt .footer { text-align: center; font-size: ${size(0.72)}; }
.summary-receipt .tail { height: 28px; }
`;
}

/** Builds the block in `doc`; every text is set as text, never parsed as markup. */
export function buildSummaryBlock(doc: Document, figures: SummaryFigures): HTMLElement {
  const root = doc.createElement("div");
  root.className = "summary-receipt";
  const add = (className: string, text = "") => {
    const element = doc.createElement("div");
    element.className = className;
    if (text !== "") element.textContent = text;
    root.append(element);
    return element;
  };
  const pair = (label: string, value: string, extra = "") => {
    const row = add(extra ? `pair ${extra}` : "pair");
    const left = doc.createElement("span");
    left.className = "label";
    left.textContent = label;
    const right = doc.createElement("span");
    right.className = "value";
    right.textContent = value;
    row.append(left, right);
  };

  add("title", "Ruvel POS");
  add("subtitle", "RINGKASAN TUTUP KASIR");
  add("dash");
  pair("Register dibuka", figures.openTime || "-");
  if (figures.closeTime !== "") pair("Register ditutup", figures.closeTime);
  add("dash");
  add("section", "Ringkasan transaksi");
  pair("Modal awal", rupiahText(figures.openingCash));
  pair("Penjualan tunai", rupiahText(figures.cashSales));
  pair("Penjualan non-tunai", rupiahText(figures.nonCashSales));
  pair("Total penjualan", rupiahText(figures.totalSales));
  add("dash");
  add("section", "Pengurang kas");
  pair("Pengeluaran tunai", rupiahText(figures.expenses));
  pair("Pembayaran pembelian", rupiahText(figures.purchases));
  pair("Retur pelanggan", rupiahText(figures.returns));
  pair("Tarik tunai", rupiahText(figures.withdrawals));
  add("dash");
  add("section", "Rekonsiliasi");
  pair("Kas menurut sistem", rupiahText(figures.expectedCash), "grand");
  pair("Tunai fisik", rupiahText(figures.counted.cash));
  pair("Transfer / non-tunai", rupiahText(figures.counted.transfer));
  pair("Kartu / CC", rupiahText(figures.counted.cc));
  pair("Selisih kas", rupiahText(figures.difference), figures.difference !== 0 ? "negative" : "");
  if (figures.counted.note !== "") {
    add("dash");
    const note = add("note");
    const label = doc.createElement("b");
    label.textContent = "Catatan:";
    note.append(label, doc.createTextNode(` ${cleanText(figures.counted.note)}`));
  }
  add("dash");
  add("footer", "Ringkasan kasir dicetak otomatis saat register ditutup");
  add("tail");
  return root;
}
