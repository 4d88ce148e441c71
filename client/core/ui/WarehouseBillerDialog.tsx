import { Printer } from "lucide-react";
import { showToast, useChromeStore } from "../state/chrome";
import { useConfigStore } from "../state/config";
import { useSessionStore } from "../state/session";
import { savePreferences } from "../store/localStore";
import {
  BILLER_LABEL,
  PREFERENCES_SAVE_FAILED,
  PRINTER_SETTINGS,
  SAVE,
  WAREHOUSE_BILLER_TITLE,
  WAREHOUSE_LABEL,
} from "../texts";
import { Modal } from "./Modal";
import { failureText } from "../api/failure";

function label(entry: Record<string, unknown>, ...members: string[]): string {
  for (const member of members) {
    const value = entry[member];
    if (value !== undefined && value !== null && String(value) !== "") return String(value);
  }
  return "";
}

/** Each change takes effect at once and is remembered for this shop and cashier. */
function choose(change: { warehouseId?: string; billerId?: string }) {
  const config = useConfigStore.getState();
  const host = useSessionStore.getState().session?.host;
  const next = {
    warehouseId: change.warehouseId ?? config.warehouseId,
    billerId: change.billerId ?? config.billerId,
  };
  useConfigStore.setState(next);
  if (!host) return;
  savePreferences(host, config.userKey, next).catch((failure: unknown) =>
    showToast(failureText(failure, PREFERENCES_SAVE_FAILED, { hostText: false })),
  );
}

export function WarehouseBillerDialog({ onPrinterSettings }: { onPrinterSettings?: () => void }) {
  const config = useConfigStore((state) => state.config);
  const warehouseId = useConfigStore((state) => state.warehouseId);
  const billerId = useConfigStore((state) => state.billerId);
  const close = () => useChromeStore.setState({ warehouseDialogOpen: false });
  const warehouses = (config?.warehouses ?? []) as Array<Record<string, unknown>>;
  const billers = (config?.billers ?? []) as Array<Record<string, unknown>>;
  return (
    <Modal title={WAREHOUSE_BILLER_TITLE} onClose={close} testId="warehouse-biller-dialog">
      <div className="modal-body">
        <label className="field">
          <span>{WAREHOUSE_LABEL}</span>
          <select
            value={warehouseId}
            onChange={(event) => choose({ warehouseId: event.target.value })}
          >
            {warehouseId === "" && <option value="" />}
            {warehouses.map((entry) => (
              <option key={String(entry.id)} value={String(entry.id)}>
                {label(entry, "name", "code")}
              </option>
            ))}
          </select>
        </label>
        <label className="field">
          <span>{BILLER_LABEL}</span>
          <select value={billerId} onChange={(event) => choose({ billerId: event.target.value })}>
            {billerId === "" && <option value="" />}
            {billers.map((entry) => (
              <option key={String(entry.id)} value={String(entry.id)}>
                {label(entry, "name")}
              </option>
            ))}
          </select>
        </label>
        <div className="modal-actions">
          <button type="button" className="secondary" onClick={onPrinterSettings}>
            <Printer size={16} aria-hidden="true" />
            {PRINTER_SETTINGS}
          </button>
          <button type="button" className="primary" onClick={close}>
            {SAVE}
          </button>
        </div>
      </div>
    </Modal>
  );
}
