// Every user-visible text of the client frame, byte for byte as the cashier sees it.

export const APP_NAME = "Ruvel POS";

// Start and sign-in
export const START_LOADING = "Memuat sesi aman…";
export const LOGO_ALT = "Logo Ruvel POS";
export const SIGN_IN_SUBTITLE = "Masuk ke aplikasi kasir desktop";
export const HOST_LABEL = "Host";
export const EXAMPLE_SHOP_ADDRESS = "https://toko-anda.contoh.id";
export const HOST_HINT_PREFIX = "Alamat toko, misalnya ";
export const USERNAME_LABEL = "Username";
export const USERNAME_PLACEHOLDER = "Masukkan username";
export const PASSWORD_LABEL = "Password";
export const PASSWORD_PLACEHOLDER = "Masukkan password";
export const REMEMBER_PASSWORD = "Simpan password dengan aman";
export const SIGN_IN_SUBMIT = "Masuk ke POS";
export const SIGN_IN_BUSY = "Menghubungkan…";
export const LOGIN_FAILED = "Login gagal.";

// Sign-out
export const LOGOUT_TITLE = "Logout dari POS?";
export const LOGOUT_TEXT =
  "Sesi login akan diakhiri. Cart yang belum selesai tetap aman tersimpan di SQLite.";
export const LOGOUT_CANCEL = "Batal (Esc)";
export const LOGOUT_CONFIRM = "Ya, logout (Enter)";
export const CLEAR_SESSION_FAILED_PREFIX = "Gagal menghapus sesi aman: ";
export const CLEAR_SESSION_FAILED = "Gagal menghapus sesi aman.";

// Re-authentication
export const REAUTH_TITLE = "Sesi telah berakhir";
export const REAUTH_TEXT =
  "Sesi login sudah tidak berlaku, misalnya karena akun masuk kembali pada perangkat yang sama. Masukkan password untuk melanjutkan.";
export const REAUTH_REASSURANCE =
  "Cart, customer, catatan, gudang, dan biller tetap tersimpan. Transaksi tidak akan dikirim ulang otomatis.";
export const REAUTH_PASSWORD_PLACEHOLDER = "Masukkan password kasir";
export const REAUTH_SIGN_OUT = "Keluar";
export const REAUTH_SUBMIT = "Masuk Kembali (Enter)";
export const CHECKING = "Memeriksa…";
export const REAUTH_NO_USERNAME = "Username tidak ditemukan. Silakan keluar dan login kembali.";
export const REAUTH_RESTORED = "Sesi berhasil dipulihkan. Cart tetap tersimpan.";
export const REAUTH_FAILED = "Password tidak benar atau login gagal.";

// Local store
export const CART_RESTORED_SUFFIX = " item cart dan pelanggan dipulihkan dari penyimpanan lokal.";
export const CART_SAVE_FAILED_PREFIX = "Gagal menyimpan cart lokal: ";
export const SQLITE_ERROR = "SQLite error";
export const PREFERENCES_SAVE_FAILED = "Gagal menyimpan pilihan POS.";

// Configuration
export const CONFIG_LOADING = "Memuat konfigurasi POS…";
export const CONFIG_LOAD_FAILED = "Gagal memuat konfigurasi POS.";
export const DEFAULT_CUSTOMER_NAME = "Customer";

// Warehouse and biller dialog
export const WAREHOUSE_BILLER_TITLE = "Gudang & Biller";
export const WAREHOUSE_LABEL = "Gudang";
export const BILLER_LABEL = "Biller";
export const PRINTER_SETTINGS = " Pengaturan printer";
export const SAVE = "Simpan";
export const CLOSE = "Tutup";

// Connection status
export const STATUS_CHECKING = "Memeriksa";
export const STATUS_CHECKING_TOOLTIP = "Memeriksa koneksi";
export const STATUS_ONLINE = "Online";
export const STATUS_ONLINE_TOOLTIP = "API tersambung";
export const STATUS_OFFLINE = "Offline";
export const STATUS_OFFLINE_TOOLTIP = "API tidak tersambung";
/** What needs the shop's server while the till sells offline. */
export const OFFLINE_UNAVAILABLE = "Tidak tersedia saat offline.";

/** The status pill while sales sold offline wait to be delivered. */
export function offlineQueuedPill(waiting: number): string {
  return `Offline · ${waiting} antre`;
}

/** The pill's tooltip while sales sold offline are in the queue: clicking it shows them. */
export const OFFLINE_QUEUE_TOOLTIP = "Lihat Antrian Offline";

/** Why closing the register or signing out is refused. */
export function offlineSalesUnsent(count: number): string {
  return `Masih ada ${count} penjualan offline yang belum terkirim.`;
}

// Toast
export const TOAST_CLOSE = "Tutup notifikasi";

