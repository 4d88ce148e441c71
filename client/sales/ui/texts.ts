// Every user-visible text of the cart, product search and line editor, byte for byte.

// Cart rows
export const LINE_EXCEED = "Stok tidak cukup";
export const LINE_INVALID = "Produk/qty tidak valid";
export const LINE_BELOW_COST = "Harga di bawah modal/HPP";
export const SERIAL_PREFIX = "SN:";
export const EXPIRY_PREFIX = "Kedaluwarsa:";
export const QTY_DOWN = "Kurangi jumlah";
export const QTY_UP = "Tambah jumlah";
export const QTY_LABEL = "Jumlah";
export const NOMINAL_LABEL = "Nominal";
export const REMOVE_LINE_TITLE = "Hapus item · Delete";
export const CART_LIST_LABEL = "Daftar item cart";

// Confirmations
export const CANCEL_ESC = "Batal (Esc)";
export const YES_ENTER = "Ya (Enter)";
export const REMOVE_LINE_HEADING = "Hapus item dari cart?";
export const REMOVE_LINE_TEXT_SUFFIX = " akan dihapus dari transaksi aktif.";
export const CLEAR_CART_HEADING = "Kosongkan cart?";
export const CLEAR_CART_TEXT =
  "Semua produk pada transaksi aktif akan dihapus. Tindakan ini tidak memengaruhi transaksi yang sudah tersimpan.";

// Notes
export const NOTES_HEADING = "Catatan Penjualan";
export const NOTE_CUSTOMER_LABEL = "Catatan pelanggan";
export const NOTE_CUSTOMER_PLACEHOLDER = "Catatan yang berkaitan dengan penjualan atau pelanggan";
export const NOTE_STAFF_LABEL = "Catatan staf";
export const NOTE_STAFF_PLACEHOLDER = "Catatan internal untuk staf";
export const NOTES_EMPTY = "Kosongkan";
export const NOTES_CANCEL = "Batal";
export const NOTES_SAVE = "Simpan Catatan";
export const NOTES_SAVED = "Catatan penjualan disimpan.";

// Adding a product
export const ADD_RESULT_QTY = " · Jumlah ";
export const ADD_RESULT_EXCEED = " · stok tidak mencukupi.";
export const ADD_RESULT_BELOW_COST = " · harga di bawah modal/HPP.";
export const PRODUCT_DETAIL_FAILED = "Gagal memuat detail produk.";
export const SEARCH_FAILED = "Gagal mencari produk.";
/** A scanned code that did not find exactly one product while the next scan was typed. */
export const scanNotSingle = (code: string) => `Kode ${code} tidak cocok dengan satu produk.`;
export const SEARCH_RESULTS_LABEL = "Hasil pencarian produk";

// Add-product mode setting
export const ADD_MODE_HEADING = "Saat produk dipilih dari daftar produk atau hasil pencarian:";
export const ADD_MODE_DIRECT = "Langsung masuk cart";
export const ADD_MODE_DIRECT_HINT = "Gunakan jumlah 1 dan harga bawaan produk.";
export const ADD_MODE_EDIT = "Tampilkan edit produk";
export const ADD_MODE_EDIT_HINT = "Atur jumlah, satuan, harga, diskon, SN, dan kedaluwarsa dahulu.";

// Line editor
export const PILL_KIND = "Jenis: ";
export const PILL_KONVERSI = "Isi satuan: ";
export const PILL_STOCK = "Stok: ";
export const PILL_LAST_PRICE = "Harga terakhir: ";
export const PILL_COST = "Modal: ";
export const PILL_AVG = "Avg HPP: ";
export const PRICE_REGULAR = "Harga Normal";
export const PRICE_PROMO = "Harga Promo";
export const FIELD_UNIT = "Satuan";
export const FIELD_PRICE = "Harga jual";
export const FIELD_DISCOUNT = "Diskon / unit";
export const FIELD_FEE = "Fee";
export const FIELD_ADMIN = "Admin";
export const FIELD_SERIAL = "No. serial";
export const FIELD_EXPIRY = "Kedaluwarsa";
export const EDITOR_SUBTOTAL = "Subtotal";
export const EDITOR_DELETE = " Hapus";
export const EDITOR_CANCEL = "Batal";
export const EDITOR_SAVE = "Simpan";
export const EXCESS_DIGITS =
  "Harga jual terlihat kelebihan digit. Periksa kembali sebelum masuk cart.";
