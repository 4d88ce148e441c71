import type { ReactNode } from "react";
import { createPortal } from "react-dom";

/** Dialogs render beside the work area, which turns inert while a dialog is open. */
export function OutsideWorkArea({ children }: { children: ReactNode }) {
  const host = document.querySelector(".app") ?? document.body;
  return createPortal(children, host);
}
