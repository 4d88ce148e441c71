// Every text the cashier meets in the register shift and its dialogs.

export const OPEN_TITLE = "Buka Kasir";
export const OPEN_TEXT = "Register harus dibuka sebelum menu POS dapat digunakan.";
export const OPEN_CASH_LABEL = "Saldo awal tunai";
export const OPEN_CASH_PLACEHOLDER = "Contoh: 500000";
export const OPTIONAL_NOTE_LABEL = "Catatan (opsional)";
export const OPEN_NOTE_PLACEHOLDER = "Contoh: Shift pagi";
export const OPEN_BUTTON = "Buka Kasir";
export const LOGOUT_BUTTON = "Logout";
export const BUSY = "Memproses…";

export const CHECK_FAILED = "Gagal memeriksa register kasir.";
export const OPEN_FAILED = "Gagal membuka kasir.";
export const OPENED = "Register kasir berhasil dibuka.";

export const PANEL_TITLE = "Ringkasan Kasir";
export const PANEL_SUBTITLE = "Register aktif";
export const PANEL_CLOSE = "Tutup halaman";
export const PANEL_RELOAD = "Muat ulang";
export const PANEL_LOADING = "Memuat ringkasan kasir…";
export const PANEL_LOAD_FAILED = "Gagal membaca ringkasan kasir.";
export const NOT_OPEN_TITLE = "Register belum dibuka";
export const NOT_OPEN_TEXT = "Buka register terlebih dahulu sebelum memulai transaksi kasir.";
export const WINDOW_FAILED_PREFIX = "Gagal menyiapkan jendela: ";

export const CARD_EXPECTED = "Perkiraan Kas";
export const CARD_OPENED_PREFIX = "Dibuka ";
export const CARD_TOTAL_SALES = "Total Penjualan";
export const CARD_NON_CASH = "Non-Tunai";

export const CASH_CALC_TITLE = "Perhitungan Kas";
export const ROW_OPENING = "Kas Awal";
export const ROW_CASH_SALES = "Penjualan Tunai";
export const ROW_CASH_REFUNDS = "Refund Tunai";
export const ROW_CUSTOMER_RETURNS = "Retur Pelanggan";
export const ROW_EXPENSES = "Pengeluaran";
export const ROW_PURCHASES = "Pembayaran Pembelian";
export const ROW_WITHDRAWALS = "Tarik Tunai";

export const CASH_HISTORY_TITLE = "Histori Kas Awal";
export const CASH_HISTORY_OPENING = "Kas Awal";
export const CASH_HISTORY_ADDITION = "Penambahan Kas";
export const CASH_HISTORY_EMPTY = "Belum ada histori kas.";

export const METHODS_TITLE = "Metode Pembayaran";
export const METHODS_EMPTY = "Belum ada metode pembayaran yang terpakai.";
export const HISTORY_LOADING = "Memuat histori…";
export const HISTORY_FAILED = "Gagal memuat histori pembayaran.";
export const HISTORY_EMPTY = "Belum ada histori pembayaran.";
export const ENTRY_TYPES: Readonly<Record<string, string>> = {
  sale: "Penjualan",
  purchase: "Pembelian",
  expense: "Pengeluaran",
};

export const TRANSACTIONS_TITLE = "Transaksi";
export const TRANSACTIONS_EMPTY = "Belum ada transaksi.";
export const TRANSACTION_COUNT = " transaksi · ";
export const TRANSACTION_ITEMS = " item · Qty ";
export const SERVICE_PREFIX = "Jasa ";

export const FOOTER_RELOAD = " Muat ulang";
export const FOOTER_ADD_CASH = " Uang Kasir";
export const FOOTER_CLOSE = "Tutup Kasir";

export const ADD_CASH_TITLE = "Tambah Uang Kasir";
export const ADD_CASH_AMOUNT = "Jumlah uang";
export const ADD_CASH_PLACEHOLDER = "Contoh: 100000";
export const ADD_CASH_NOTE_PLACEHOLDER = "Default: Tambah uang kasir";
export const ADD_CASH_PREVIEW = "Nominal tambahan";
export const ADD_CASH_BUTTON = "Tambah Uang";
export const ADD_CASH_ZERO = "Jumlah tambah uang kasir harus lebih dari 0.";
export const ADD_CASH_FAILED = "Gagal menambah uang kasir.";
/** `amount` as shown: "Rp100.000". */
export const addCashDone = (amount: string) => `Uang kasir ${amount} berhasil ditambahkan.`;

export const CLOSE_TITLE = "Tutup Kasir";
export const CLOSE_EXPECTED = "Kas menurut sistem";
export const CLOSE_CASH = "Total tunai fisik";
export const CLOSE_TRANSFER = "Total transfer/non-tunai";
export const CLOSE_CARD = "Total kartu/CC";
export const CLOSE_NOTE = "Catatan";
export const CLOSE_DIFFERENCE = "Selisih kas";
export const closePaperLine = (paper: string) =>
  `Struk ringkasan ukuran ${paper} mm akan otomatis dicetak setelah kasir ditutup.`;
export const CANCEL = "Batal";
export const CLOSE_BUTTON = "Tutup & Cetak";
export const CLOSE_FAILED = "Gagal menutup kasir.";
export const CLOSED_PRINTED = "Kasir berhasil ditutup dan struk dicetak.";
export const CLOSED_PRINT_FAILED_PREFIX = "Kasir ditutup, tetapi cetak gagal: ";
export const PRINT_FAILED_FALLBACK = "Printer error";
export const CLOSED_NO_PRINTER =
  "Kasir berhasil ditutup. Printer belum dipilih sehingga struk tidak dicetak.";
