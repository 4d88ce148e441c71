import { create } from "zustand";
import type { CartLine } from "../../core/records/cartLine";
import { onSessionReset } from "../../core/frame/sessionReset";
import { addCartLine, removeLine, replaceLine } from "../cart/model/cartState";
import { useProductSearch, type PickOrigin } from "../search/state/searchState";
import { checkLineForSave } from "./lineEditorModel";

export const LINE_EDITOR_LAYER = "line-editor";

interface EditorState {
  /** The edited copy; null while the editor is closed. */
  line: CartLine | null;
  isNew: boolean;
  origin: PickOrigin;
  /** The excess-digit refusal, shown in the editor. */
  error: string;
}

export const useLineEditor = create<EditorState>()(() => ({
  line: null,
  isNew: false,
  origin: "pos",
  error: "",
}));

export function lineEditorOpen(): boolean {
  return useLineEditor.getState().line !== null;
}

/** Opens the editor on a copy; nothing reaches the cart before saving. */
export function openLineEditor(line: CartLine, isNew: boolean, origin: PickOrigin): void {
  useLineEditor.setState({ line: { ...line }, isNew, origin, error: "" });
}

export function closeLineEditor(): void {
  useLineEditor.setState({ line: null, isNew: false, error: "" });
}

export function editLine(change: (line: CartLine) => CartLine): void {
  const { line } = useLineEditor.getState();
  if (line) useLineEditor.setState({ line: change(line), error: "" });
}

/** Stores the edited line, or keeps the editor open with the excess-digit refusal. */
export function saveLineEditor(): void {
  const { line, isNew } = useLineEditor.getState();
  if (!line) return;
  const check = checkLineForSave(line);
  if (!check.ok) {
    useLineEditor.setState({ error: check.error });
    return;
  }
  if (isNew) addCartLine(check.line);
  else replaceLine(check.line);
  closeLineEditor();
}

/** " Hapus": an existing line goes at once, without a confirmation. */
export function deleteEditedLine(): void {
  const { line, isNew } = useLineEditor.getState();
  if (!line || isNew) return;
  removeLine(line.cartId);
  closeLineEditor();
}

/** The line editor for a cart line; the keyboard always opens it with origin "pos". */
export function editCartLine(line: CartLine | null, origin?: PickOrigin): void {
  if (!line) return;
  openLineEditor(line, false, origin ?? useProductSearch.getState().origin);
}

// A line of another session's cart is never saved into the next one.
onSessionReset((reset) => {
  if (reset.kind !== "reauth") closeLineEditor();
});
