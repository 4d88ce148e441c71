import { useEffect, useRef } from "react";
import { showToast } from "../../core/state/chrome";
import { Modal } from "../../core/ui/Modal";
import { OutsideWorkArea } from "../../core/ui/OutsideWorkArea";
import { productSearchField } from "../search/state/focus";
import { setSearchText } from "../search/productSearch";
import { cameraFailureText, startScan, type ScanSession } from "./cameraSession";
import { closeScanner, loadDecoder, setCameraStop, useScanner } from "./scannerState";
import { BARCODE_READ_PREFIX, SCANNER_CLOSE, SCANNER_GUIDE, SCANNER_TITLE } from "./texts";

export const SCANNER_LAYER = "camera-scanner";

/** The camera scanner: the first barcode read becomes the product search text. */
export function ScannerDialog() {
  const open = useScanner((state) => state.open);
  if (!open) return null;
  return <ScannerBody />;
}

function ScannerBody() {
  const error = useScanner((state) => state.error);
  const cameraId = useScanner((state) => state.cameraId);
  const videoRef = useRef<HTMLVideoElement>(null);

  // A change of camera while open restarts with the new one.
  useEffect(() => {
    let session: ScanSession | null = null;
    let closed = false;
    useScanner.setState({ error: "" });
    loadDecoder().then(
      (decoder) => {
        const video = videoRef.current;
        if (closed || !video) return;
        session = startScan({
          decoder,
          video,
          cameraId,
          onText: (text) => {
            closeScanner();
            setSearchText(text);
            showToast(`${BARCODE_READ_PREFIX}${text}`);
            queueMicrotask(() => productSearchField()?.focus());
          },
          onError: (text) => useScanner.setState({ error: text }),
        });
        setCameraStop(session.stop);
      },
      (failure: unknown) => {
        if (!closed) useScanner.setState({ error: cameraFailureText(failure) });
      },
    );
    return () => {
      closed = true;
      session?.stop();
      setCameraStop(null);
    };
  }, [cameraId]);

  return (
    <OutsideWorkArea>
      <Modal
        title={SCANNER_TITLE}
        name={SCANNER_LAYER}
        testId="scanner-dialog"
        className="scanner-dialog"
        onClose={closeScanner}
      >
        <div className="modal-body">
          <div className="scanner-view">
            <video ref={videoRef} muted playsInline data-testid="scanner-video" />
            <div className="scanner-guide" aria-hidden="true" />
          </div>
          {error ? (
            <p className="error-box" role="alert">
              {error}
            </p>
          ) : (
            <p className="field-hint">{SCANNER_GUIDE}</p>
          )}
          <div className="modal-actions">
            <button type="button" className="secondary" onClick={closeScanner}>
              {SCANNER_CLOSE}
            </button>
          </div>
        </div>
      </Modal>
    </OutsideWorkArea>
  );
}
