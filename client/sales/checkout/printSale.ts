// The after-sale print step comes from the receipts feature; checkout and the
// sales history import it from here.
export { printSale, salePrinter } from "../../receipts";
