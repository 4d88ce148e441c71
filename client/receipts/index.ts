// What the rest of the client uses from the receipts feature.
export { printLocalReceipt, printSale, type LocalReceipt } from "./printing/printSale";
export { salePrinter, usePrinterState } from "./printing/printerState";
export { loadPrinters, openCashDrawer } from "./printing/devices";
export { startReceipts } from "./startReceipts";
export { DeviceDialog, openDeviceDialog } from "./settings/DeviceDialog";
