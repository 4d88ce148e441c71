// The cashier's register shift: summary figures, detail lists, open, add cash, close.
#include "shop.h"

namespace ruvel {

namespace {

// Totals of one register shift. A default-built value, with register_id 0, all amounts 0 and reg
// null, stands for having no open register.
struct Figures {
  std::int64_t register_id = 0;
  json reg;
  std::int64_t opening = 0;  // opening cash plus every addition
  std::int64_t cash = 0, card = 0, transfer = 0, total = 0;
  std::int64_t cash_count = 0, card_count = 0, transfer_count = 0, total_count = 0;
  std::int64_t expenses = 0;
  std::int64_t tarik_tunai = 0, tarik_tunai_count = 0;
  // Cash that should be in the drawer. Card and transfer receipts are left out because they never
  // enter it. With opening 500000, cash 300000, expenses 50000 and tarik_tunai 200000 the result
  // is 550000.
  [[nodiscard]] std::int64_t expected() const { return opening + cash - expenses - tarik_tunai; }
};

// Gathers the shift's figures with separate queries, all keyed by register_id. An id of 0 returns
// early with zeros and a null reg, so callers must test register_id before they rely on reg.
Figures figures(Db& db, std::int64_t register_id) {
  Figures f;
  f.register_id = register_id;
  if (!register_id) return f;
  f.reg = db.one("SELECT * FROM registers WHERE id=?", register_id);
  // Summed from register_cash rather than read from registers.opening_cash, so that the 'add' rows
  // written by add-cash count as well as the 'opening' row.
  f.opening = db.scalar("SELECT COALESCE(SUM(amount),0) FROM register_cash WHERE register_id=?", 0,
                        register_id);
  // The LEFT JOIN keeps payments whose paid_by matches no method and gives them kind 'other'; an
  // inner join would drop them from the total. Codes must be unique ignoring case, or a payment
  // would join twice and be counted twice.
  auto s = db.query(
      "SELECT COALESCE(pm.kind,'other'), COALESCE(SUM(p.amount),0), COUNT(*) FROM payments p "
      "LEFT JOIN payment_methods pm ON lower(pm.code)=lower(p.paid_by) WHERE p.register_id=? "
      "GROUP BY 1",
      register_id);
  while (s.step()) {
    std::string kind = s.text(0);
    std::int64_t amount = s.i64(1);
    std::int64_t count = s.i64(2);
    if (kind == "cash") {
      f.cash += amount;
      f.cash_count += count;
    } else if (kind == "card") {
      f.card += amount;
      f.card_count += count;
    } else {
      // Every kind except cash and card lands here, 'other' included, so cash + card + transfer
      // equals total.
      f.transfer += amount;
      f.transfer_count += count;
    }
    f.total += amount;
    f.total_count += count;
  }
  // Just the cash expenses, since the others do not reduce the drawer. This compares the paid_by
  // code itself, not the kind from payment_methods.
  f.expenses = db.scalar(
      "SELECT COALESCE(SUM(amount),0) FROM expenses WHERE register_id=? AND lower(paid_by)='cash'",
      0, register_id);
  // The amount of a line is quantity times konversi, so quantity 2 with konversi 50000 adds
  // 100000. COUNT(*) counts item lines, not sales. The sum is read as a double and then goes
  // through money() to fit the integer field.
  auto t = db.query(
      "SELECT COALESCE(SUM(si.quantity*si.konversi),0), COUNT(*) FROM sale_items si JOIN sales s "
      "ON s.id=si.sale_id WHERE s.register_id=? AND si.txn_kind='tarik_tunai'",
      register_id);
  if (t.step()) {
    f.tarik_tunai = money(t.dbl(0));
    f.tarik_tunai_count = t.i64(1);
  }
  return f;
}

// paid and total carry the same number, as no separate total is tracked per method.
json method_figure(std::int64_t paid, std::int64_t count) {
  return {{"paid", paid}, {"total", paid}, {"count", count}};
}

// Builds the reply for the user's open register. Having none is not an error: has_open_register is
// false, the figures are 0 and the register fields are null.
json summary(Db& db, const User& user) {
  Figures f = figures(db, open_register_id(db, user.id));
  // The keys differ from the names in Figures: card goes out as cc and transfer as cheque. The
  // methods fixed at 0 have no source in Figures but stay in the reply, so its shape is constant.
  json sales = {{"cash", method_figure(f.cash, f.cash_count)},
                {"cc", method_figure(f.card, f.card_count)},
                {"cheque", method_figure(f.transfer, f.transfer_count)},
                {"gift_card", method_figure(0, 0)},
                {"ppp", method_figure(0, 0)},
                {"stripe", method_figure(0, 0)},
                {"authorize", method_figure(0, 0)},
                {"other", method_figure(0, 0)},
                {"total", method_figure(f.total, f.total_count)}};
  return {{"success", true},
          {"has_open_register", f.register_id != 0},
          {"register_id", f.register_id ? json(f.register_id) : json()},
          {"user_id", user.id},
          {"warehouse_id", f.register_id ? f.reg["warehouse_id"] : json(user.warehouse_id)},
          {"register_open_time", f.register_id ? f.reg["opened_at"] : json()},
          {"register_close_time", nullptr},
          {"opening_cash", f.opening},
          {"cash_in_hand", f.opening},
          {"cash_calc",
           {{"opening_cash", f.opening},
            {"cash_sales", f.cash},
            {"expenses", f.expenses},
            {"cash_refunds", 0},
            {"customer_refund_returns", 0},
            {"purchase_cash_payments", 0},
            {"tarik_tunai", f.tarik_tunai},
            {"expected_total_cash", f.expected()}}},
          {"sales", sales},
          {"expenses", f.expenses},
          {"cash_refunds", 0},
          {"purchase_cash_payments", 0},
          {"returns", {{"total", 0}}},
          {"special_cash",
           {{"tarik_tunai", {{"qty", f.tarik_tunai}, {"count", f.tarik_tunai_count}}}}}};
}

// Gives the id of the user's open register, never 0. It relies on refuse not returning, so callers
// can use the id without another check.
std::int64_t require_open(Db& db, const User& user) {
  std::int64_t id = open_register_id(db, user.id);
  if (!id) refuse(422, "Register kasir belum dibuka.", "register_closed");
  return id;
}

json rows(json r) { return {{"success", true}, {"rows", std::move(r)}}; }

}  // namespace

// Each handler finds the register through the logged-in user and takes no register id from the
// request. The reading routes accept a user without an open register, while add-cash and close go
// through require_open.
void routes_register(App& app, httplib::Server& server) {
  app.get(server, "/go-api/pos/register-summary",
          [](Ctx& ctx) { return plain(summary(ctx.app.db, ctx.user)); });

  app.get(server, "/go-api/pos/register-payment-methods", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    // An id of 0 is not refused here; the payment methods are still listed, one entry each.
    std::int64_t reg = open_register_id(db, ctx.user.id);
    json out = json::array();
    for (const auto& m : db.all("SELECT code, name, kind FROM payment_methods ORDER BY sort")) {
      auto p = db.query(
          "SELECT COALESCE(SUM(amount),0), COUNT(*) FROM payments WHERE register_id=? AND "
          "lower(paid_by)=lower(?)",
          reg, m["code"]);
      // SUM and COUNT without GROUP BY give exactly one row even when nothing matches, so the
      // result of step needs no check. The same holds for the expenses query.
      p.step();
      auto e = db.query(
          "SELECT COALESCE(SUM(amount),0), COUNT(*) FROM expenses WHERE register_id=? AND "
          "lower(paid_by)=lower(?)",
          reg, m["code"]);
      e.step();
      // Net movement of the method: 300000 received and 50000 spent gives 250000. It goes negative
      // when more was spent than received.
      std::int64_t paid = p.i64(0) - e.i64(0);
      out.push_back({{"code", m["code"]},
                     {"name", m["name"]},
                     {"kind", m["kind"]},
                     {"activity_count", p.i64(1) + e.i64(1)},
                     {"paid", paid},
                     {"received", p.i64(0)},
                     {"spent", e.i64(0)},
                     {"display_amount", paid}});
    }
    return plain(rows(out));
  });

