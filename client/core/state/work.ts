import { create } from "zustand";
import { withUniqueCartIds, type CartLine } from "../records/cartLine";
import type { CustomerRecord } from "../store/localStore";

// The cashier's work in progress; the frame restores and saves the cart and
// customer per shop.
interface WorkState {
  /** Index 0 is the top of the list: the newest or most recently merged line. */
  cart: CartLine[];
  customer: CustomerRecord | null;
  /** The customer came from the cart snapshot; the default customer must not replace it. */
  customerRestored: boolean;
  cartRestored: boolean;
  /** For the customer (sent as `pos_note`). */
  note: string;
  /** Internal (sent as `staff_note`). */
  staffNote: string;
  /** Replaces the lines; a repeated `cartId` gets a suffix so every line stays addressable. */
  setCart(cart: CartLine[]): void;
  setCustomer(customer: CustomerRecord | null): void;
  setNote(note: string): void;
  setNotes(note: string, staffNote: string): void;
}

export const useWorkStore = create<WorkState>()((set) => ({
  cart: [],
  customer: null,
  customerRestored: false,
  cartRestored: false,
  note: "",
  staffNote: "",
  setCart: (cart) => set({ cart: withUniqueCartIds(cart) }),
  setCustomer: (customer) => set({ customer }),
  setNote: (note) => set({ note }),
  setNotes: (note, staffNote) => set({ note, staffNote }),
}));
