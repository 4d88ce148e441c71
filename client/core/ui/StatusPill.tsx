import { useChromeStore } from "../state/chrome";
import type { ConnectionStatus } from "../status/connection";
import {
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

export function StatusPill() {
  const status = useChromeStore((state) => state.status);
  const look = LOOK[status];
  return (
    <span className={`status-pill status-${status}`} title={look.tooltip} data-testid="status-pill">
      <span className="status-dot" aria-hidden="true" />
      {look.word}
    </span>
  );
}
