export const SCANNER_TITLE = "Scan Barcode";
export const SCANNER_CLOSE = "Tutup scanner";
export const SCANNER_GUIDE =
  "Arahkan barcode produk ke dalam kotak. Produk akan dicari otomatis setelah barcode terbaca.";
export const CAMERA_DENIED =
  "Izin kamera ditolak. Izinkan kamera untuk Ruvel POS melalui pengaturan sistem.";
export const CAMERA_FAILED_PREFIX = "Kamera tidak dapat dibuka: ";
export const CAMERA_UNAVAILABLE = "perangkat tidak tersedia";
export const BARCODE_READ_PREFIX = "Barcode terbaca: ";
export const CAMERA_SETTING_TITLE = "Kamera scanner";
export const CAMERA_AUTOMATIC = "Pilih otomatis";
export const CAMERA_LABEL_PREFIX = "Kamera ";
export const CAMERA_RELOAD = " Muat ulang";
export const CAMERA_TEST = " Uji kamera";
export const CAMERA_LIST_UNSUPPORTED =
  "Daftar kamera tidak didukung oleh WebView pada perangkat ini.";
export const CAMERA_NONE_FOUND =
  "Kamera tidak ditemukan. Pastikan kamera atau OBS Virtual Camera aktif.";
export const CAMERAS_FOUND_SUFFIX = " kamera ditemukan.";
export const CAMERA_LIST_FAILED = "Gagal membaca kamera.";
export const CAMERA_LIST_FAILED_PREFIX = "Gagal membaca kamera: ";
