// The catalogue panel's texts, as the cashier reads them.
export const CATALOG_TITLE = "Produk";
export const CATALOG_COUNT_SUFFIX = " produk";
export const CATALOG_HINT = "Klik pada produk untuk menambahkan ke cart";
export const CATALOG_FILTER_PLACEHOLDER = "Cari nama atau kode produk";
export const CATALOG_LOADING = "Memuat produk…";
export const CATALOG_EMPTY = "Produk tidak ditemukan.";
export const CATALOG_NO_WAREHOUSE = "Pilih gudang sebelum membuka daftar produk.";
export const CATALOG_LOAD_FAILED = "Gagal memuat daftar produk.";
export const CARD_TITLE_PREFIX = "Tambahkan ";
export const STOCK_PREFIX = "Stok ";
export const FEATURE_ADD = "Tambahkan ke Featured";
export const FEATURE_STOP = "Hentikan Featured";
export const FEATURE_REFUSED = "Gagal mengubah Featured.";
export const FEATURE_FAILED = "Gagal mengubah Featured produk.";
export const FEATURED_ADDED_SUFFIX = " ditambahkan ke Featured.";
export const FEATURED_STOPPED_SUFFIX = " dihentikan dari Featured.";
