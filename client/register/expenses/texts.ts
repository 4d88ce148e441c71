// Every text the cashier meets in the expense form and the expense list.

export const FORM_TITLE = "Tambah Pengeluaran";
export const FIELD_REFERENCE = "Referensi";
export const REFERENCE_HINT = "Otomatis jika dikosongkan";
export const FIELD_DATE = "Tanggal";
export const FIELD_CATEGORY = "Kategori";
export const CHOOSE_CATEGORY = "Pilih kategori";
export const FIELD_WAREHOUSE = "Gudang";
export const CHOOSE_WAREHOUSE = "Pilih gudang";
export const FIELD_AMOUNT = "Nominal";
export const AMOUNT_HINT = "0";
export const FIELD_PAID_BY = "Metode pembayaran";
export const FIELD_EMPLOYEE = "Pegawai";
export const CHOOSE_EMPLOYEE = "Pilih pegawai";
export const EMPLOYEE_HINT = "Nama pegawai disimpan sebagai catatan pengeluaran gaji.";
export const FIELD_NOTE = "Catatan";
export const NOTE_HINT = "Keterangan pengeluaran";
export const CANCEL = "Batal";
export const SAVE = "Simpan Pengeluaran";
export const SAVING = "Menyimpan…";

export const NEEDS_REGISTER = "Buka register kasir sebelum menambah pengeluaran.";
export const FORM_LOAD_FAILED = "Gagal memuat form pengeluaran.";
export const REQUIRED = "Kategori, gudang, dan nominal pengeluaran wajib diisi.";
export const SAVE_FAILED = "Gagal menyimpan pengeluaran.";
export const SAVED = "Pengeluaran berhasil disimpan.";

export const LIST_TITLE = "Daftar Pengeluaran";
export const LIST_COUNT_SUFFIX = " data";
export const SEARCH_HINT = "Cari referensi, kategori, atau catatan";
export const RELOAD = "Muat ulang";
export const APPLY = "Terapkan";
export const ADD = " Tambah";
export const TOTAL = "Total pengeluaran";
export const LOADING = "Memuat pengeluaran…";
export const EMPTY = "Tidak ada data pengeluaran.";
export const LIST_FAILED = "Gagal memuat pengeluaran.";
export const ROW_FALLBACK_PREFIX = "Pengeluaran #";
export const NO_CATEGORY = "Tanpa kategori";
export const WINDOW_FAILED_PREFIX = "Gagal menyiapkan jendela: ";
