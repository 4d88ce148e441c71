import { decodeCartLines, type CartLine } from "./cartLine";
import { decodeCustomer, type Customer } from "./customer";
import { readRecord } from "./read";

export interface DecodedCartSnapshot {
  cart: CartLine[];
  /** Null when none was stored or the stored one has no id. */
  customer: Customer | null;
}

/**
 * A cart snapshot as the local store returns it (`cart` and `customer`, both
 * untyped): lines that name no product are dropped, the rest become cart lines.
 */
export function decodeCartSnapshot(snapshot: unknown): DecodedCartSnapshot {
  const record = readRecord(snapshot);
  return { cart: decodeCartLines(record.cart), customer: decodeCustomer(record.customer) };
}