// Theme
export const THEME_TITLE = "Tema tampilan";
export const THEME_LIGHT = "Terang";
export const THEME_DARK = "Gelap";
export const THEME_SYSTEM = "Ikuti sistem";
export const THEME_HINT = "Mode sistem mengikuti tema Windows atau Linux secara otomatis.";

// Full screen
export const FULLSCREEN_TITLE = "Mode layar penuh";
export const FULLSCREEN_ENTER = "Aktifkan fullscreen";
export const FULLSCREEN_LEAVE = "Keluar fullscreen";
export const FULLSCREEN_HINT = "Sementara untuk sesi ini · Alt+F11.";
export const HOTKEY_TITLE = "Hotkey kasir";
export const FULLSCREEN_FAILED = "Gagal mengubah mode layar.";

// Window
export const WINDOW_PREPARE_FAILED_PREFIX = "Gagal menyiapkan jendela: ";
export const WINDOW_RESIZE_FAILED_PREFIX = "Gagal mengubah ukuran jendela: ";

// Settings panel
export const SETTINGS_TITLE = "Pengaturan POS";
export const UPDATES_TITLE = "Pembaruan aplikasi";
export const INSTALLED_VERSION_PREFIX = "Versi terpasang ";
export const VERSION_PREFIX = "v";
export const NO_VERSION = "—";
export const CHECK_UPDATES = "Cek pembaruan";

// Updates
export const DEB_UPDATE_MESSAGE =
  "Instalasi Linux DEB diperbarui dengan mengunduh paket DEB terbaru. Update otomatis hanya tersedia untuk AppImage.";
export const UP_TO_DATE = "Ruvel POS Desktop sudah versi terbaru.";
export const UPDATE_CHECK_FAILED_PREFIX = "Gagal memeriksa update: ";
export const UPDATE_CHECK_FAILED = "Gagal memeriksa update.";
export const UPDATE_TITLE = "Pembaruan tersedia";
export const UPDATE_TEXT_PREFIX = "Ruvel POS Desktop ";
export const UPDATE_TEXT_SUFFIX = " siap dipasang.";
export const CURRENT_VERSION = "Versi saat ini";
export const NEW_VERSION = "Versi baru";
export const UPDATE_LATER = "Nanti";
export const UPDATE_NOW = "Update sekarang";
export const UPDATE_NOT_AVAILABLE = "Pembaruan belum tersedia.";
export const UPDATE_INSTALLING = "Memasang…";
export const UPDATE_DOWNLOADING = "Mengunduh pembaruan…";
export const UPDATE_WAIT = "Mohon tunggu";
export const UPDATE_FAILED_PREFIX = "Pembaruan gagal: ";
export const UPDATE_FAILED = "Pembaruan gagal.";

// Cashier screen frame
export const CUSTOMER_SEARCH_PLACEHOLDER = "Cari customer (F2)";
export const CUSTOMER_SEARCH_HINT = "F2";
export const ADD_CUSTOMER = "Tambah customer";
export const RESELECT_CUSTOMER = "Pilih ulang customer · F2";
export const PRODUCT_SEARCH_PLACEHOLDER = "Cari produk / scan barcode (F1)";
export const CAMERA_SCAN = "Scan barcode dengan kamera";
export const PRODUCTS = "Produk";
export const PRODUCTS_TITLE = "Daftar Produk · F3";
export const SALES = "Penjualan";
export const SALES_TITLE = "Daftar Penjualan · F4";
export const EXPENSES = "Pengeluaran";
export const EXPENSES_TITLE = "Daftar Pengeluaran";
export const ADD_EXPENSE_TITLE = "Tambah Pengeluaran · F9";
export const CLEAR_CART_TITLE = "Kosongkan cart · Ctrl+Delete";
export const CORRECTION_TITLE = "Koreksi stok dan HPP · F5";
export const WAREHOUSE_BILLER_ACTION = "Gudang dan biller";
export const NOTES_TITLE = "Catatan";
export const SETTINGS_ACTION_TITLE = "Pengaturan POS · F12";
export const LOGOUT = "Logout";
export const REGISTER = "Register · F11";
export const HOLD = "Hold";
export const HOLD_TITLE = "Hold · F7";
export const OPEN_ORDERS = "Open Orders · F8";
export const PAYMENT = "Payment";
export const PAYMENT_TITLE = "Payment · F10";

// Cart panel frame
export const CART_EMPTY_TITLE = "Keranjang masih kosong";
export const CART_EMPTY_TEXT = "Cari produk atau scan barcode untuk memulai transaksi.";
export const SUMMARY_ITEMS = "Items";
export const SUMMARY_SUBTOTAL = "Subtotal";
export const SUMMARY_SHIPPING = "Pengiriman";
export const SUMMARY_TOTAL = "Total Bayar";
