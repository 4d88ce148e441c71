import { separatorLine } from "../model/paper";
import { rupiahText } from "../model/text";
import { stripControls } from "../text";
import type { SummaryFigures } from "./summaryFigures";

// The plain-text summary, printed when the image cannot be. It goes to the
// printer as raw bytes, so the typed note loses every control character but the
// line feed: an escape sequence in a note must not drive the printer.

const line = (label: string, value: string) => `${label.padEnd(11, " ")}: ${value}`;

export function summaryText(figures: SummaryFigures, paper: string): string {
  const separator = separatorLine(paper);
  const lines = [
    "Ruvel POS",
    "RINGKASAN TUTUP KASIR",
    separator,
    line("Buka", figures.openTime || "-"),
    line("Modal awal", rupiahText(figures.openingCash)),
    line("Tunai", rupiahText(figures.cashSales)),
    line("Non-tunai", rupiahText(figures.nonCashSales)),
    line("Pengeluaran", rupiahText(figures.expenses)),
    line("Pembelian", rupiahText(figures.purchases)),
    line("Retur", rupiahText(figures.returns)),
    line("Tarik tunai", rupiahText(figures.withdrawals)),
    separator,
    line("Kas sistem", rupiahText(figures.expectedCash)),
    line("Kas fisik", rupiahText(figures.counted.cash)),
    line("Transfer", rupiahText(figures.counted.transfer)),
    line("Kartu/CC", rupiahText(figures.counted.cc)),
    line("Selisih", rupiahText(figures.difference)),
  ];
  const note = stripControls(figures.counted.note);
  if (note !== "") lines.push(`Catatan: ${note}`);
  lines.push(separator);
  return `${lines.join("\n")}\n\n\n`;
}
