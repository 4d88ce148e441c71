import type { ReactNode } from "react";
import { createPortal } from "react-dom";

/**
 * Dialogs of the cashier screen render beside the work area, which turns inert
 * while a dialog is open; inside it they would be inert themselves.
 */
export function OutsideWorkArea({ children }: { children: ReactNode }) {
  const host = document.querySelector(".app") ?? document.body;
  return createPortal(children, host);
}
