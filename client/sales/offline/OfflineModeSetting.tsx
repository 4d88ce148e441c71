import { ListOrdered } from "lucide-react";
import { useOfflineStore } from "../../core/status/offline";
import { SettingsSection } from "../../core/ui/SettingsPanel";
import {
  OFFLINE_MODE_CHECKBOX,
  OFFLINE_MODE_HINT,
  OFFLINE_MODE_SECTION,
  OFFLINE_QUEUE_OPEN,
} from "./texts";

/** The cashier's choice to keep selling through an outage, and the way to the queue. */
export function OfflineModeSetting() {
  const modeOn = useOfflineStore((state) => state.modeOn);
  return (
    <SettingsSection title={OFFLINE_MODE_SECTION}>
      <label className="check">
        <input
          name="offline-mode"
          type="checkbox"
          checked={modeOn}
          onChange={(event) => useOfflineStore.getState().setMode(event.target.checked)}
        />
        <span>{OFFLINE_MODE_CHECKBOX}</span>
      </label>
      <small className="field-hint">{OFFLINE_MODE_HINT}</small>
      <button
        type="button"
        className="secondary"
        onClick={() => useOfflineStore.getState().setQueueOpen(true)}
      >
        <ListOrdered size={16} aria-hidden="true" />
        {OFFLINE_QUEUE_OPEN}
      </button>
    </SettingsSection>
  );
}
