import { separatorLine } from "../model/paper";
import { money, type SummaryFigures } from "./summaryFigures";

// The plain-text summary, printed when the image cannot be. It goes to the
// printer as raw bytes, so the typed note loses every control character but the
// line feed: an escape sequence in a note must not drive the printer.

// C0 controls but the line feed, DEL and the C1 controls.
// eslint-disable-next-line no-control-regex
const CONTROLS = /[\u0000-\u0009\u000b-\u001f\u007f-\u009f]/g;

export const stripControls = (text: string): string => text.replace(CONTROLS, "");

const line = (label: string, value: string) => `${label.padEnd(11, " ")}: ${value}`;

export function summaryText(figures: SummaryFigures, paper: string): string {
  const separator = separatorLine(paper);
  const lines = [
    "Ruvel POS",
    "RINGKASAN TUTUP KASIR",
    separator,
    line("Buka", figures.openTime || "-"),
    line("Modal awal", money(figures.openingCash)),
    line("Tunai", money(figures.cashSales)),
    line("Non-tunai", money(figures.nonCashSales)),
    line("Pengeluaran", money(figures.expenses)),
    line("Pembelian", money(figures.purchases)),
    line("Retur", money(figures.returns)),
    line("Tarik tunai", money(figures.withdrawals)),
    separator,
    line("Kas sistem", money(figures.expectedCash)),
    line("Kas fisik", money(figures.counted.cash)),
    line("Transfer", money(figures.counted.transfer)),
    line("Kartu/CC", money(figures.counted.cc)),
    line("Selisih", money(figures.difference)),
  ];
  const note = stripControls(figures.counted.note);
  if (note !== "") lines.push(`Catatan: ${note}`);
  lines.push(separator);
  return `${lines.join("\n")}\n\n\n`;
}
