import { create } from "zustand";
import type { CustomerRecord } from "../store/localStore";

// The cashier's work in progress. The cart features fill in the line shape and
// the editing actions; the frame restores and saves it per shop.
interface WorkState {
  cart: unknown[];
  customer: CustomerRecord | null;
  /** The customer came from the cart snapshot; the default customer must not replace it. */
  customerRestored: boolean;
  cartRestored: boolean;
  note: string;
  setCart(cart: unknown[]): void;
  setCustomer(customer: CustomerRecord | null): void;
  setNote(note: string): void;
}

export const useWorkStore = create<WorkState>()((set) => ({
  cart: [],
  customer: null,
  customerRestored: false,
  cartRestored: false,
  note: "",
  setCart: (cart) => set({ cart }),
  setCustomer: (customer) => set({ customer }),
  setNote: (note) => set({ note }),
}));
