import { create } from "zustand";

// The open order the cart was loaded from. The next sale sends it as
// `delete_id` so the parked copy goes; it is dropped whenever the cart stops
// being that order (emptied, held, sold), so an unrelated sale never deletes it.

interface OpenOrderLink {
  loadedId: string;
}

export const useOpenOrderLink = create<OpenOrderLink>()(() => ({ loadedId: "" }));

export function loadedOpenOrderId(): string {
  return useOpenOrderLink.getState().loadedId;
}

export function setLoadedOpenOrder(id: string): void {
  useOpenOrderLink.setState({ loadedId: id });
}

export function forgetLoadedOpenOrder(): void {
  useOpenOrderLink.setState({ loadedId: "" });
}
