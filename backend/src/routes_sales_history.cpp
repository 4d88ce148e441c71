// Sales history: DataTables-style list, detail, print data, invoice link and
// page, the payment form, and later payments (single and distributed).
#include <set>

#include "shop.h"

namespace ruvel {

namespace {

// Reads just the id and name columns, so the rest of the user row stays out of the reply. A null
// user_id, as on a sale without an updated_by, gives null without a query.
json person(Db& db, const json& user_id) {
  if (user_id.is_null()) return nullptr;
  json u = db.one("SELECT id, first_name, last_name, username FROM users WHERE id=?", user_id);
  return u;
}

// Hands the id back so that callers can check and assign in one expression. Code after it may
// assume that the sale exists.
std::int64_t sale_id_or_404(Db& db, std::int64_t id) {
  if (db.scalar("SELECT COUNT(*) FROM sales WHERE id=?", 0, id) == 0) {
    refuse(404, "Penjualan tidak ditemukan.", "sale_not_found");
  }
  return id;
}

// Each input character is looked at once, so the ampersand of an inserted entity is not escaped
// again. Apostrophes pass through unchanged, which makes the result fit for element text and
// double-quoted attributes, not for single-quoted ones.
std::string html_escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Serves both payment routes. The request is first reduced to a list of allocations, one for a
// plain payment or several for a distributed one, and everything is checked before the first row
// is written. The loop further down then treats both cases alike.
Reply add_payments(Ctx& ctx, bool distribute) {
  Db& db = ctx.app.db;
  const Input& in = ctx.in;
  std::int64_t sale_id = sale_id_or_404(db, ctx.match_id(1));
  // Supplies the customer for the distributed case and the balance for the plain one.
  json sale = sale_inv(db, sale_id);
  std::int64_t amount = to_i64(in.get("amount-paid", in.get("amount")), 0);
  if (amount <= 0) refuse(422, "Nominal pembayaran harus lebih dari nol.", "invalid_amount");
  std::string method = payment_method_code(db, in.get("paid_by", "cash"));
  bool bypass = in.get("bank_mutation_bypass") == "1";
  std::string reason = trim(in.get("bank_mutation_bypass_reason"));

  // Allocations: (sale id, amount), each within that sale's balance.
  std::vector<std::pair<std::int64_t, std::int64_t>> allocations;
  if (distribute) {
    // With exceptions switched off, invalid JSON gives a discarded value instead of throwing, so
    // bad text, a non-array and an empty list share one refusal.
    json list = json::parse(in.get("allocations"), nullptr, false);
    if (list.is_discarded() || !list.is_array() || list.empty()) {
      refuse(422, "Alokasi nota wajib dikirim untuk pembayaran terbagi.", "allocations_required");
    }
    std::int64_t sum = 0;
    std::set<std::int64_t> seen;
    for (const auto& a : list) {
      std::int64_t sid = to_i64(a.value("sale_id", json()), 0);
      std::int64_t part = to_i64(a.value("amount", json()), 0);
      // Entries without a positive part are skipped before the duplicate check, so a form may send
      // untouched sales with 0.
      if (part <= 0) continue;
      // insert reports false in second when the id is already there. Without this check, two parts
      // of 40000 for a sale owing 50000 would each pass the balance test, since no payment has
      // been written yet.
      if (!seen.insert(sid).second)
        refuse(422, "Nota yang sama dialokasikan dua kali.", "duplicate_allocation");
      json other = db.one(
          "SELECT id, reference_no, customer_id, grand_total, paid FROM sales WHERE id=?", sid);
      if (other.is_null())
        refuse(422, "Nota #" + std::to_string(sid) + " tidak ditemukan.", "sale_not_found");
      // All allocated sales must belong to the customer of the sale in the URL. That sale itself
      // need not be in the list.
      if (to_i64(other["customer_id"]) != to_i64(sale["customer_id"])) {
        refuse(422, "Nota " + as_text(other["reference_no"]) + " milik pelanggan lain.",
               "customer_mismatch");
      }
      std::int64_t bal = to_i64(other["grand_total"]) - to_i64(other["paid"]);
      if (part > bal) {
        // The lower limit of 0 affects just the message, so an overpaid sale is shown as owing Rp0
        // rather than a negative sum.
        refuse(422,
               "Alokasi Rp" + format_amount(part) + " melebihi sisa tagihan nota " +
                   as_text(other["reference_no"]) + " (Rp" +
                   format_amount(std::max<std::int64_t>(bal, 0)) + ").",
               "allocation_exceeds_balance");
      }
      allocations.emplace_back(sid, part);
      sum += part;
    }
    // Reached when the list had entries but none with a positive part.
    if (allocations.empty())
      refuse(422, "Alokasi nota wajib dikirim untuk pembayaran terbagi.", "allocations_required");
    // The parts must use up the payment exactly: 30000 + 20000 against an amount of 60000 is
    // refused, as 10000 would belong to no sale.
    if (sum != amount) {
      refuse(422,
             "Total alokasi nota Rp" + format_amount(sum) +
                 " harus sama dengan jumlah pembayaran Rp" + format_amount(amount) + ".",
             "allocation_sum_mismatch");
    }
  } else {
    // A plain payment may not exceed what this sale owes; a surplus has to come through the
    // distribute route with explicit allocations.
    std::int64_t balance = to_i64(sale["balance"]);
    if (balance <= 0) refuse(422, "Penjualan ini sudah lunas.", "already_paid");
    if (amount > balance) {
      refuse(422,
             "Nominal pembayaran Rp" + format_amount(amount) + " melebihi sisa tagihan Rp" +
                 format_amount(balance) + ". Bagi kelebihannya ke nota lain pelanggan ini.",
             "amount_exceeds_balance");
    }
    allocations.emplace_back(sale_id, amount);
  }

  // Checked against the full amount, not the parts, because one bank mutation covers the whole
  // payment. An id of 0 means there is none to link.
  std::int64_t mutation_id = check_payment_mutation(
      db, method, amount, in.get("bank_mutation_token"), bypass, reason, sale_id);
  std::string file;
  std::string file_type;
  // Saved after the checks above, so a request they refuse leaves no stored file behind.
  if (const FilePart* f = in.file("userfile")) {
    file = save_attachment(ctx.app, *f);
    file_type = f->content_type;
  }
  // An open register is not required here. Without one the payment is stored with a null
  // register_id and belongs to no shift.
  std::int64_t register_id = open_register_id(db, ctx.user.id);
  std::string reference = trim(in.get("reference_no"));
  std::string note = trim(in.get("note"));
  const std::string now = now_text();
  json created = json::array();
  json sales = json::array();
  std::int64_t first_payment = 0;
  for (const auto& [sid, part] : allocations) {
    std::string n = note;
    // Each part of a split payment names the full amount in its note, so a single row still shows
    // which larger payment it came from.
    if (allocations.size() > 1) {
      n = trim(note + (note.empty() ? "" : " · ") + "Pembayaran terbagi Rp" +
               format_amount(amount));
    }
    // The part is bound twice, as amount and as pos_paid, with pos_balance fixed at 0 because a
    // later payment gives no change.
    db.run(
        "INSERT INTO payments(sale_id, date, reference_no, paid_by, amount, pos_paid, pos_balance, "
        "note, created_by, attachment, attachment_type, bank_mutation_bypass, "
        "bank_mutation_bypass_reason, register_id) VALUES(?,?,?,?,?,?,0,?,?,?,?,?,?,?)",
        sid, now, reference, method, part, part, n, ctx.user.id, file.empty() ? json() : json(file),
        file_type, bypass ? 1 : 0, reason, register_id ? json(register_id) : json());
    std::int64_t pid = db.last_id();
    // The first row stands for the whole payment in the reply and when the bank mutation is
    // consumed.
    if (!first_payment) first_payment = pid;
    // A generated reference contains the payment's own id, which exists only after the insert,
    // hence the second statement. A reference typed by the user is instead shared by all parts.
    if (reference.empty())
      db.run("UPDATE payments SET reference_no=? WHERE id=?", make_reference("IPAY", pid), pid);
    if (mutation_id) db.run("UPDATE payments SET bank_mutation_id=? WHERE id=?", mutation_id, pid);
    // Must run before the read below, so that the paid sum and status returned to the client
    // include this payment.
    recompute_sale(db, sid);
    json s = db.one(
        "SELECT id, reference_no, grand_total, paid, payment_status FROM sales WHERE id=?", sid);
    s["balance"] = to_i64(s["grand_total"]) - to_i64(s["paid"]);
    sales.push_back(s);
    // The reference is read back from the table because it may have been generated above.
    created.push_back(
        {{"payment_id", pid},
         {"sale_id", sid},
         {"amount", part},
         {"reference_no", db.scalar_text("SELECT reference_no FROM payments WHERE id=?", pid)}});
  }
  // Called once after the loop, not per part, since all parts share the same mutation.
  consume_mutation(db, mutation_id, first_payment);
  // The wording depends on the number of allocations, not on the route, so distributing to a
  // single sale gives the plain message.
  std::string message = allocations.size() > 1
                            ? "Pembayaran Rp" + format_amount(amount) + " berhasil dibagi ke " +
                                  std::to_string(allocations.size()) + " nota."
                            : "Pembayaran berhasil disimpan.";
  return ok({{"payment_id", first_payment}, {"payments", created}, {"sales", sales}}, message);
}

}  // namespace

// In the numbered sales routes the first capture group is the sale id. The invoice page is the one
// route registered with kPublic, and it finds its sale by hash instead.
void routes_sales_history(App& app, httplib::Server& server) {
  app.get(server, "/go-api/sales", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    const Input& in = ctx.in;
    // The always-true condition lets every filter append its own AND. Each question mark added to
    // the text needs its value pushed to params in the same order, because binding goes by
    // position.
    std::string where = " WHERE 1=1";
    std::vector<json> params;
    if (std::int64_t wh = to_i64(in.q("warehouse_id"), 0)) {
      where += " AND s.warehouse_id=?";
      params.emplace_back(wh);
    }
    std::string search = trim(in.q("search[value]", in.q("search")));
    if (!search.empty()) {
      where +=
          " AND (s.reference_no LIKE ? OR s.customer LIKE ? OR c.name LIKE ? OR "
          "(u.first_name || ' ' || u.last_name) LIKE ?)";
      // One value for each of the four LIKE placeholders; the count must change together with the
      // condition above. Percent signs and underscores typed by the user act as wildcards.
      for (int i = 0; i < 4; ++i) params.emplace_back("%" + search + "%");
    }
    // The times added below make both ends inclusive: the same day as start and end covers it from
    // 00:00:00 to 23:59:59.
    std::string start = date_part(in.q("start_date", in.q("date_start")));
    std::string end = date_part(in.q("end_date", in.q("date_end")));
    if (!start.empty()) {
      where += " AND s.date >= ?";
      params.emplace_back(start + " 00:00:00");
    }
    if (!end.empty()) {
      where += " AND s.date <= ?";
      params.emplace_back(end + " 23:59:59");
    }
    // 'unpaid' is not a stored status but a group of three. Other values are compared exactly, and
    // an empty value or 'all' sets no filter.
    std::string ps = lower(trim(in.q("payment_status")));
    if (ps == "unpaid") {
      where += " AND s.payment_status IN ('partial','due','pending')";
    } else if (!ps.empty() && ps != "all") {
      where += " AND s.payment_status=?";
      params.emplace_back(ps);
    }
    std::string ss = lower(trim(in.q("sale_status")));
    if (!ss.empty() && ss != "all") {
      where += " AND s.sale_status=?";
      params.emplace_back(ss);
    }
    // Shared by the count and the page query, so both see the same rows; the search needs c and u
    // in each. LEFT JOIN keeps sales that have no matching customer or user.
    const std::string from =
        " FROM sales s LEFT JOIN customers c ON c.id=s.customer_id LEFT JOIN users u ON "
        "u.id=s.created_by";
    // Limits the page size to 1 through 500, so 0 becomes 1 and 1000 becomes 500. A negative start
    // becomes 0.
    std::int64_t length = std::clamp<std::int64_t>(to_i64(in.q("length"), 25), 1, 500);
    std::int64_t offset = std::max<std::int64_t>(0, to_i64(in.q("start"), 0));
    // Counts with the same filters but without LIMIT, as the page alone cannot tell how many rows
    // match. Bind positions start at 1, hence i + 1.
    auto count = db.prepare("SELECT COUNT(*)" + from + where);
    for (size_t i = 0; i < params.size(); ++i) count.bind(static_cast<int>(i + 1), params[i]);
    count.step();
    std::int64_t filtered = count.i64(0);
    auto s = db.prepare(
        "SELECT s.id, s.date, s.reference_no, s.customer, c.name AS customer_name, "
        "TRIM(COALESCE(u.first_name,'') || ' ' || COALESCE(u.last_name,'')) AS created_by, "
        "s.biller, s.warehouse_id, s.grand_total, s.paid, s.grand_total - s.paid AS balance, "
        "s.payment_status, s.sale_status, s.due_date, (SELECT GROUP_CONCAT(DISTINCT p.paid_by) "
        "FROM payments p WHERE p.sale_id=s.id) AS payment_methods" +
        from + where + " ORDER BY s.date DESC, s.id DESC LIMIT ? OFFSET ?");
    // The counter runs on after the filters, so with three filter values length and offset take
    // positions 4 and 5.
    int i = 0;
    for (const auto& p : params) s.bind(++i, p);
    s.bind(++i, length);
    s.bind(++i, offset);
    json rows = json::array();
    while (s.step()) {
      json r = s.row();
      // GROUP_CONCAT gives null for a sale without payments; the list returns an empty string
      // instead.
      if (r["payment_methods"].is_null()) r["payment_methods"] = "";
      rows.push_back(r);
    }
    // recordsTotal ignores the filters while recordsFiltered respects them. DataTables uses the
    // echoed draw number to match a reply to its request.
    return plain({{"draw", to_i64(in.q("draw"), 1)},
                  {"recordsTotal", db.scalar("SELECT COUNT(*) FROM sales", 0)},
                  {"recordsFiltered", filtered},
                  {"success", true},
                  {"data", rows}});
  });

