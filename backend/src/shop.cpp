/*
 * Shared rules for sales and payments: reading settings, matching a payment to a reserved bank
 * mutation, keeping sale totals and customer debt, storing proof images and building a sale's
 * JSON. State lives in the database passed in. A payment runs through check_payment_mutation,
 * which returns a mutation id, then consume_mutation once the payment has an id; recompute_sale
 * must follow a change in payments, because customer_debt reads the stored paid column. Broken
 * rules go to refuse with a status, message and code, and the code after such a call relies on it
 * not returning.
 */
#include "shop.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ruvel {

// A missing row and a NULL value both give the fallback, while a stored empty string is returned
// as it is.
std::string setting(Db& db, const std::string& key, const std::string& fallback) {
  auto s = db.query("SELECT value FROM settings WHERE key=?", key);
  if (!s.step() || s.is_null(0)) return fallback;
  return s.text(0);
}

json bank_mutation_config(Db& db) {
  json banks = json::array();
  std::stringstream in(setting(db, "bank_mutation_banks"));
  std::string b;
  // The banks are one comma-separated setting; blank parts are dropped, so "A, ,B" gives
  // ["A","B"].
  while (std::getline(in, b, ',')) {
    if (!trim(b).empty()) banks.push_back(trim(b));
  }
  return {{"enabled", setting(db, "bank_mutation_enabled", "0") == "1"},
          {"banks", banks},
          {"can_bypass", setting(db, "bank_mutation_can_bypass", "0") == "1"},
          {"reservation_minutes", 30}};
}

bool needs_mutation_check(Db& db, const std::string& method) {
  json cfg = bank_mutation_config(db);
  if (!cfg["enabled"].get<bool>()) return false;
  for (const auto& b : cfg["banks"]) {
    // Both sides are upper-cased, so the setting and the payment method may differ in case. An
    // empty bank list means no method needs a check.
    if (upper(b.get<std::string>()) == upper(trim(method))) return true;
  }
  return false;
}

std::string customer_display(const json& c) {
  for (const char* k : {"company", "name", "text"}) {
    // A lone "-" counts as not filled in, so company "-" with name "Ani" gives "Ani".
    if (c.contains(k) && !trim(as_text(c[k])).empty() && as_text(c[k]) != "-") {
      return as_text(c[k]);
    }
  }
  return "Customer";
}

std::string clean_kind(const std::string& kind) {
  std::string k = trim(kind);
  if (k.rfind("txn:", 0) == 0) k = k.substr(4);
  return k;
}

bool is_nominal_kind(const std::string& kind) {
  std::string k = clean_kind(kind);
  return k == "tarik_tunai" || k == "transfer_tunai" || k == "topup" || k == "digital";
}

bool is_non_stock(const std::string& kind, const std::string& type) {
  std::string k = clean_kind(kind);
  // A set kind other than "stock" decides alone. An empty kind or "stock" falls through to the
  // product type, so "stock" with type "service" is still non-stock.
  if (!k.empty() && k != "stock") return true;
  return type == "service" || type == "digital";
}

std::string make_reference(const std::string& prefix, std::int64_t id) {
  // Pads to at least five digits: 42 becomes 00042, and 123456 keeps its six digits. The date is
  // that of the call, not of the record behind the id.
  std::string n = std::to_string(id);
  while (n.size() < 5) n.insert(n.begin(), '0');
  return prefix + "/" + today_compact() + "/" + n;
}

std::int64_t open_register_id(Db& db, std::int64_t user_id) {
  return db.scalar(
      "SELECT id FROM registers WHERE user_id=? AND status='open' ORDER BY id DESC LIMIT 1", 0,
      user_id);
}

// Sums the payments afresh instead of adding to the old value, so running it twice does no harm.
// With a total of 100, payments of 40 give "partial", none give "due" and 100 or more give "paid".
// A zero total is "paid" at once, as 0 >= 0.
void recompute_sale(Db& db, std::int64_t sale_id) {
  std::int64_t grand = db.scalar("SELECT grand_total FROM sales WHERE id=?", 0, sale_id);
  std::int64_t paid =
      db.scalar("SELECT COALESCE(SUM(amount),0) FROM payments WHERE sale_id=?", 0, sale_id);
  std::string status = paid >= grand ? "paid" : paid > 0 ? "partial" : "due";
  db.run("UPDATE sales SET paid=?, payment_status=?, updated_at=? WHERE id=?", paid, status,
         now_text(), sale_id);
}

