import { topLayer } from "./stack";

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"]), [contenteditable="true"]';

export function focusables(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE));
}

const lastFocused = new Map<number, HTMLElement>();

export function rememberFocus(layerId: number, target: EventTarget): void {
  if (layerId !== 0 && target instanceof HTMLElement) lastFocused.set(layerId, target);
}

/** Focus into a layer: where it last was, else its autofocus field, else its first control. */
export function focusInto(root: HTMLElement): void {
  const id = Number(root.dataset.layerId ?? 0);
  const remembered = lastFocused.get(id);
  if (remembered && remembered.isConnected && root.contains(remembered)) {
    remembered.focus();
    return;
  }
  const preferred =
    root.querySelector<HTMLElement>("[data-autofocus]") ??
    focusables(root).find((element) => !element.closest(".modal-header")) ??
    focusables(root)[0] ??
    root.querySelector<HTMLElement>("section");
  preferred?.focus();
}

function topLayerElement(): HTMLElement | null {
  const top = topLayer();
  return top ? document.querySelector<HTMLElement>(`[data-layer-id="${top.id}"]`) : null;
}

/**
 * Keeps focus inside the top layer: focus that lands anywhere else (a click on
 * the page behind, a field focusing itself) is taken back. Returns a stop function.
 */
export function installFocusGuard(doc: Document = document): () => void {
  const onFocusIn = (event: FocusEvent) => {
    const layer = topLayerElement();
    const target = event.target;
    if (!layer || !(target instanceof Node) || layer.contains(target)) return;
    // The toast's close button may be clicked over a dialog.
    if (target instanceof Element && target.closest(".toast-region")) return;
    focusInto(layer);
  };
  doc.addEventListener("focusin", onFocusIn);
  return () => {
    doc.removeEventListener("focusin", onFocusIn);
    lastFocused.clear();
  };
}
