import type { KeyRule } from "../../core/keys/dispatcher";
import { toggleCatalogue } from "./catalogueState";

/** The catalogue's row of the key table. */
export const catalogueKeys = {
  toggle: {
    name: "F3: open or close the product catalogue",
    matches: (press) => press.key === "f3" && !press.alt && !press.ctrl,
    act: () => void toggleCatalogue(),
    effect: "take",
  },
} satisfies Record<string, KeyRule>;