std::int64_t customer_debt(Db& db, std::int64_t customer_id) {
  // The kOwedSale filter keeps overpaid sales from lowering the debt: sales of 100 with 40 paid
  // and 50 with 70 paid give 60, not 40.
  return db.scalar(std::string("SELECT COALESCE(SUM(grand_total - paid),0) FROM sales WHERE "
                               "customer_id=? AND ") +
                       kOwedSale,
                   0, customer_id);
}

// Returns the stored spelling rather than the caller's, because payment_method_kind and the join
// in sale_payments compare codes exactly.
std::string payment_method_code(Db& db, const std::string& method) {
  std::string code =
      db.scalar_text("SELECT code FROM payment_methods WHERE lower(code)=lower(?)", trim(method));
  if (code.empty()) {
    refuse(422, "Metode pembayaran \"" + method + "\" tidak dikenal.", "invalid_payment_method");
  }
  return code;
}

std::string payment_method_kind(Db& db, const std::string& code) {
  return db.scalar_text("SELECT kind FROM payment_methods WHERE code=?", code);
}

// Clearing the token is what makes check_payment_mutation refuse a stale reservation, so this has
// to run before that lookup. The comparison is strict: with 30 minutes, a row reserved exactly
// 1800 seconds ago stays. Used rows are not touched.
void expire_reservations(Db& db, int minutes) {
  db.run(
      "UPDATE bank_mutations SET status='free', token=NULL, reserved_by=NULL, "
      "reserved_sale_id=NULL, reserved_at=NULL WHERE status='reserved' AND reserved_at < ?",
      unix_now() - minutes * 60LL);
}

// Only reads: the row stays reserved until consume_mutation marks it. A method that needs no check
// returns 0 before the bypass flag, reason or token is looked at.
std::int64_t check_payment_mutation(Db& db, const std::string& method, std::int64_t amount,
                                    const std::string& token, bool bypass,
                                    const std::string& reason, std::int64_t sale_id) {
  if (!needs_mutation_check(db, method)) return 0;
  json cfg = bank_mutation_config(db);
  if (bypass) {
    if (!cfg["can_bypass"].get<bool>()) {
      refuse(422, "Pengecekan mutasi bank tidak boleh dilewati.", "bypass_not_allowed");
    }
    if (trim(reason).empty()) {
      refuse(422, "Alasan melewati pengecekan mutasi " + method + " wajib diisi.",
             "bypass_reason_required");
    }
    // Zero makes consume_mutation do nothing, so a bypassed payment uses up no mutation.
    return 0;
  }
  if (trim(token).empty()) {
    refuse(422,
           "Pembayaran " + method + " Rp" + format_amount(amount) +
               " wajib diverifikasi dengan mutasi bank.",
           "bank_mutation_required");
  }
  auto m = db.one("SELECT * FROM bank_mutations WHERE token=? AND status='reserved'", trim(token));
  if (m.is_null()) {
    refuse(422, "Token verifikasi mutasi tidak valid, sudah dipakai, atau kedaluwarsa.",
           "bank_mutation_token_invalid");
  }
  if (upper(as_text(m["bank"])) != upper(method)) {
    refuse(
        422,
        "Mutasi yang direservasi adalah mutasi " + as_text(m["bank"]) + ", bukan " + method + ".",
        "bank_mutation_bank_mismatch");
  }
  if (to_i64(m["amount"]) != amount) {
    refuse(422,
           "Nominal mutasi Rp" + format_amount(to_i64(m["amount"])) +
               " tidak sama dengan pembayaran Rp" + format_amount(amount) + ".",
           "bank_mutation_amount_mismatch");
  }
  // The sale is compared only when both sides name one; a NULL reserved_sale_id or a sale_id of 0
  // skips this test.
  if (!m["reserved_sale_id"].is_null() && sale_id != 0 &&
      to_i64(m["reserved_sale_id"]) != sale_id) {
    refuse(422, "Mutasi ini direservasi untuk penjualan lain.", "bank_mutation_sale_mismatch");
  }
  return to_i64(m["id"]);
}

void consume_mutation(Db& db, std::int64_t mutation_id, std::int64_t payment_id) {
  if (mutation_id == 0) return;
  // The status condition lets a mutation be used once: a second call changes no row and ends in
  // the 409 below. It needs the payment's id, so undoing that payment after a refusal is left to
  // the caller.
  db.run(
      "UPDATE bank_mutations SET status='used', used_payment_id=?, used_at=? WHERE id=? AND "
      "status='reserved'",
      payment_id, now_text(), mutation_id);
  if (db.changes() != 1) {
    refuse(409, "Mutasi bank sudah dipakai untuk pembayaran lain.", "bank_mutation_used");
  }
}

