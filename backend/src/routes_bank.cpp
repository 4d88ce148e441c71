// Bank mutations: the seeded statement, verification that reserves a matching
// transfer and answers a verification token, and the release of a reservation.
// A sale or a payment consumes the reservation (shop.cpp).
#include "shop.h"

namespace ruvel {

namespace {

// Upper-cases the name and turns each run of other characters into one space, so "PT. Maju-Jaya"
// and "pt maju jaya" both become "PT MAJU JAYA".
std::string norm_name(const std::string& s) {
  std::string out;
  for (char c : upper(s)) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out.push_back(c);
    } else if (!out.empty() && out.back() != ' ') {
      out.push_back(' ');
    }
  }
  return trim(out);
}

// The typed sender matches when its words all appear in the statement's name.
bool sender_matches(const std::string& statement, const std::string& typed) {
  // The leading space lets the search for " " + w also find the first word of the name.
  std::string a = " " + norm_name(statement) + " ";
  std::string b = norm_name(typed);
  // An empty string is found in any text, so input made only of punctuation has to be turned down
  // first.
  if (b.empty()) return false;
  // The typed text as a whole may sit anywhere in the name. If it does not, each word is tried
  // alone, in any order.
  if (a.find(b) != std::string::npos) return true;
  std::string w;
  // The added space makes the loop check the last word too. A word needs to match only the start
  // of a word in the name: "SANT BUD" matches "BUDI SANTOSO".
  for (char c : b + " ") {
    if (c == ' ') {
      if (!w.empty() && a.find(" " + w) == std::string::npos) return false;
      w.clear();
    } else {
      w.push_back(c);
    }
  }
  return true;
}

// Serves both verify routes; sale_id 0 means that no sale exists yet. The steps rely on refuse()
// not returning, so nothing is reserved unless every check has passed.
Reply verify(Ctx& ctx, std::int64_t sale_id) {
  Db& db = ctx.app.db;
  const Input& in = ctx.in;
  if (sale_id && db.scalar("SELECT COUNT(*) FROM sales WHERE id=?", 0, sale_id) == 0) {
    refuse(404, "Penjualan tidak ditemukan.", "sale_not_found");
  }
  std::string bank = upper(trim(in.get("bank")));
  std::int64_t amount = to_i64(in.get("amount"), 0);
  std::string sender = trim(in.get("sender_name"));
  std::string date = date_part(in.get("date"));
  if (date.empty()) date = today();
  if (bank.empty() || amount <= 0 || sender.empty()) {
    refuse(422, "Bank, jumlah, nama pengirim, dan tanggal wajib diisi.", "validation_error");
  }
  if (!needs_mutation_check(db, bank)) {
    refuse(422, "Metode " + bank + " tidak memakai pengecekan mutasi bank.", "bank_not_checked");
  }
  // A backend left running past midnight still has today's statement.
  ctx.app.top_up_bank_statement_locked();
  // Has to run before the query, which reads status: a reservation that lapsed would otherwise
  // still be counted as taken.
  expire_reservations(db, ctx.app.opt.reservation_minutes);
  // Free rows come first and then the lowest id, so among equal transfers on the same day the
  // oldest free row is chosen.
  json candidates = db.all(
      "SELECT * FROM bank_mutations WHERE upper(bank)=? AND date=? AND amount=? ORDER BY "
      "CASE status WHEN 'free' THEN 0 ELSE 1 END, id",
      bank, date, amount);
  json found;
  // Remembers that a row matched the sender but was not free, which separates 409 from 404 below.
  // With one used and one free match the free one wins; with only used ones the answer is 409.
  bool taken = false;
  for (const auto& m : candidates) {
    if (!sender_matches(as_text(m["sender_name"]), sender)) continue;
    if (as_text(m["status"]) == "free") {
      found = m;
      break;
    }
    taken = true;
  }
  std::string what = bank + " Rp" + format_amount(amount) + " dari " + sender + " tanggal " + date;
  if (found.is_null()) {
    if (taken) {
      refuse(409, "Mutasi " + what + " sudah dipakai atau sedang direservasi transaksi lain.",
             "bank_mutation_taken");
    }
    refuse(404, "Mutasi belum ditemukan: " + what + ".", "bank_mutation_not_found");
  }
  std::string token = "bmv_" + random_hex(16);
  // The token is stored on the row, and the release route finds the reservation by it. A missing
  // sale is stored as NULL rather than 0, which the release route depends on.
  db.run(
      "UPDATE bank_mutations SET status='reserved', token=?, reserved_by=?, reserved_sale_id=?, "
      "reserved_at=? WHERE id=?",
      token, ctx.user.id, sale_id ? json(sale_id) : json(), unix_now(), found["id"]);
  json mutation = {{"id", found["id"]},
                   {"bank", found["bank"]},
                   {"date", found["date"]},
                   {"time", found["time"]},
                   {"amount", found["amount"]},
                   {"sender_name", found["sender_name"]},
                   {"description", found["description"]}};
  Reply r = ok({{"verification_token", token},
                {"mutation", mutation},
                {"expires_in", ctx.app.opt.reservation_minutes * 60}},
               "Mutasi ditemukan dan direservasi.");
  // The token is given at the top level of the body as well as in the payload passed to ok().
  r.body["verification_token"] = token;
  return r;
}

}  // namespace

