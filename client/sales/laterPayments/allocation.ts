import type { Id } from "../../core/api/encodings";
import type { OpenSale } from "./paymentForm";

// How a payment larger than its sale's balance is spread over the customer's
// other open sales.

export interface AllocationEntry extends OpenSale {
  /** The part of this payment assigned to the sale. */
  amount: number;
  selected: boolean;
}

/** In the given order, each sale takes what it owes until the payment is used up. */
export function allocate(openSales: readonly OpenSale[], amount: number): AllocationEntry[] {
  let rest = Math.max(0, amount);
  return openSales.map((sale) => {
    const balance = Math.max(0, sale.balance);
    const part = Math.min(balance, rest);
    rest -= part;
    return { ...sale, balance, amount: part, selected: part > 0 };
  });
}

/** Ticking assigns up to the whole payment; unticking assigns nothing. */
export function tickEntry(
  entries: readonly AllocationEntry[],
  index: number,
  selected: boolean,
  paymentAmount: number,
): AllocationEntry[] {
  return entries.map((entry, at) =>
    at !== index
      ? entry
      : {
          ...entry,
          selected,
          amount: selected ? Math.min(entry.balance, Math.max(0, paymentAmount)) : 0,
        },
  );
}

export function typeEntryAmount(
  entries: readonly AllocationEntry[],
  index: number,
  typed: number,
): AllocationEntry[] {
  const amount = Number.isFinite(typed) ? Math.max(0, Math.trunc(typed)) : 0;
  return entries.map((entry, at) => (at !== index ? entry : { ...entry, amount }));
}

export interface Allocation {
  sale_id: Id;
  amount: number;
}

export function selectedAllocations(entries: readonly AllocationEntry[]): Allocation[] {
  return entries
    .filter((entry) => entry.selected && entry.amount > 0)
    .map((entry) => ({ sale_id: entry.sale_id, amount: entry.amount }));
}

/** Why an overpayment cannot be saved as allocated, or null when it can. */
export function allocationProblem(
  allocations: readonly Allocation[],
  amount: number,
): "two-sales" | "sum" | null {
  if (allocations.length < 2) return "two-sales";
  const sum = allocations.reduce((total, entry) => total + entry.amount, 0);
  return sum === amount ? null : "sum";
}
