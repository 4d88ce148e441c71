import { create } from "zustand";
import { addSnapshotPart } from "../../../core/frame/cartPersistence";
import { readText } from "../../../core/records/read";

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

// The link is part of the cart, so it is kept with the shop's cart snapshot: a
// restart restores it with the lines it belongs to.
export const OPEN_ORDER_PART = "openOrder";

addSnapshotPart(OPEN_ORDER_PART, {
  read: loadedOpenOrderId,
  restore: (value) => setLoadedOpenOrder(readText(value)),
  subscribe: (changed) =>
    useOpenOrderLink.subscribe((state, previous) => {
      if (state.loadedId !== previous.loadedId) changed();
    }),
});
