// The sales panel's, sale detail's and invoice sharing's own texts.

export const PANEL_TITLE = "Daftar Penjualan";
export const COUNT_SUFFIX = " transaksi";
export const SEARCH_HINT = "Cari referensi atau customer";
export const RELOAD = "Muat ulang";
export const APPLY = "Terapkan";
export const FILTER_NOT_APPLIED = "Filter belum diterapkan";
export const LOAD_MORE = "Muat lebih banyak";
export const LOADING_MORE = "Memuat…";
export const LOADING_LIST = "Memuat penjualan…";
export const EMPTY_LIST = "Penjualan tidak ditemukan.";
export const LIST_FAILED = "Gagal memuat daftar penjualan.";
export const START_DATE_LABEL = "Dari tanggal";
export const END_DATE_LABEL = "Sampai tanggal";
export const PAYMENT_STATUS_LABEL = "Status pembayaran";
export const SALE_STATUS_LABEL = "Status penjualan";

export const PAYMENT_STATUS_OPTIONS = [
  { value: "all", label: "Semua" },
  { value: "paid", label: "Lunas" },
  { value: "unpaid", label: "Belum lunas" },
] as const;

export const SALE_STATUS_OPTIONS = [
  { value: "all", label: "Semua status" },
  { value: "completed", label: "Selesai" },
  { value: "pending", label: "Pending" },
  { value: "returned", label: "Retur" },
] as const;

export const REPRINT_TITLE = "Cetak ulang struk";
export const REPRINT_LABEL_PREFIX = "Cetak ulang ";
export const ADD_PAYMENT_TITLE = "Tambah pembayaran";
export const SHARE_TITLE = "Bagikan invoice";
export const WALK_IN_CUSTOMER = "Customer umum";
export const SALE_NUMBER_PREFIX = "Penjualan #";

export const DETAIL_TITLE = "Detail Penjualan";
export const DETAIL_LOADING = "Memuat detail transaksi…";
export const DETAIL_FAILED = "Gagal memuat detail penjualan.";
export const ITEMS_HEADING = "Item penjualan";
export const CUSTOMER_NOTE = "Catatan pelanggan";
export const STAFF_NOTE = "Catatan staf";
export const PAYMENTS_HEADING = "Rincian pembayaran";
export const NO_PAYMENTS = "Belum ada pembayaran.";
export const SHOW_PROOF = "Lihat bukti pembayaran";
export const PROOF_LOADING = "Memuat bukti…";
export const PROOF_NAME_PREFIX = "Bukti ";
export const PROOF_DEFAULT_NAME = "Bukti pembayaran";
export const PROOF_FAILED = "Gagal membuka bukti pembayaran.";
export const PROOF_CLOSE_TITLE = "Tutup bukti pembayaran";
export const CLOSE_ESC = "Tutup (Esc)";
export const PRINT_BUTTON = "Print (Ctrl+P)";
export const PRINTING = "Mencetak…";
export const ADD_PAYMENT_BUTTON = "Tambah Pembayaran (Ctrl+B)";
export const SHARE_BUTTON = "Share (Ctrl+S)";
export const SHARING = "Membagikan…";

export const INVOICE_URL_MISSING = "URL invoice tidak ditemukan.";
export const INVOICE_COPIED = "Tautan invoice berhasil disalin.";
export const SHARE_FAILED = "Gagal membagikan invoice.";
export const INVOICE_PREFIX = "Invoice ";
