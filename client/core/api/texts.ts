// Every user-visible text of the API client and its operations, byte for byte.

export const SESSION_EXPIRED_MESSAGE = "Sesi telah berakhir. Masuk kembali untuk melanjutkan.";
export const REFRESH_TOKEN_INVALID = "Refresh token tidak valid.";
export const LOGIN_FAILED = "Login gagal.";
export const POS_CONFIG_UNAVAILABLE = "Konfigurasi POS tidak tersedia.";
export const PHONE_ALREADY_USED = "Nomor HP/WA sudah digunakan pelanggan lain.";
export const CUSTOMER_PHONE_UPDATE_FAILED = "Gagal memperbarui nomor customer.";
export const PRODUCT_DETAIL_NOT_FOUND = "Detail produk tidak ditemukan.";
export const SALE_DETAIL_UNAVAILABLE = "Detail penjualan tidak tersedia.";
export const SALE_PRINT_DATA_UNAVAILABLE = "Data cetak penjualan tidak tersedia.";
export const INVOICE_LINK_UNAVAILABLE = "Tautan invoice tidak tersedia.";
export const PAYMENT_PROOF_URL_INVALID = "Alamat bukti pembayaran tidak valid.";
