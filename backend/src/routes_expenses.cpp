// Expenses: list with totals, form data, create (needs an open register).
#include "shop.h"

namespace ruvel {

void routes_expenses(App& app, httplib::Server& server) {
  app.get(server, "/go-api/expenses", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    const Input& in = ctx.in;
    // The always-true condition lets each filter be added with AND, whether or not another came
    // before. Values go into params in the order of their placeholders, and both statements below
    // bind them in that order.
    std::string where = " WHERE 1=1";
    std::vector<json> params;
    // A missing warehouse or 0 means all warehouses.
    if (std::int64_t wh = to_i64(in.q("warehouse_id"), 0)) {
      where += " AND e.warehouse_id=?";
      params.emplace_back(wh);
    }
    std::string search = trim(in.q("search"));
    if (!search.empty()) {
      where += " AND (e.reference LIKE ? OR ec.name LIKE ? OR e.note LIKE ?)";
      // One copy for each of the three LIKE placeholders.
      for (int i = 0; i < 3; ++i) params.emplace_back("%" + search + "%");
    }
    // The bounds are widened to midnight and 23:59:59, so the same start and end date covers that
    // whole day. The comparison is on text, which works because the year comes first and the
    // fields have a fixed width.
    if (std::string d = date_part(in.q("start_date")); !d.empty()) {
      where += " AND e.date >= ?";
      params.emplace_back(d + " 00:00:00");
    }
    if (std::string d = date_part(in.q("end_date")); !d.empty()) {
      where += " AND e.date <= ?";
      params.emplace_back(d + " 23:59:59");
    }
    // Shared by both statements so that they see the same rows. The totals need the category join
    // as well, since the search can filter on its name. LEFT JOIN keeps expenses whose category,
    // warehouse or user is gone.
    const std::string from =
        " FROM expenses e LEFT JOIN expense_categories ec ON ec.id=e.category_id LEFT JOIN "
        "warehouses w ON w.id=e.warehouse_id LEFT JOIN users u ON u.id=e.created_by";
    // Counts and sums all filtered rows, not just the requested page. SUM over no rows is NULL, so
    // COALESCE turns it into 0.
    auto totals = db.prepare("SELECT COUNT(*), COALESCE(SUM(e.amount),0)" + from + where);
    for (size_t i = 0; i < params.size(); ++i) totals.bind(static_cast<int>(i + 1), params[i]);
    totals.step();
    auto s = db.prepare(
        "SELECT e.id, e.reference, ec.name AS category, e.category_id, w.name AS warehouse_name, "
        "e.warehouse_id, e.date, e.note, e.amount, e.paid_by, TRIM(COALESCE(u.first_name,'') || "
        "' ' || COALESCE(u.last_name,'')) AS user" +
        from + where + " ORDER BY e.date DESC, e.id DESC LIMIT ? OFFSET ?");
    int i = 0;
    // Placeholder numbers start at 1. The filters come first, then LIMIT and OFFSET, as in the SQL
    // text.
    for (const auto& p : params) s.bind(++i, p);
    // The page size defaults to 50 and is held between 1 and 500, and a negative offset becomes 0.
    s.bind(++i, std::clamp<std::int64_t>(to_i64(in.q("limit"), 50), 1, 500));
    s.bind(++i, std::max<std::int64_t>(0, to_i64(in.q("offset"), 0)));
    json rows = json::array();
    while (s.step()) rows.push_back(s.row());
    return plain({{"success", true},
                  {"data", rows},
                  {"total", totals.i64(0)},
                  {"total_amount", totals.i64(1)}});
  });

  app.get(server, "/go-api/expenses/form-data", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    // A user without a warehouse gets warehouse 1. The value is sent under both spellings of the
    // key.
    std::int64_t wh = ctx.user.warehouse_id ? ctx.user.warehouse_id : 1;
    return ok({{"categories", db.all("SELECT id, code, name FROM expense_categories ORDER BY id")},
               {"warehouses", db.all("SELECT id, code, name FROM warehouses ORDER BY id")},
               {"warehouseId", wh},
               {"warehouse_id", wh},
               {"pegawai", db.all("SELECT id, nama_pegawai, jabatan FROM employees ORDER BY id")}});
  });

  app.write(server, "POST", "/go-api/expenses", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    const Input& in = ctx.in;
    // The register id is stored with the expense, so one must be open before anything else is
    // checked.
    std::int64_t reg = open_register_id(db, ctx.user.id);
    if (!reg) {
      refuse(422, "Register kasir belum dibuka. Buka register sebelum menambah pengeluaran.",
             "register_closed");
    }
    std::int64_t category = to_i64(in.get("category_id"), 0);
    std::int64_t warehouse = to_i64(in.get("warehouse_id"), 0);
    std::int64_t amount = to_i64(in.get("amount"), 0);
    // A missing id is read as 0 and refused when no row has that id, and the amount must be above
    // zero.
    if (db.scalar("SELECT COUNT(*) FROM expense_categories WHERE id=?", 0, category) == 0 ||
        db.scalar("SELECT COUNT(*) FROM warehouses WHERE id=?", 0, warehouse) == 0 || amount <= 0) {
      refuse(422, "Kategori, gudang, dan nominal pengeluaran wajib diisi.", "validation_error");
    }
    std::string paid_by = payment_method_code(db, in.get("paid_by", "cash"));
    std::string date = trim(in.get("date"));
    // A missing or unreadable date becomes the current time. A bare date of 10 characters gets the
    // current time of day, since substr(11) skips the date and the space, so it sorts properly
    // among the other expenses of that day. A longer value is stored as sent.
    if (date_part(date).empty()) {
      date = now_text();
    } else if (date.size() == 10) {
      date += " " + now_text().substr(11);
    }
    db.run(
        "INSERT INTO expenses(date, reference, category_id, warehouse_id, amount, paid_by, note, "
        "created_by, register_id) VALUES(?,?,?,?,?,?,?,?,?)",
        date, trim(in.get("reference")), category, warehouse, amount, paid_by, trim(in.get("note")),
        ctx.user.id, reg);
    std::int64_t id = db.last_id();
    std::string reference = trim(in.get("reference"));
    // A generated reference contains the row id, which exists only after the insert, so it is
    // written in a second statement.
    if (reference.empty()) {
      reference = make_reference("EXP", id);
      db.run("UPDATE expenses SET reference=? WHERE id=?", reference, id);
    }
    Reply r = ok({{"id", id}, {"reference", reference}, {"amount", amount}},
                 "Pengeluaran berhasil disimpan.");
    r.body["id"] = id;
    return r;
  });
}

}  // namespace ruvel
