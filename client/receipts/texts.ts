// Every text of the receipts feature, as the cashier and the customer read it.

export const DEFAULT_SHOP_NAME = "Ruvel POS";
export const DEFAULT_PRODUCT_NAME = "Produk";
export const DEFAULT_PAYMENT_METHOD = "Cash";
export const NOMINAL_UNIT = "Rp";
export const THANK_YOU = "Terima kasih";
export const PRINT_DATA_UNAVAILABLE = "Data cetak penjualan tidak tersedia.";

// Receipt block
export const REF_LABEL = "No. Ref:";
export const DATE_LABEL = "Tanggal:";
export const CUSTOMER_LABEL = "Customer:";
export const HEAD_ITEM = "Item / Qty";
export const HEAD_PRICE = "Harga";
export const HEAD_TOTAL = "Total";
export const ITEMS_PREFIX = "Item: ";
export const TOTAL_PREFIX = "Total: ";
export const PRODUCT_DISCOUNT = "Total Diskon Item";
export const ORDER_DISCOUNT = "Diskon";
export const PRODUCT_TAX = "Pajak Item";
export const ORDER_TAX = "Pajak";
export const SHIPPING = "Pengiriman";
export const GRAND_TOTAL = "GRAND TOTAL";
export const RECEIVED_BY = "Pembayaran Diterima:";
export const PAYMENT_NOTE_PREFIX = "Catatan pembayaran: ";
export const CHANGE = "Kembalian";
export const SHORT = "Kurang Bayar";
export const TOTAL_DEBT = "Total Kurang Bayar";
export const DUE_DATE_LABEL = "Jatuh tempo:";
export const ASK_FOR_UPDATE = "Saat Pembayaran Mintalah Update Struk";
export const POINTS_EARNED = "Poin Didapat:";
export const POINTS_TOTAL = "Total poin:";

// Rendering and printing
export const RENDER_NO_DOCUMENT = "Dokumen render struk tidak tersedia.";
export const RENDER_TIMEOUT = "Render gambar struk tidak selesai.";
export const HOST_TIMEOUT = "Printer gambar tidak merespons.";
export const TEXT_HOST_TIMEOUT = "Printer tidak merespons.";

// Print orchestration
export const CHOOSE_PRINTER_FIRST = "Pilih printer pada Pengaturan POS terlebih dahulu.";
export const printDataReady = (reference: string) =>
  `Data struk ${reference} siap · merender gambar…`;
export const printTextReady = (reference: string) =>
  `Data struk ${reference} siap · menyusun teks…`;
export const printSent = (reference: string) => `Struk ${reference} berhasil dikirim ke printer.`;
export const printSentAsText = (reference: string, reason: string) =>
  `Struk ${reference} dikirim ke printer sebagai teks karena gambar gagal: ${reason}`;
export const PRINT_FAILED_PREFIX = "Cetak gagal: ";
export const PRINT_FAILED = "Gagal mencetak transaksi.";

// Printers and the drawer
export const BROWSER_PREVIEW_PRINTER = "Preview browser (mode pengembangan)";
export const DRAWER_DESKTOP_ONLY = "Cash drawer hanya tersedia di aplikasi desktop.";
export const PRINTERS_READ_FAILED = "Gagal membaca printer.";
export const PRINTER_LABEL = "Printer struk";
export const NO_PRINTER = "Pilih printer";
export const RELOAD_PRINTERS = " Muat ulang";
export const TEST_DRAWER = " Tes drawer";
export const DRAWER_TEST_OK = "Tes cash drawer berhasil.";
export const DRAWER_TEST_FAILED = "Tes cash drawer gagal.";
export const PAPER_LABEL = "Ukuran kertas struk";
export const RECEIPT_KIND_LABEL = "Jenis struk";
export const DEVICE_TITLE = "Perangkat Kasir";
export const DEVICE_TEST_DRAWER = "Tes cash drawer";
export const DRAWER_OPENED = "Cash drawer dibuka.";
