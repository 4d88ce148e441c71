import type { KeyRule } from "../../core/keys/dispatcher";
import { toggleSalesPanel } from "./historyActions";

/** The sales list's row of the key table. */
export const historyKeys = {
  toggle: {
    name: "F4: open or close the sales list",
    matches: (press) => press.key === "f4" && !press.alt && !press.ctrl && !press.meta,
    act: () => void toggleSalesPanel(),
    effect: "take",
  },
} satisfies Record<string, KeyRule>;
