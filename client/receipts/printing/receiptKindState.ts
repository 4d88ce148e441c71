import { create } from "zustand";
import { writeLocal } from "../../core/storage";
import { RECEIPT_KIND_KEY, storedReceiptKind, type ReceiptKind } from "../model/receiptKind";

/** The chosen receipt kind, read once at start and stored on every change. */
export const useReceiptKind = create<{ kind: ReceiptKind }>()(() => ({
  kind: storedReceiptKind(),
}));

export function chooseReceiptKind(kind: ReceiptKind): void {
  writeLocal(RECEIPT_KIND_KEY, kind);
  useReceiptKind.setState({ kind });
}
