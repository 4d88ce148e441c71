import { RotateCw } from "lucide-react";
import { useEffect } from "react";
import { useOfflineStore } from "../../core/status/offline";
import { Modal } from "../../core/ui/Modal";
import { OutsideWorkArea } from "../../core/ui/OutsideWorkArea";
import { recountOfflineQueue, resendOfflineSale, useOfflineQueueList } from "./offlineDelivery";
import { queueRows } from "./queuePanel";
import { OFFLINE_QUEUE_EMPTY, OFFLINE_QUEUE_TITLE, OFFLINE_RESEND } from "./texts";

export const OFFLINE_QUEUE_LAYER = "offline-queue";

const close = () => useOfflineStore.getState().setQueueOpen(false);

function QueueList() {
  const rows = queueRows(useOfflineQueueList((state) => state.sales));
  useEffect(() => void recountOfflineQueue(), []);
  return (
    <OutsideWorkArea>
      <Modal
        title={OFFLINE_QUEUE_TITLE}
        name={OFFLINE_QUEUE_LAYER}
        testId="offline-queue"
        onClose={close}
      >
        <div className="modal-body offline-queue" tabIndex={-1} data-autofocus>
          {rows.length === 0 ? (
            <p className="muted">{OFFLINE_QUEUE_EMPTY}</p>
          ) : (
            rows.map((row) => (
              <div
                key={row.id}
                className={`offline-queue-row${row.canResend ? " refused" : ""}`}
                data-testid="offline-queue-row"
              >
                <div>
                  <strong>{row.provisionalNumber}</strong>
                  <small>{row.soldAt}</small>
                </div>
                <span className="offline-queue-total">{row.total}</span>
                <span className="offline-queue-state">{row.state}</span>
                {row.canResend ? (
                  <button
                    type="button"
                    className="secondary"
                    onClick={() => void resendOfflineSale(row.id)}
                  >
                    <RotateCw size={14} aria-hidden="true" />
                    {OFFLINE_RESEND}
                  </button>
                ) : (
                  <span />
                )}
                {row.message !== "" && <p className="offline-queue-message">{row.message}</p>}
              </div>
            ))
          )}
        </div>
      </Modal>
    </OutsideWorkArea>
  );
}

/** "Antrian Offline": the sales sold offline that the shop has not stored yet. */
export function OfflineQueueDialog() {
  const open = useOfflineStore((state) => state.queueOpen);
  return open ? <QueueList /> : null;
}
