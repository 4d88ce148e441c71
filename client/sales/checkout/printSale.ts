// The after-sale print step. The receipts feature fills these in; until then
// no printer is chosen and printing reports nothing.

/** The chosen printer, else the one stored under "ruvel-printer", else "". */
export function salePrinter(): string {
  return "";
}

/** Prints a stored sale; reports its own result and never fails. */
export async function printSale(saleId: unknown, printer: string): Promise<void> {
  void saleId;
  void printer;
  await Promise.resolve();
}
