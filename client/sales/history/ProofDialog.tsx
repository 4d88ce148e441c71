import { Modal } from "../../core/ui/Modal";
import { OutsideWorkArea } from "../../core/ui/OutsideWorkArea";
import { closePaymentProof } from "./historyActions";
import { PROOF_LAYER, useHistory } from "./historyState";
import { CLOSE_ESC, PROOF_CLOSE_TITLE } from "./texts";

/** The payment proof picture, above the sale detail; Escape reaches its header's close button. */
export function ProofDialog() {
  const proof = useHistory((state) => state.proof);
  if (!proof) return null;
  return (
    <OutsideWorkArea>
      <Modal
        title={proof.name}
        name={PROOF_LAYER}
        level="overlay"
        testId="payment-proof"
        className="proof-dialog"
        onClose={closePaymentProof}
        closeTitle={PROOF_CLOSE_TITLE}
        returnFocusTo={() => null}
      >
        <div className="modal-body proof-body">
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
