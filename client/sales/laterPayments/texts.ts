import { formatRupiah } from "../../core/format/rupiah";

// The later-payment dialog's own texts.

export const DIALOG_TITLE = "Tambah Pembayaran";
export const FORM_LOADING = "Memuat form pembayaran…";
export const FORM_FAILED = "Gagal memuat form pembayaran.";
export const ALREADY_PAID = "Penjualan ini sudah lunas.";
export const REFERENCE_LABEL = "Referensi";
export const TOTAL_LABEL = "Total";
export const PAID_LABEL = "Sudah dibayar";
export const BALANCE_LABEL = "Sisa tagihan";
export const CUSTOMER_DEBT_LABEL = "Total Kurang Bayar Pelanggan";
export const AMOUNT_LABEL = "Nominal pembayaran";
export const PAY_BALANCE = "Bayar sesuai sisa";
export const METHOD_LABEL = "Metode pembayaran";
export const PAYMENT_REF_LABEL = "Nomor referensi";
export const NOTE_LABEL = "Catatan";
export const PROOF_LABEL = "Bukti pembayaran";
export const PROOF_PICK = "Pilih gambar bukti pembayaran";
export const PROOF_REFUSED = "Bukti harus berupa gambar maksimal 5 MB.";
export const PROOF_READ_FAILED = "Gagal membaca bukti pembayaran.";
export const CANCEL = "Batal (Esc)";
export const SAVE = "Simpan Pembayaran (Enter)";
export const SAVING = "Menyimpan…";

export const ALLOCATION_TITLE = "Pembagian ke Nota";
export const NO_OTHER_SALES =
  "Pelanggan tidak memiliki nota lain yang belum lunas. Kurangi nominal pembayaran.";

export const MUTATION_TITLE = "Cek Mutasi Bank";
export const MUTATION_HINT = "Pastikan transfer sudah masuk sebelum pembayaran disimpan.";
export const BYPASS_LABEL = "Lewati pengecekan";
export const BYPASS_REASON_PLACEHOLDER = "Alasan melewati pengecekan (wajib)";
export const SENDER_LABEL = "Nama pengirim";
export const MUTATION_DATE_LABEL = "Tanggal transfer";
export const CHECKING = "Mengecek…";
export const MUTATION_FOUND = "Mutasi Ditemukan";
export const CHECK_MUTATION = "Cek Mutasi Bank (Ctrl+M)";
export const CHECK_FIELDS_MISSING = "Jumlah, nama, dan tanggal wajib diisi.";
export const RELEASE_FAILED = "Gagal melepas reservasi mutasi.";
export const RELEASE_FAILED_PREFIX = "Gagal melepas reservasi mutasi: ";

export const AMOUNT_NOT_POSITIVE = "Nominal pembayaran harus lebih dari nol.";
export const MUTATION_REQUIRED = "Mutasi bank wajib diverifikasi.";
export const BYPASS_REASON_REQUIRED = "Alasan melewati cek mutasi wajib diisi.";
export const PROOF_REQUIRED = "Bukti pembayaran wajib dilampirkan.";
export const TWO_SALES_REQUIRED = "Pilih minimal dua nota untuk membagi kelebihan pembayaran.";
export const ALLOCATION_SUM_MISMATCH = "Total alokasi nota harus sama dengan jumlah pembayaran.";
export const SAVE_FAILED = "Gagal menyimpan pembayaran.";
export const SAVED = "Pembayaran penjualan berhasil disimpan.";

/** The dialog's text for a proof it could not take. */
export function proofProblemText(reason: "too-large" | "not-image" | "unreadable"): string {
  return reason === "unreadable" ? PROOF_READ_FAILED : PROOF_REFUSED;
}

export function overpaymentText(excess: number): string {
  return `Kelebihan ${formatRupiah(excess)} dapat dikaitkan ke nota pelanggan yang sama.`;
}
