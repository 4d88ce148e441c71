// Every user-visible text of selling offline, byte for byte.

export const OFFLINE_MODE_SECTION = "Mode offline";
export const OFFLINE_MODE_CHECKBOX = "Tetap berjualan saat server tidak terjangkau";
export const OFFLINE_QUEUE_TITLE = "Antrian Offline";
export const OFFLINE_REFUSED_STATE = "Gagal";
export const OFFLINE_RESEND = "Kirim ulang";
/** The refusal text when the backend's answer gave none. */
export const OFFLINE_SALE_REFUSED = "Penjualan gagal disimpan.";

/** The line a queued sale's staff note gains, to match the paper receipt to the stored sale. */
export function soldOfflineNote(localDateTime: string, provisionalNumber: string): string {
  return `Dijual offline ${localDateTime} · ${provisionalNumber}`;
}

/** The line above the shop name on a receipt printed from local data. */
export const OFFLINE_RECEIPT_HEADING = "OFFLINE";
export const OFFLINE_QUEUE_FAILED = "Penjualan offline gagal disimpan di perangkat.";
export const offlineSaleStored = (provisionalNumber: string) =>
  `Penjualan offline ${provisionalNumber} tersimpan · menyiapkan struk…`;
export const offlineSaleStoredNoPrinter = (provisionalNumber: string) =>
  `Penjualan offline ${provisionalNumber} tersimpan. Printer belum dipilih.`;

/** The settings panel's button that shows the queue. */
export const OFFLINE_QUEUE_OPEN = "Antrian Offline";
export const OFFLINE_MODE_HINT =
  "Penjualan tunai disimpan di perangkat ini dan dikirim begitu server menjawab lagi.";
export const OFFLINE_QUEUED_STATE = "Menunggu";
export const OFFLINE_SENDING_STATE = "Mengirim…";
export const OFFLINE_QUEUE_EMPTY = "Tidak ada penjualan offline yang menunggu.";
/** After a delivery in which the shop refused sales: they wait in "Antrian Offline". */
export function offlineSalesRefused(count: number): string {
  return `${count} penjualan offline ditolak server · lihat Antrian Offline.`;
}