  app.get(server, R"(/go-api/sales/(\d+)/detail)", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    std::int64_t id = sale_id_or_404(db, ctx.match_id(1));
    json inv = sale_inv(db, id);
    return ok({{"inv", inv},
               {"rows", sale_rows(db, id)},
               {"payments", sale_payments(db, id, ctx.base_url)},
               {"customer", db.one("SELECT * FROM customers WHERE id=?", inv["customer_id"])},
               {"biller", db.one("SELECT * FROM billers WHERE id=?", inv["biller_id"])},
               {"created_by", person(db, inv["created_by"])},
               {"updated_by", person(db, inv["updated_by"])}});
  });

  app.get(server, R"(/go-api/sales/(\d+)/print-data)", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    std::int64_t id = sale_id_or_404(db, ctx.match_id(1));
    json inv = sale_inv(db, id);
    json customer = db.one(
        "SELECT id, name, company, phone, address, city, award_points FROM customers WHERE id=?",
        inv["customer_id"]);
    // Puts the company first for printing: company A with name B becomes "A (B)". An empty company
    // or 'Umum' leaves the name alone. Just the reply changes, not the customers table.
    if (!customer.is_null() && as_text(customer["company"]) != "" &&
        as_text(customer["company"]) != "Umum") {
      customer["name"] = as_text(customer["company"]) + " (" + as_text(customer["name"]) + ")";
    }
    return ok(
        {{"inv", inv},
         {"rows", sale_rows(db, id)},
         {"biller", db.one("SELECT * FROM billers WHERE id=?", inv["biller_id"])},
         {"customer", customer},
         {"payments", sale_payments(db, id, ctx.base_url)},
         {"points",
          {{"this_sale_points", to_i64(inv["points"])},
           {"customer_award_points", customer.is_null() ? 0 : to_i64(customer["award_points"])}}}});
  });

  // Reads the row directly instead of calling sale_id_or_404, since it needs the hash anyway and a
  // null row already shows that the sale is missing.
  app.get(server, R"(/go-api/sales/(\d+)/invoice-url)", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    json s = db.one("SELECT id, reference_no, hash FROM sales WHERE id=?", ctx.match_id(1));
    if (s.is_null()) refuse(404, "Penjualan tidak ditemukan.", "sale_not_found");
    return ok({{"invoice_url", ctx.base_url + "/invoice/" + as_text(s["hash"])},
               {"reference_no", s["reference_no"]}});
  });

  // The pattern accepts 8 to 64 lower-case hex digits, so the hashes stored in sales must keep
  // that form for the links from invoice-url to match.
  app.get(
      server, R"(/invoice/([0-9a-f]{8,64}))",
      [](Ctx& ctx) -> Reply {
        Db& db = ctx.app.db;
        std::int64_t id = db.scalar("SELECT id FROM sales WHERE hash=?", 0, ctx.match(1));
        if (!id) refuse(404, "Invoice tidak ditemukan.", "invoice_not_found");
        json inv = sale_inv(db, id);
        json biller = db.one("SELECT * FROM billers WHERE id=?", inv["biller_id"]);
        // The page is assembled as one string. Text from the database goes through html_escape and
        // numbers through format_amount; any field added here needs the same treatment.
        std::string h =
            "<!doctype html><html lang=\"id\"><head><meta charset=\"utf-8\"><meta "
            "name=\"viewport\" "
            "content=\"width=device-width\"><title>Invoice " +
            html_escape(as_text(inv["reference_no"])) +
            "</title><style>body{font-family:sans-serif;max-width:640px;margin:2em auto;padding:0 "
            "1em}"
            "table{width:100%;border-collapse:collapse}td,th{padding:4px;border-bottom:1px solid "
            "#ddd;"
            "text-align:left}.r{text-align:right}</style></head><body><h1>" +
            html_escape(as_text(biller["name"])) + "</h1><p>Invoice <b>" +
            html_escape(as_text(inv["reference_no"])) + "</b><br>" +
            html_escape(as_text(inv["date"])) +
            "<br>Pelanggan: " + html_escape(as_text(inv["customer"])) +
            "</p><table><tr><th>Produk</th><th class=r>Qty</th><th class=r>Subtotal</th></tr>";
        for (const auto& r : sale_rows(db, id)) {
          h += "<tr><td>" + html_escape(as_text(r["product_name"])) + "</td><td class=r>" +
               format_amount(to_i64(r["quantity"])) + " " +
               html_escape(as_text(r["product_unit_code"])) + "</td><td class=r>Rp" +
               format_amount(to_i64(r["subtotal"])) + "</td></tr>";
        }
        h += "</table><p class=r>Total <b>Rp" + format_amount(to_i64(inv["grand_total"])) +
             "</b><br>Dibayar Rp" + format_amount(to_i64(inv["paid"])) + "<br>Sisa Rp" +
             format_amount(to_i64(inv["balance"])) + "</p><p>" +
             html_escape(as_text(biller["invoice_footer"])) + "</p></body></html>";
        // Sent as raw HTML with its own content type, unlike the JSON replies of the other routes.
        Reply r;
        r.raw = h;
        r.content_type = "text/html; charset=utf-8";
        return r;
      },
      kPublic);

  app.get(server, R"(/go-api/sales/(\d+)/payment-form)", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    std::int64_t id = sale_id_or_404(db, ctx.match_id(1));
    json inv = sale_inv(db, id);
    // An overpaid sale has a negative balance; it is raised to 0 so that the form does not suggest
    // a negative payment.
    std::int64_t balance = std::max<std::int64_t>(0, to_i64(inv["balance"]));
    json sale = {{"id", inv["id"]},
                 {"reference_no", inv["reference_no"]},
                 {"date", inv["date"]},
                 {"customer_id", inv["customer_id"]},
                 {"customer", inv["customer"]},
                 {"grand_total", inv["grand_total"]},
                 {"paid", inv["paid"]},
                 {"balance", balance},
                 {"suggested_amount", balance},
                 {"payment_status", inv["payment_status"]},
                 {"total_kurang_bayar", inv["total_kurang_bayar"]}};
    json options = json::array();
    for (const auto& m : db.all("SELECT code, name FROM payment_methods ORDER BY sort")) {
      options.push_back({{"value", m["code"]}, {"label", m["name"]}});
    }
    // The customer's owed sales, with the current one first and the rest from oldest to newest, as
    // candidates for a distributed payment. The first placeholder is the customer and the second,
    // inside ORDER BY, is this sale.
    json open_sales = db.all(
        std::string("SELECT id, reference_no, date, grand_total, paid, grand_total - paid AS "
                    "balance FROM sales WHERE customer_id=? AND ") +
            kOwedSale + " ORDER BY CASE WHEN id=? THEN 0 ELSE 1 END, date, id",
        inv["customer_id"], id);
    // Just a preview: with 41 as the highest id it shows the reference for 42. Nothing is
    // reserved, and add_payments builds the real reference from the id of the inserted row.
    std::int64_t next = db.scalar("SELECT COALESCE(MAX(id),0)+1 FROM payments", 1);
    return ok({{"sale", sale},
               {"inv", sale},
               {"paid_options", options},
               {"payment_ref", make_reference("IPAY", next)},
               {"bank_mutation", bank_mutation_config(db)},
               {"open_sales", open_sales},
               {"total_kurang_bayar", inv["total_kurang_bayar"]}});
  });

  // httplib matches a pattern against the whole path, so this route does not also catch the longer
  // distribute path.
  app.write(server, "POST", R"(/go-api/sales/(\d+)/payments)",
            [](Ctx& ctx) { return add_payments(ctx, false); });
  app.write(server, "POST", R"(/go-api/sales/(\d+)/payments/distribute)",
            [](Ctx& ctx) { return add_payments(ctx, true); });
}

}  // namespace ruvel
