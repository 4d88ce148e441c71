// Customers: search, form configuration, create with a unique phone, phone checks.
#include "shop.h"

namespace ruvel {

namespace {

// Adds the text, value and label keys to a copy of the row. The phone follows the display name in
// brackets, and the brackets are left out when there is no phone.
json customer_json(const json& c) {
  json out = c;
  out["text"] =
      customer_display(c) + (as_text(c["phone"]).empty() ? "" : " (" + as_text(c["phone"]) + ")");
  out["value"] = c["id"];
  out["label"] = out["text"];
  // The search query selects this column, but it is kept out of the reply.
  out.erase("phone_norm");
  return out;
}

// The customer (other than `except_id`) that already uses this phone, or null.
json phone_owner(Db& db, const std::string& phone, std::int64_t except_id) {
  std::string norm = normalize_phone(phone);
  // Customers without a phone are stored with an empty phone_norm, so without this exit they would
  // all count as owners of the same number.
  if (norm.empty()) return nullptr;
  return db.one("SELECT id, name, company FROM customers WHERE phone_norm=? AND id<>? LIMIT 1",
                norm, except_id);
}

}  // namespace

void routes_customers(App& app, httplib::Server& server) {
  app.get(server, "/go-api/pos/customers", [](Ctx& ctx) -> Reply {
    std::string term = trim(ctx.in.q("term"));
    // The limit defaults to 7 and is held between 1 and 50, so 0 becomes 1 and 500 becomes 50.
    std::int64_t limit = std::clamp<std::int64_t>(to_i64(ctx.in.q("limit"), 7), 1, 50);
    const char* cols =
        "SELECT id, company, name, phone, phone_norm, address, city, email, payment_term, "
        "customer_group_id, price_group_id, limit_hutang, award_points FROM customers ";
    json rows;
    if (term.empty()) {
      rows = ctx.app.db.all(std::string(cols) + "ORDER BY id LIMIT ?", limit);
    } else {
      std::string like = "%" + lower(term) + "%";
      // Lets a number typed in another notation match the normalized column.
      std::string digits = normalize_phone(term);
      // The phone_norm test needs at least 3 characters, because a term that normalizes to nothing
      // would give the pattern "%%" and match every stored number. Names or companies that start
      // with the term come first, then the rest by id. The arguments must stay in placeholder
      // order: three times like, the digits twice, the prefix twice, then the limit.
      rows = ctx.app.db.all(
          std::string(cols) +
              "WHERE lower(name) LIKE ? OR lower(company) LIKE ? OR phone LIKE ? OR "
              "(length(?)>=3 AND phone_norm LIKE ?) ORDER BY CASE WHEN lower(company) LIKE ? OR "
              "lower(name) LIKE ? THEN 0 ELSE 1 END, id LIMIT ?",
          like, like, like, digits, "%" + digits + "%", lower(term) + "%", lower(term) + "%",
          limit);
    }
    // Starts as an array so that a search without results answers [] and not null.
    json out = json::array();
    for (const auto& r : rows) out.push_back(customer_json(r));
    return plain(out);
  });

  app.get(server, "/go-api/customers/form-config", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    return ok(
        {{"defaults",
          {{"customer_group", "1"},
           {"price_group", "1"},
           {"limit_hutang", 500000},
           {"payment_term", 0}}},
         {"customer_groups", db.all("SELECT id, name, percent FROM customer_groups ORDER BY id")},
         {"price_groups", db.all("SELECT id, name FROM price_groups ORDER BY id")}});
  });

  app.get(server, "/go-api/customers/check-phone", [](Ctx& ctx) -> Reply {
    std::string phone = ctx.in.q("phone");
    // The customer being edited is left out of the lookup, so its own number does not count as
    // taken.
    std::int64_t customer_id = to_i64(ctx.in.q("customer_id"), 0);
    // An unusable or taken number is still a successful check: success stays true and the result
    // is in available.
    if (!valid_phone(phone)) {
      return plain({{"success", true},
                    {"available", false},
                    {"message", "Nomor HP/WA harus diawali 08 dan minimal 10 digit."}});
    }
    json owner = phone_owner(ctx.app.db, phone, customer_id);
    if (!owner.is_null()) {
      return plain(
          {{"success", true},
           {"available", false},
           {"message", "Nomor HP/WA sudah digunakan pelanggan " + customer_display(owner) + "."},
           {"customer_id", owner["id"]}});
    }
    return plain({{"success", true},
                  {"available", true},
                  {"phone", normalize_phone(phone)},
                  {"message", "Nomor HP/WA dapat digunakan."}});
  });

