import { useState } from "react";
import { showToast } from "../../core/state/chrome";
import { useWorkStore } from "../../core/state/work";
import { Modal } from "../../core/ui/Modal";
import {
  CLEAR_CART_HEADING,
  CLEAR_CART_TEXT,
  NOTE_CUSTOMER_LABEL,
  NOTE_CUSTOMER_PLACEHOLDER,
  NOTE_STAFF_LABEL,
  NOTE_STAFF_PLACEHOLDER,
  NOTES_CANCEL,
  NOTES_EMPTY,
  NOTES_HEADING,
  NOTES_SAVE,
  NOTES_SAVED,
  REMOVE_LINE_HEADING,
  REMOVE_LINE_TEXT_SUFFIX,
} from "../ui/texts";
import { ConfirmDialog } from "../ui/ConfirmDialog";
import { OutsideWorkArea } from "../../core/ui/OutsideWorkArea";
import {
  cancelClearCart,
  cancelRemoveLine,
  confirmClearCart,
  confirmRemoveLine,
  useCartUi,
} from "./model/cartState";

export const REMOVE_LINE_LAYER = "remove-line-confirm";
export const CLEAR_CART_LAYER = "clear-cart-confirm";
export const NOTES_LAYER = "sale-notes";

function NotesDialog() {
  const [note, setNote] = useState(() => useWorkStore.getState().note);
  const [staffNote, setStaffNote] = useState(() => useWorkStore.getState().staffNote);
  const close = () => useCartUi.setState({ notesOpen: false });
  function save() {
    useWorkStore.getState().setNotes(note.trim(), staffNote.trim());
    close();
    showToast(NOTES_SAVED);
  }
  return (
    <OutsideWorkArea>
      <Modal title={NOTES_HEADING} name={NOTES_LAYER} onClose={close} testId="notes-dialog">
        <div className="modal-body">
          <label className="field">
            <span>{NOTE_CUSTOMER_LABEL}</span>
            <textarea
              name="sale-note"
              rows={3}
              data-autofocus
              placeholder={NOTE_CUSTOMER_PLACEHOLDER}
              value={note}
              onChange={(event) => setNote(event.target.value)}
            />
          </label>
          <label className="field">
            <span>{NOTE_STAFF_LABEL}</span>
            <textarea
              name="staff-note"
              rows={3}
              placeholder={NOTE_STAFF_PLACEHOLDER}
              value={staffNote}
              onChange={(event) => setStaffNote(event.target.value)}
            />
          </label>
          <div className="modal-actions">
            <button
              type="button"
              className="secondary"
              onClick={() => {
                setNote("");
                setStaffNote("");
              }}
            >
              {NOTES_EMPTY}
            </button>
            <button type="button" className="secondary" onClick={close}>
              {NOTES_CANCEL}
            </button>
            <button type="button" className="primary" onClick={save}>
              {NOTES_SAVE}
            </button>
          </div>
        </div>
      </Modal>
    </OutsideWorkArea>
  );
}

/** The cart's confirmations and the notes dialog, each a layer of the dialog stack. */
export function CartDialogs() {
  const removing = useCartUi((state) => state.removing);
  const clearing = useCartUi((state) => state.clearing);
  const notesOpen = useCartUi((state) => state.notesOpen);
  return (
    <>
      {removing && (
        <ConfirmDialog
          name={REMOVE_LINE_LAYER}
          testId="remove-line-dialog"
          heading={REMOVE_LINE_HEADING}
          text={removing.displayName + REMOVE_LINE_TEXT_SUFFIX}
          onConfirm={confirmRemoveLine}
          onCancel={cancelRemoveLine}
        />
      )}
      {clearing && (
        <ConfirmDialog
          name={CLEAR_CART_LAYER}
          testId="clear-cart-dialog"
          heading={CLEAR_CART_HEADING}
          text={CLEAR_CART_TEXT}
          onConfirm={confirmClearCart}
          onCancel={cancelClearCart}
        />
      )}
      {notesOpen && <NotesDialog />}
    </>
  );
}
