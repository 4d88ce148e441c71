// The after-sale print step comes from the receipts feature; checkout and the
// sales history import it from here.
export { printLocalReceipt, printSale, salePrinter } from "../../receipts";
