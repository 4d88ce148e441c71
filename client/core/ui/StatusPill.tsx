import { useChromeStore } from "../state/chrome";
import type { ConnectionStatus } from "../status/connection";
import { useOfflineStore } from "../status/offline";
import {
  OFFLINE_QUEUE_TOOLTIP,
  offlineQueuedPill,
  STATUS_CHECKING,
  STATUS_CHECKING_TOOLTIP,
  STATUS_OFFLINE,
  STATUS_OFFLINE_TOOLTIP,
  STATUS_ONLINE,
  STATUS_ONLINE_TOOLTIP,
} from "../texts";

const LOOK: Record<ConnectionStatus, { word: string; tooltip: string }> = {
  checking: { word: STATUS_CHECKING, tooltip: STATUS_CHECKING_TOOLTIP },
  online: { word: STATUS_ONLINE, tooltip: STATUS_ONLINE_TOOLTIP },
  offline: { word: STATUS_OFFLINE, tooltip: STATUS_OFFLINE_TOOLTIP },
};

/** The word on the pill: the connection, or how many sales sold offline still wait. */
export function pillWord(status: ConnectionStatus, waiting: number): string {
  return waiting > 0 ? offlineQueuedPill(waiting) : LOOK[status].word;
}

export function StatusPill() {
  const status = useChromeStore((state) => state.status);
  const waiting = useOfflineStore((state) => state.waiting);
  // Only a till that sells offline (or still holds such sales) has a queue to show.
  const opensQueue = useOfflineStore(
    (state) => state.modeOn || state.waiting > 0 || state.failed > 0,
  );
  const className = `status-pill status-${status}`;
  const content = (
    <>
      <span className="status-dot" aria-hidden="true" />
      {pillWord(status, waiting)}
    </>
  );
  if (!opensQueue) {
    return (
      <span className={className} title={LOOK[status].tooltip} data-testid="status-pill">
        {content}
      </span>
    );
  }
  return (
    <button
      type="button"
      className={`${className} opens-queue`}
      title={`${LOOK[status].tooltip} · ${OFFLINE_QUEUE_TOOLTIP}`}
      data-testid="status-pill"
      onClick={() => useOfflineStore.getState().setQueueOpen(true)}
    >
      {content}
    </button>
  );
}
