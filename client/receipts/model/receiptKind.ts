import { readLocal } from "../../core/storage";

/** How a sale receipt goes to the printer: a raster picture, or ESC/POS text. */
export type ReceiptKind = "image" | "text";

export const RECEIPT_KIND_KEY = "ruvel-receipt-kind";
export const DEFAULT_RECEIPT_KIND: ReceiptKind = "image";

export const RECEIPT_KIND_CHOICES: ReadonlyArray<{ value: ReceiptKind; label: string }> = [
  { value: "image", label: "Gambar" },
  { value: "text", label: "Teks" },
];

export function readReceiptKind(value: string | null): ReceiptKind {
  return value === "text" ? "text" : DEFAULT_RECEIPT_KIND;
}

/** The stored kind; anything but "text" prints the picture. */
export function storedReceiptKind(): ReceiptKind {
  return readReceiptKind(readLocal(RECEIPT_KIND_KEY));
}