  app.get(server, "/go-api/pos/register-cash-history", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    return plain(rows(db.all(
        "SELECT id, type, date, note, amount FROM register_cash WHERE register_id=? ORDER BY id",
        open_register_id(db, ctx.user.id))));
  });

  app.get(server, "/go-api/pos/register-transactions", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    // Lines with an empty or null txn_kind are grouped as 'stock'. A sale with both stock and
    // topup lines counts once in each group, so transaction_count summed over the groups can
    // exceed the number of sales. Fees count as service revenue just for the four listed kinds.
    return plain(rows(db.all(
        "SELECT CASE WHEN COALESCE(si.txn_kind,'')='' THEN 'stock' ELSE si.txn_kind END AS kind, "
        "COUNT(DISTINCT si.sale_id) AS transaction_count, COUNT(*) AS item_count, "
        "SUM(si.quantity) AS quantity, SUM(si.subtotal) AS sales_total, SUM(CASE WHEN si.txn_kind "
        "IN ('tarik_tunai','transfer_tunai','topup','digital') THEN si.fee + si.admin ELSE 0 END) "
        "AS service_revenue FROM sale_items si JOIN sales s ON s.id=si.sale_id WHERE "
        "s.register_id=? GROUP BY 1 ORDER BY sales_total DESC",
        open_register_id(db, ctx.user.id))));
  });

  app.get(server, "/go-api/pos/register-payment-history", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    std::int64_t reg = open_register_id(db, ctx.user.id);
    std::string method = trim(ctx.in.q("method"));
    // Payments and expenses are merged into one list, with expenses as negative amounts. The outer
    // SELECT lets the ORDER BY cover both halves. Ids come from two tables and may coincide, so a
    // row is identified by entry_type together with id. Register and method are bound once per
    // half.
    return plain(rows(db.all(
        "SELECT * FROM (SELECT p.id, 'sale' AS entry_type, s.customer, s.reference_no AS "
        "sale_reference, p.reference_no AS payment_reference, p.date, p.amount AS paid FROM "
        "payments p JOIN sales s ON s.id=p.sale_id WHERE p.register_id=? AND "
        "lower(p.paid_by)=lower(?) UNION ALL SELECT e.id, 'expense', "
        "COALESCE(ec.name,'Pengeluaran') "
        "|| CASE WHEN COALESCE(e.note,'')<>'' THEN ' · ' || e.note ELSE '' END, NULL, "
        "e.reference, e.date, -e.amount FROM expenses e LEFT JOIN expense_categories ec ON "
        "ec.id=e.category_id WHERE e.register_id=? AND lower(e.paid_by)=lower(?)) ORDER BY date "
        "DESC, id DESC",
        reg, method, reg, method)));
  });

  app.write(server, "POST", "/go-api/pos/register/open", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    // One open register per user: a non-zero id means a shift is still running, and its opening
    // time goes into the message.
    if (std::int64_t open = open_register_id(db, ctx.user.id)) {
      refuse(422,
             "Register kasir sudah dibuka sejak " +
                 db.scalar_text("SELECT opened_at FROM registers WHERE id=?", open) + ".",
             "register_already_open");
    }
    // opening_cash wins over cash_in_hand, and with neither sent the shift opens with 0.
    std::string text = ctx.in.get("opening_cash", ctx.in.get("cash_in_hand", "0"));
    // The fallback is -1 rather than 0, so that it fails the check below instead of passing as a
    // valid zero balance.
    std::int64_t amount = to_i64(text, -1);
    if (amount < 0) refuse(422, "Saldo awal tunai tidak valid.", "validation_error");
    // Taken once, so the register row, its first cash row and the reply show the same time.
    const std::string now = now_text();
    std::string note = trim(ctx.in.get("note"));
    db.run(
        "INSERT INTO registers(user_id, warehouse_id, opened_at, opening_cash, status, note) "
        "VALUES(?,?,?,?, 'open', ?)",
        ctx.user.id, ctx.user.warehouse_id, now, amount, note);
    // Must be read before the next insert, which would replace it with the id of the register_cash
    // row.
    std::int64_t id = db.last_id();
    // figures() takes the opening cash from this table, so without this row the shift would start
    // at 0 in the summary and at closing.
    db.run(
        "INSERT INTO register_cash(register_id, type, date, amount, note, user_id) VALUES(?, "
        "'opening', ?, ?, ?, ?)",
        id, now, amount, note.empty() ? "Kas awal" : note, ctx.user.id);
    return ok({{"register_id", id}, {"opening_cash", amount}, {"register_open_time", now}},
              "Register kasir berhasil dibuka.");
  });

  app.write(server, "POST", "/go-api/pos/register/add-cash", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    std::int64_t id = require_open(db, ctx.user);
    // A missing amount falls back to 0 and is refused, since an addition must be positive, unlike
    // the opening balance, which may be 0.
    std::int64_t amount = to_i64(ctx.in.get("amount"), 0);
    if (amount <= 0)
      refuse(422, "Jumlah tambah uang kasir harus lebih dari 0.", "validation_error");
    std::string note = trim(ctx.in.get("note"));
    // Adds a row and leaves registers.opening_cash as it was; the figures pick the addition up
    // through their sum.
    db.run(
        "INSERT INTO register_cash(register_id, type, date, amount, note, user_id) VALUES(?, "
        "'add', ?, ?, ?, ?)",
        id, now_text(), amount, note.empty() ? "Tambah uang kasir" : note, ctx.user.id);
    return ok({{"register_id", id}, {"amount", amount}},
              "Uang kasir Rp" + format_amount(amount) + " berhasil ditambahkan.");
  });

  app.write(server, "POST", "/go-api/pos/register/close", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    const Input& in = ctx.in;
    std::int64_t id = require_open(db, ctx.user);
    // user_id is optional and defaults to the caller. It serves just as a check, because the
    // register being closed is already fixed by require_open.
    std::int64_t for_user = to_i64(in.get("user_id"), ctx.user.id);
    if (for_user != ctx.user.id) {
      refuse(403, "Register kasir lain tidak dapat ditutup dari akun ini.", "forbidden");
    }
    Figures f = figures(db, id);
    // For each count the _submitted name is tried first, then the short one, then 0. Leaving out
    // the cash count therefore reports the whole expected cash as missing.
    std::int64_t counted = to_i64(in.get("total_cash_submitted", in.get("total_cash")), 0);
    std::int64_t transfer = to_i64(in.get("total_cheques_submitted", in.get("total_cheques")), 0);
    std::int64_t card = to_i64(in.get("total_cc_slips_submitted", in.get("total_cc_slips")), 0);
    const std::string now = now_text();
    // Freezes the calculated figures beside the submitted ones, so payments recorded later do not
    // alter the closed row. total_cash and expected_cash both receive expected(), and
    // total_cheques holds the transfer figure.
    db.run(
        "UPDATE registers SET status='close', closed_at=?, closed_by=?, total_cash=?, "
        "total_cash_submitted=?, total_cheques=?, total_cheques_submitted=?, total_cc_slips=?, "
        "total_cc_slips_submitted=?, expected_cash=?, close_note=?, transfer_opened_bills=? "
        "WHERE id=?",
        now, ctx.user.id, f.expected(), counted, f.transfer, transfer, f.card, card, f.expected(),
        in.get("note"), in.get("transfer_opened_bills", "no"), id);
    // difference is counted minus expected: 540000 counted against 550000 gives -10000, a
    // shortage, and a positive value is a surplus.
    return ok({{"register_id", id},
               {"closed_at", now},
               {"expected_cash", f.expected()},
               {"total_cash_submitted", counted},
               {"difference", counted - f.expected()},
               {"total_cheques", f.transfer},
               {"total_cheques_submitted", transfer},
               {"total_cc_slips", f.card},
               {"total_cc_slips_submitted", card}},
              "Register kasir berhasil ditutup.");
  });
}

}  // namespace ruvel
