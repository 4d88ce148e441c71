import type { KeyRule } from "../../core/keys/dispatcher";
import type { KeyPress } from "../../core/keys/keyPress";
import { productSearchField } from "./state/focus";

/** Nothing has the focus: the page itself does. */
function focusOnPage(focused: Element | null): boolean {
  return focused === null || focused === document.body || focused === document.documentElement;
}

/** One printable character, as a scanner or a person types it. */
function typesCharacter(press: KeyPress): boolean {
  return [...press.event.key].length === 1 && !press.ctrl && !press.alt && !press.meta;
}

/** The search field's rows of the key table. */
export const searchKeys = {
  typeIntoSearch: {
    name: "a character typed while nothing has the focus: it belongs to the product search field",
    matches: (press) => !press.dialogOpen && typesCharacter(press) && focusOnPage(press.focused),
    // Focus moves before the key's default action, so the character lands in the field.
    act: () => productSearchField()?.focus(),
    effect: "pass",
  },
} satisfies Record<string, KeyRule>;
