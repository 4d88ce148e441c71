import { create } from "zustand";
import type { CartLine } from "../../core/records/cartLine";
import type { PickOrigin } from "../search/searchState";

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
