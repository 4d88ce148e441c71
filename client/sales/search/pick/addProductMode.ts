import { create } from "zustand";

// How a picked product reaches the cart: at once, or through the line editor.
export type AddProductMode = "direct" | "edit";

export const ADD_PRODUCT_MODE_KEY = "ruvel-pos-add-product-mode";

/** Anything stored other than "edit" reads as "direct". */
export function readAddProductMode(
  storage: Pick<Storage, "getItem"> | undefined = globalThis.localStorage,
): AddProductMode {
  try {
    return storage?.getItem(ADD_PRODUCT_MODE_KEY) === "edit" ? "edit" : "direct";
  } catch {
    return "direct";
  }
}

export function storeAddProductMode(
  mode: AddProductMode,
  storage: Pick<Storage, "setItem"> | undefined = globalThis.localStorage,
): void {
  try {
    storage?.setItem(ADD_PRODUCT_MODE_KEY, mode);
  } catch {
    // A full or refused storage keeps the choice for this run only.
  }
}

export const useAddProductMode = create<{ mode: AddProductMode }>()(() => ({
  mode: readAddProductMode(),
}));

/** The settings choice: applies at once and is stored immediately. */
export function setAddProductMode(mode: AddProductMode): void {
  storeAddProductMode(mode);
  useAddProductMode.setState({ mode });
}
