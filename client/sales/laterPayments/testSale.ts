import type { ListedSale } from "./paymentForm";

/** A partly paid sale as the sales list shows it, for tests. */
export const testListedSale: ListedSale = {
  id: 10,
  reference_no: "SL/10",
  grand_total: 250000,
  paid: 150000,
  balance: 100000,
  payment_status: "partial",
};
