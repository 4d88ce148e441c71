import { returnFocus } from "../../../core/ui/dialogs/stack";
import type { PickOrigin } from "./searchState";

export const PRODUCT_SEARCH_SELECTOR = 'input[name="product-search"]';
/** The catalogue panel's filter field. */
export const CATALOG_SEARCH_SELECTOR = 'input[name="catalog-search"]';

export function productSearchField(): HTMLInputElement | null {
  return document.querySelector<HTMLInputElement>(PRODUCT_SEARCH_SELECTOR);
}

/** After a pick: back to where it came from, unless a dialog owns the focus now. */
export function focusAfterPick(origin: PickOrigin): void {
  const target =
    origin === "catalog" ? document.querySelector<HTMLElement>(CATALOG_SEARCH_SELECTOR) : null;
  returnFocus(target ?? productSearchField());
}