std::string save_attachment(App& app, const FilePart& part) {
  // The extension comes from the declared content type; image types other than the three below
  // keep .jpg.
  std::string ext = ".jpg";
  std::string ct = lower(part.content_type);
  if (ct.find("png") != std::string::npos) ext = ".png";
  if (ct.find("webp") != std::string::npos) ext = ".webp";
  if (ct.find("gif") != std::string::npos) ext = ".gif";
  if (part.content_type.rfind("image/", 0) != 0) {
    refuse(422, "Bukti pembayaran harus berupa gambar.", "attachment_not_image");
  }
  // Exactly 10 MB (10,485,760 bytes) still passes.
  if (part.content.size() > static_cast<size_t>(10) * 1024 * 1024) {
    refuse(422, "Bukti pembayaran maksimal 10 MB.", "attachment_too_large");
  }
  // The random part keeps proofs stored on the same day apart, and the uploaded file's own name is
  // not used.
  std::string name = "bukti-" + today_compact() + "-" + random_hex(8) + ext;
  auto path = std::filesystem::path(app.opt.data_dir) / "attachments" / name;
  std::ofstream out(path, std::ios::binary);
  out.write(part.content.data(), static_cast<std::streamsize>(part.content.size()));
  // A stream that failed to open stays failed through the write, so a missing attachments
  // directory also ends here.
  if (!out) refuse(500, "Bukti pembayaran gagal disimpan.", "attachment_write_failed");
  return name;
}

std::string attachment_url(const std::string& base_url, const std::string& file) {
  // No file gives an empty string, so callers never get a link that ends at the bare directory.
  return file.empty() ? std::string() : base_url + "/go-api/payment-attachments/" + file;
}

std::string image_url(const std::string& base_url, const std::string& image) {
  return image.empty() ? std::string() : base_url + "/assets/uploads/" + image;
}

json sale_inv(Db& db, std::int64_t sale_id) {
  // Left joins keep a sale whose warehouse or customer row is missing; the joined names are then
  // null.
  json inv = db.one(
      "SELECT s.*, w.name AS warehouse, c.phone AS customer_phone, c.name AS customer_name "
      "FROM sales s LEFT JOIN warehouses w ON w.id=s.warehouse_id LEFT JOIN customers c ON "
      "c.id=s.customer_id WHERE s.id=?",
      sale_id);
  if (inv.is_null()) refuse(404, "Penjualan tidak ditemukan.", "sale_not_found");
  inv.erase("hash");
  // Goes negative when the sale is overpaid, whereas the debt on the next line covers the
  // customer's other sales too and leaves overpaid ones out.
  inv["balance"] = to_i64(inv["grand_total"]) - to_i64(inv["paid"]);
  inv["total_kurang_bayar"] = customer_debt(db, to_i64(inv["customer_id"]));
  if (inv["due_date"].is_null()) inv["due_date"] = "";
  return inv;
}

json sale_rows(Db& db, std::int64_t sale_id) {
  json rows = db.all(
      "SELECT si.*, u.name AS product_unit_name FROM sale_items si LEFT JOIN units u ON "
      "u.id=si.product_unit_id WHERE si.sale_id=? ORDER BY si.id",
      sale_id);
  for (auto& r : rows) {
    // Given as 1 or 0, not as a JSON boolean.
    r["is_nominal_row"] = is_nominal_kind(as_text(r["txn_kind"])) ? 1 : 0;
    r["unit_code"] = r["product_unit_code"];
  }
  return rows;
}

json sale_payments(Db& db, std::int64_t sale_id, const std::string& base_url) {
  json rows = db.all(
      "SELECT p.id, p.sale_id, p.date, p.reference_no, p.paid_by, p.amount, p.pos_paid, "
      "p.pos_balance, p.note, p.attachment, p.bank_mutation_bypass, "
      "p.bank_mutation_bypass_reason, u.first_name, u.last_name, pm.name AS method_name "
      "FROM payments p LEFT JOIN users u ON u.id=p.created_by LEFT JOIN payment_methods pm ON "
      "pm.code=p.paid_by WHERE p.sale_id=? ORDER BY p.id",
      sale_id);
  for (auto& r : rows) {
    // Read before the field is changed below: an empty attachment becomes null, while a null note
    // becomes an empty string.
    std::string file = as_text(r["attachment"]);
    r["attachment_url"] = attachment_url(base_url, file);
    if (file.empty()) r["attachment"] = nullptr;
    if (r["note"].is_null()) r["note"] = "";
  }
  return rows;
}

}  // namespace ruvel
