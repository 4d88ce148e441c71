import { create } from "zustand";

// Every dialog of the screen is a layer on one stack. Only the top layer takes
// focus, Escape and Enter; everything under it is inert. Side panels are not
// layers. Bottom to top: dialogs, then the context menu and picture viewer,
// then re-authentication. The toast sits between dialogs and overlays on screen
// but never takes focus, so it is not on the stack.
export const LAYER_LEVELS = ["dialog", "overlay", "reauth"] as const;
export type LayerLevel = (typeof LAYER_LEVELS)[number];

export interface LayerEntry {
  id: number;
  /** The name key rules ask about ("logout-confirm"); anonymous layers have none. */
  name?: string;
  level: LayerLevel;
  /** Where focus goes when this layer closes; the scan field when absent. */
  returnFocus?: () => HTMLElement | null | undefined;
  /** The layer closes itself on Escape (a context menu), so Escape's last step leaves the page alone. */
  closesOnEscape?: boolean;
  /**
   * What had the focus when the layer opened: the button that was clicked, or
   * the dialog below when one of its keys opened this layer. Focus goes back
   * there when this layer closes over another dialog.
   */
  opener?: Element | null;
}

interface StackState {
  /** Bottom to top. */
  layers: LayerEntry[];
}

export const useDialogStack = create<StackState>()(() => ({ layers: [] }));

let nextId = 1;

function rank(level: LayerLevel): number {
  return LAYER_LEVELS.indexOf(level);
}

/** Puts a layer on the stack above every layer of its level and below higher levels. */
export function pushLayer(entry: Omit<LayerEntry, "id" | "opener">): number {
  const id = nextId++;
  const opener = typeof document === "undefined" ? null : document.activeElement;
  const layers = [...useDialogStack.getState().layers];
  let at = layers.length;
  while (at > 0 && rank(layers[at - 1].level) > rank(entry.level)) at -= 1;
  layers.splice(at, 0, { ...entry, id, opener });
  useDialogStack.setState({ layers });
  return id;
}

/** Takes a layer off the stack; closing twice is harmless. Returns the removed entry. */
export function removeLayer(id: number): LayerEntry | null {
  const layers = useDialogStack.getState().layers;
  const entry = layers.find((layer) => layer.id === id) ?? null;
  if (entry) useDialogStack.setState({ layers: layers.filter((layer) => layer.id !== id) });
  return entry;
}

export function topLayer(): LayerEntry | null {
  const layers = useDialogStack.getState().layers;
  return layers.length > 0 ? layers[layers.length - 1] : null;
}

/** The top layer's element on the page, or null when no layer is open or rendered. */
export function topLayerElement(): HTMLElement | null {
  const top = topLayer();
  return top ? document.querySelector<HTMLElement>(`[data-layer-id="${top.id}"]`) : null;
}

/** "A dialog is open", read from state at the moment of asking. */
export function dialogOpen(): boolean {
  return useDialogStack.getState().layers.length > 0;
}

export function isLayerOpen(name: string): boolean {
  return useDialogStack.getState().layers.some((layer) => layer.name === name);
}

/** The named layer is open and nothing lies above it. */
export function isTopLayer(name: string): boolean {
  return topLayer()?.name === name;
}

// Where the next wedge scan is read. The cashier screen registers its product
// search field; before that (sign-in screen) there is nowhere to return to.
let homeFocus: () => HTMLElement | null | undefined = () => null;

export function setHomeFocus(find: () => HTMLElement | null | undefined): () => void {
  homeFocus = find;
  return () => {
    if (homeFocus === find) homeFocus = () => null;
  };
}

/** Focuses the scan field (or the given element), unless a dialog now owns the focus. */
export function returnFocus(target?: HTMLElement | null): void {
  if (dialogOpen()) return;
  const element = target && target.isConnected ? target : homeFocus();
  element?.focus();
}

/** For tests: an empty stack. */
export function resetDialogStack(): void {
  useDialogStack.setState({ layers: [] });
}
