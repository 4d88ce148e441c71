import { create } from "zustand";
import type { CartLine } from "../../../core/records/cartLine";
import { onSessionReset } from "../../../core/frame/sessionReset";
import { useWorkStore } from "../../../core/state/work";
import { commitQty, mergeCartLine, stepQty, typeQty } from "./cartModel";

// What the cashier screen holds about the cart besides its lines: the active
// line, the quantity texts being typed, and the open confirmations. Lines are
// always addressed by `cartId`, never by a row index taken earlier.

interface CartUiState {
  active: number;
  /** Per `cartId`: digits typed into the line's quantity field, not yet committed. */
  pending: Record<string, string>;
  /** The line the remove confirmation asks about. */
  removing: { cartId: string; displayName: string } | null;
  clearing: boolean;
  notesOpen: boolean;
}

export const useCartUi = create<CartUiState>()(() => ({
  active: 0,
  pending: {},
  removing: null,
  clearing: false,
  notesOpen: false,
}));

function lines(): CartLine[] {
  return useWorkStore.getState().cart;
}

function updateLine(cartId: string, change: (line: CartLine) => CartLine): void {
  const cart = lines();
  const index = cart.findIndex((line) => line.cartId === cartId);
  if (index < 0) return;
  const next = [...cart];
  next[index] = change(cart[index]);
  useWorkStore.getState().setCart(next);
}

function dropPending(cartId: string): void {
  const pending = useCartUi.getState().pending;
  if (!(cartId in pending)) return;
  const rest = { ...pending };
  delete rest[cartId];
  useCartUi.setState({ pending: rest });
}

export function setActiveLine(index: number): void {
  const count = lines().length;
  useCartUi.setState({ active: Math.max(0, Math.min(count - 1, index)) });
}

/** The highlighted line, or the last one when the highlight lies beyond the end. */
export function activeLine(): CartLine | null {
  const cart = lines();
  if (cart.length === 0) return null;
  return cart[Math.min(useCartUi.getState().active, cart.length - 1)];
}

/** A new or picked line goes into the cart (merged with the same line) and becomes active. */
export function addCartLine(line: CartLine): CartLine {
  const next = mergeCartLine(lines(), line);
  useCartUi.setState({ active: 0 });
  useWorkStore.getState().setCart(next);
  return next[0];
}

/** An open order recalled: its lines replace the cart. */
export function replaceCart(next: CartLine[]): void {
  useCartUi.setState({ active: 0, pending: {} });
  useWorkStore.getState().setCart(next);
}

export function replaceLine(line: CartLine): void {
  updateLine(line.cartId, () => line);
}

export function removeLine(cartId: string): void {
  dropPending(cartId);
  useWorkStore.getState().setCart(lines().filter((line) => line.cartId !== cartId));
}

export function clearCart(): void {
  useCartUi.setState({ pending: {}, active: 0 });
  useWorkStore.getState().setCart([]);
}

export function stepLineQty(cartId: string, delta: 1 | -1): void {
  dropPending(cartId);
  updateLine(cartId, (line) => stepQty(line, delta));
}

export function stepActiveQty(delta: 1 | -1): void {
  const line = activeLine();
  if (line) stepLineQty(line.cartId, delta);
}

export function typeLineQty(cartId: string, typed: string): void {
  const line = lines().find((each) => each.cartId === cartId);
  if (!line) return;
  const result = typeQty(line, typed);
  useCartUi.setState((state) => ({ pending: { ...state.pending, [cartId]: result.pending } }));
  if (result.line !== line) updateLine(cartId, () => result.line);
}

export function commitLineQty(cartId: string): void {
  const pending = useCartUi.getState().pending[cartId];
  dropPending(cartId);
  updateLine(cartId, (line) => commitQty(line, pending));
}

// Confirmations. Each captures the line's `cartId` when it opens.

export function askRemoveLine(line: CartLine | null): void {
  if (!line) return;
  useCartUi.setState({ removing: { cartId: line.cartId, displayName: line.displayName } });
}

export function confirmRemoveLine(): void {
  const removing = useCartUi.getState().removing;
  useCartUi.setState({ removing: null });
  if (removing) removeLine(removing.cartId);
}

export function cancelRemoveLine(): void {
  useCartUi.setState({ removing: null });
}

export function askClearCart(): void {
  if (lines().length > 0) useCartUi.setState({ clearing: true });
}

export function confirmClearCart(): void {
  useCartUi.setState({ clearing: false });
  clearCart();
}

export function cancelClearCart(): void {
  useCartUi.setState({ clearing: false });
}

/** Keeps the active line inside the list whenever the number of lines changes. */
export function followCartLength(): () => void {
  return useWorkStore.subscribe((state, previous) => {
    if (state.cart.length === previous.cart.length) return;
    const { active } = useCartUi.getState();
    const clamped = Math.max(0, Math.min(state.cart.length - 1, active));
    if (clamped !== active) useCartUi.setState({ active: clamped });
  });
}

// Re-authentication keeps what the cashier was doing; any other session change
// closes the cart's questions, and another shop takes its staff note with it.
onSessionReset((reset) => {
  if (reset.kind === "reauth") return;
  useCartUi.setState({ active: 0, pending: {}, removing: null, clearing: false, notesOpen: false });
  if (reset.kind === "shopChange") useWorkStore.setState({ staffNote: "" });
});
