export const SCANNER_TITLE = "Scan Barcode";
export const SCANNER_CLOSE = "Tutup scanner";
export const SCANNER_GUIDE =
  "Arahkan barcode produk ke dalam kotak. Produk akan dicari otomatis setelah barcode terbaca.";
export const CAMERA_DENIED =
  "Izin kamera ditolak. Izinkan kamera untuk Ruvel POS melalui pengaturan sistem.";
export const CAMERA_FAILED_PREFIX = "Kamera tidak dapat dibuka: ";
export const CAMERA_UNAVAILABLE = "perangkat tidak tersedia";
export const BARCODE_READ_PREFIX = "Barcode terbaca: ";
