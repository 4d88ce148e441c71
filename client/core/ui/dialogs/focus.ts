import { removeLayer, returnFocus, topLayer, topLayerElement } from "./stack";

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"]), [contenteditable="true"]';

export function focusables(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE));
}

const lastFocused = new Map<number, HTMLElement>();

export function rememberFocus(layerId: number, target: EventTarget): void {
  if (layerId !== 0 && target instanceof HTMLElement) lastFocused.set(layerId, target);
}

/** How many layers have a remembered focus (a closed layer must not keep its elements). */
export function rememberedFocusCount(): number {
  return lastFocused.size;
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

/** A side panel's control that opened a dialog gets the focus back when it closes. */
function openerInPanel(opener: Element | null | undefined): HTMLElement | null {
  if (!(opener instanceof HTMLElement) || !opener.isConnected) return null;
  return opener.closest(".side-panel") ? opener : null;
}

/**
 * Takes a layer off the stack and gives the focus back: to the element that
 * opened it when a dialog lies below (so that dialog's own keys work at once),
 * else into the dialog below, else where its owner said (the scan field when
 * it said nothing). Closing twice is harmless.
 */
export function closeLayer(id: number): void {
  // Else the closed layer's element stays, and with it the whole dialog, for the rest of the day.
  lastFocused.delete(id);
  const wasTop = topLayer()?.id === id;
  const entry = removeLayer(id);
  if (!entry || !wasTop) return;
  const below = topLayerElement();
  if (below) {
    // The layer below stays inert until React renders it again, and an inert
    // element refuses focus: lift it now, it is the top layer already.
    below.removeAttribute("inert");
    const opener = entry.opener;
    if (opener instanceof HTMLElement && opener.isConnected && below.contains(opener)) {
      opener.focus();
    } else {
      focusInto(below);
    }
    return;
  }
  if (topLayer()) return;
  const target = entry.returnFocus?.() ?? openerInPanel(entry.opener);
  // After React has committed the close, so the target is mounted and enabled.
  queueMicrotask(() => returnFocus(target));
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
