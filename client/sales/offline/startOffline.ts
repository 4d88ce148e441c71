import { useOfflineStore } from "../../core/status/offline";
import { OfflineModeSetting } from "./OfflineModeSetting";
import { startOfflineDelivery } from "./offlineDelivery";
import { addSettingsSection } from "../../core/ui/settingsSections";

/** The offline mode for the cashier screen's life: its setting and the delivery. */
export function startOffline(): () => void {
  const stops = [
    addSettingsSection({ order: 50, key: "offline-mode", Section: OfflineModeSetting }),
    startOfflineDelivery(),
  ];
  return () => {
    for (const stop of stops) stop();
    useOfflineStore.getState().setQueueOpen(false);
  };
}
