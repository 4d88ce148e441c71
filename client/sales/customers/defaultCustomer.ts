import type { PosConfig } from "../../core/api";
import { defaultCustomerOf } from "../../core/config/settle";
import { useWorkStore } from "../../core/state/work";

/** After a stored sale: the shop's default customer, or none when it names none. */
export function resetToDefaultCustomer(config: PosConfig | null): void {
  useWorkStore.getState().setCustomer(config ? defaultCustomerOf(config) : null);
}
