import { PlugZap } from "lucide-react";
import { useEffect } from "react";
import { create } from "zustand";
import { Modal } from "../../core/ui/Modal";
import { refreshPrinters, testDrawer } from "../printing/devices";
import { usePrinterState } from "../printing/printerState";
import { DEVICE_TEST_DRAWER, DEVICE_TITLE, DRAWER_OPENED, DRAWER_TEST_FAILED } from "../texts";
import { PrinterChoice } from "./PrinterChoice";

export const useDeviceDialog = create<{ open: boolean }>()(() => ({ open: false }));

export function openDeviceDialog(): void {
  useDeviceDialog.setState({ open: true });
}

function closeDeviceDialog(): void {
  useDeviceDialog.setState({ open: false });
}

function DeviceDialogBody() {
  const printer = usePrinterState((state) => state.printer);
  useEffect(() => {
    void refreshPrinters();
  }, []);
  return (
    <Modal
      title={DEVICE_TITLE}
      onClose={closeDeviceDialog}
      name="device-dialog"
      testId="device-dialog"
    >
      <div className="modal-body">
        <PrinterChoice />
        <div className="modal-actions">
          <button
            type="button"
            className="secondary"
            disabled={printer === ""}
            onClick={() => void testDrawer(DRAWER_OPENED, DRAWER_TEST_FAILED)}
          >
            <PlugZap size={16} aria-hidden="true" />
            {DEVICE_TEST_DRAWER}
          </button>
        </div>
      </div>
    </Modal>
  );
}

/** "Perangkat Kasir": printer choice and the drawer test, opened from the warehouse dialog. */
export function DeviceDialog() {
  const open = useDeviceDialog((state) => state.open);
  return open ? <DeviceDialogBody /> : null;
}