  app.write(server, "POST", "/go-api/customers", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    const Input& in = ctx.in;
    std::string name = trim(in.get("name"));
    std::string company = trim(in.get("company"));
    // Normalized first, so that the validation, the ownership lookup and both phone columns work
    // with the same value.
    std::string phone = normalize_phone(in.get("phone"));
    if (name.empty() && company.empty())
      refuse(422, "Nama pelanggan wajib diisi.", "validation_error");
    // Either name will do, and a customer given only a company gets it as the name too.
    if (name.empty()) name = company;
    // The phone is optional when creating a customer, unlike in the update below, where an empty
    // one is tested as well.
    if (!phone.empty() && !valid_phone(phone)) {
      refuse(422, "Nomor HP/WA harus diawali 08 dan minimal 10 digit.", "invalid_phone");
    }
    // Uniqueness is checked by default; a client turns it off by sending any value other than "1".
    if (in.get("validate_phone_unique", "1") == "1") {
      json owner = phone_owner(db, phone, 0);
      if (!owner.is_null()) {
        refuse(422, "Nomor HP/WA sudah digunakan pelanggan " + customer_display(owner) + ".",
               "phone_taken");
      }
    }
    std::int64_t group = to_i64(in.get("customer_group"), 1);
    std::int64_t price_group = to_i64(in.get("price_group"), 1);
    // An unknown group falls back to group 1 instead of refusing the customer. The form defaults
    // offer the same id.
    if (db.scalar("SELECT COUNT(*) FROM customer_groups WHERE id=?", 0, group) == 0) group = 1;
    if (db.scalar("SELECT COUNT(*) FROM price_groups WHERE id=?", 0, price_group) == 0)
      price_group = 1;
    // award_points is the literal 0 between the placeholders, so there are 13 columns but 12 bound
    // values. phone is passed twice, for phone and phone_norm.
    db.run(
        "INSERT INTO customers(name, company, phone, phone_norm, address, city, email, "
        "customer_group_id, price_group_id, payment_term, limit_hutang, award_points, "
        "created_at) VALUES(?,?,?,?,?,?,?,?,?,?,?,0,?)",
        name, company, phone, phone, trim(in.get("address")), trim(in.get("city")),
        trim(in.get("email")), group, price_group, to_i64(in.get("payment_term"), 0),
        to_i64(in.get("limit_hutang"), 500000), now_text());
    // Has to be read before any other insert on this connection, or it would name a different row.
    std::int64_t id = db.last_id();
    json c = db.one(
        "SELECT id, name, company, phone, address, city, email, payment_term, customer_group_id, "
        "price_group_id, limit_hutang FROM customers WHERE id=?",
        id);
    Reply r = ok(c, "Pelanggan berhasil ditambahkan.");
    r.body["id"] = id;
    return r;
  });

  // Shared by PATCH and PUT, so PUT also leaves fields that were not sent unchanged. The phone is
  // the exception: both methods require a valid one.
  auto update_customer = [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    std::int64_t id = ctx.match_id(1);
    json c = db.one("SELECT id FROM customers WHERE id=?", id);
    if (c.is_null()) refuse(404, "Pelanggan tidak ditemukan.", "customer_not_found");
    std::string phone = normalize_phone(ctx.in.get("phone"));
    if (!valid_phone(phone)) {
      refuse(422, "Nomor HP/WA harus diawali 08 dan minimal 10 digit.", "invalid_phone");
    }
    if (ctx.in.get("validate_phone_unique", "1") == "1") {
      // Passing the id lets a customer keep its current number.
      json owner = phone_owner(db, phone, id);
      if (!owner.is_null()) {
        refuse(422, "Nomor HP/WA sudah digunakan pelanggan " + customer_display(owner) + ".",
               "phone_taken");
      }
    }
    db.run("UPDATE customers SET phone=?, phone_norm=? WHERE id=?", phone, phone, id);
    // A column name cannot be bound as a parameter, so it comes from this fixed list and only the
    // value is bound. A field that is sent empty clears the column, while one that is not sent
    // keeps its value.
    for (const char* field : {"name", "company", "address", "city", "email"}) {
      if (ctx.in.form.count(field)) {
        db.run(std::string("UPDATE customers SET ") + field + "=? WHERE id=?",
               trim(ctx.in.get(field)), id);
      }
    }
    return ok(
        db.one("SELECT id, name, company, phone, address, payment_term FROM customers WHERE id=?",
               id),
        "Nomor HP/WA pelanggan berhasil diperbarui.");
  };
  app.write(server, "PATCH", R"(/go-api/customers/(\d+))", update_customer);
  app.write(server, "PUT", R"(/go-api/customers/(\d+))", update_customer);
}

}  // namespace ruvel
