import type { KeyRule } from "../../core/keys/dispatcher";
import type { KeyPress } from "../../core/keys/keyPress";
import { isNominalKind } from "../../core/format/txnKind";
import { isTopLayer } from "../../core/ui/dialogs/stack";
import {
  LINE_EDITOR_LAYER,
  closeLineEditor,
  editLine,
  saveLineEditor,
  useLineEditor,
} from "./editorState";
import { stepEditorQty, stepUnit } from "./lineEditorModel";

const editorOpen = () => isTopLayer(LINE_EDITOR_LAYER);

// A serial number may hold "+" and "-"; the quantity keys leave that field alone.
const inSerialField = (press: KeyPress) =>
  press.focused instanceof HTMLInputElement && press.focused.name === "editor-serial";

const stepsQuantity = (press: KeyPress) =>
  editorOpen() &&
  !press.ctrl &&
  !press.alt &&
  !press.meta &&
  !inSerialField(press) &&
  !isNominalKind(useLineEditor.getState().line);

/** The line editor's rows of the key table. */
export const editorKeys = {
  stepUnit: {
    name: "Line editor, ArrowUp / ArrowDown: previous / next unit",
    matches: (press) => (press.key === "arrowup" || press.key === "arrowdown") && editorOpen(),
    act: (press) => editLine((line) => stepUnit(line, press.key === "arrowup" ? -1 : 1)),
    effect: "take",
  },
  save: {
    name: "Line editor, Enter (not on a button or list): save",
    matches: (press) =>
      press.key === "enter" &&
      editorOpen() &&
      !press.event.isComposing &&
      !(press.focused instanceof HTMLButtonElement || press.focused instanceof HTMLSelectElement),
    // Taken even when repeated, so a held Enter saves once and reaches nothing else.
    act: (press) => {
      if (!press.repeat) saveLineEditor();
    },
    effect: "take",
  },
  qtyUp: {
    name: "Line editor, plus: quantity + 1",
    matches: (press) =>
      (press.key === "+" || press.event.code === "NumpadAdd") && stepsQuantity(press),
    act: () => editLine((line) => stepEditorQty(line, 1)),
    effect: "take",
  },
  qtyDown: {
    name: "Line editor, minus: quantity − 1",
    matches: (press) =>
      (press.key === "-" || press.event.code === "NumpadSubtract") && stepsQuantity(press),
    act: () => editLine((line) => stepEditorQty(line, -1)),
    effect: "take",
  },
  close: {
    name: "Line editor, F6: close without saving",
    matches: (press) => press.key === "f6" && editorOpen(),
    act: closeLineEditor,
    effect: "take",
  },
} satisfies Record<string, KeyRule>;