void routes_bank(App& app, httplib::Server& server) {
  app.write(server, "POST", "/go-api/pos/bank-mutation/verify",
            [](Ctx& ctx) { return verify(ctx, 0); });
  app.write(server, "POST", R"(/go-api/sales/(\d+)/bank-mutation/verify)",
            [](Ctx& ctx) { return verify(ctx, ctx.match_id(1)); });
  app.write(server, "POST", R"(/go-api/sales/(\d+)/bank-mutation/release)", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    std::string token = trim(ctx.in.get("verification_token"));
    if (token.empty()) refuse(422, "Token verifikasi wajib dikirim.", "validation_error");
    // Releasing clears the token, so sending the same one again ends in the 404 below.
    json m = db.one("SELECT * FROM bank_mutations WHERE token=?", token);
    if (m.is_null())
      refuse(404, "Reservasi mutasi tidak ditemukan atau sudah dilepas.", "reservation_not_found");
    // Checked before the sale, so a consumed transfer gets this answer whichever sale is named in
    // the path.
    if (as_text(m["status"]) == "used") {
      refuse(409, "Mutasi sudah dipakai untuk pembayaran dan tidak dapat dilepas.",
             "bank_mutation_used");
    }
    std::int64_t sale_id = ctx.match_id(1);
    // A reservation made through the POS route has no sale id and skips this check. One made for a
    // sale can be released only under that sale's path.
    if (!m["reserved_sale_id"].is_null() && to_i64(m["reserved_sale_id"]) != sale_id) {
      refuse(422, "Reservasi mutasi ini milik penjualan lain.", "bank_mutation_sale_mismatch");
    }
    // The status and all four reservation columns are reset together, so a free row carries no
    // trace of its last holder.
    db.run(
        "UPDATE bank_mutations SET status='free', token=NULL, reserved_by=NULL, "
        "reserved_sale_id=NULL, reserved_at=NULL WHERE id=?",
        m["id"]);
    return ok({{"id", m["id"]}}, "Reservasi mutasi dilepas.");
  });

  // Not used by the client: the statement, for people and tests.
  app.get(server, "/go-api/bank-mutations", [](Ctx& ctx) -> Reply {
    std::string date = date_part(ctx.in.q("date"));
    if (date.empty()) date = today();
    // Done before reading, as in verify, so that the rows for today exist even if nobody has
    // verified a transfer yet.
    ctx.app.top_up_bank_statement_locked();
    return ok(
        {{"date", date},
         {"rows", ctx.app.db.all("SELECT id, bank, date, time, amount, sender_name, description, "
                                 "status FROM bank_mutations WHERE date=? ORDER BY bank, time",
                                 date)}});
  });
}

}  // namespace ruvel
