import { X } from "lucide-react";
import type { KeyboardEvent } from "react";
import { Modal } from "../../core/ui/Modal";
import { OutsideWorkArea } from "../ui/OutsideWorkArea";
import { closePaymentProof } from "./historyActions";
import { PROOF_LAYER, useHistory } from "./historyState";
import { CLOSE_ESC, PROOF_CLOSE_TITLE } from "./texts";

/** The payment proof picture, above the sale detail. */
export function ProofDialog() {
  const proof = useHistory((state) => state.proof);
  if (!proof) return null;
  function onKeyDown(event: KeyboardEvent<HTMLDivElement>) {
    if (event.key !== "Escape") return;
    event.preventDefault();
    closePaymentProof();
  }
  return (
    <OutsideWorkArea>
      <Modal
        title={proof.name}
        name={PROOF_LAYER}
        level="overlay"
        testId="payment-proof"
        className="proof-dialog"
        onClose={closePaymentProof}
        closeButton={false}
        returnFocusTo={() => null}
      >
        <div className="modal-body proof-body" onKeyDown={onKeyDown}>
          <button
            type="button"
            className="icon-button proof-close"
            title={PROOF_CLOSE_TITLE}
            aria-label={PROOF_CLOSE_TITLE}
            onClick={closePaymentProof}
          >
            <X size={18} aria-hidden="true" />
          </button>
          <img src={proof.src} alt={proof.name} className="proof-picture" />
          <div className="modal-actions">
            <button type="button" className="primary" onClick={closePaymentProof}>
              {CLOSE_ESC}
            </button>
          </div>
        </div>
      </Modal>
    </OutsideWorkArea>
  );
}
