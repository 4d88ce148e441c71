// POS configuration, payment methods and the health check.
#include "shop.h"

namespace ruvel {

// Registers the GET routes that a client can read at start-up. They only run queries and change no
// rows themselves.
void routes_config(App& app, httplib::Server& server) {
  app.get(server, "/go-api/pos/config", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    const User& u = ctx.user;
    json warehouses = db.all("SELECT id, code, name, address, phone FROM warehouses ORDER BY id");
    json billers = db.all(
        "SELECT id, name, company, address, city, phone, invoice_footer FROM billers ORDER BY id");
    // Settings are stored as text, so the fallback is the string "1" and the result is converted
    // to a number.
    std::int64_t default_customer = to_i64(setting(db, "default_customer", "1"));
    // This is null when the setting names a customer that does not exist. The reply then has a
    // null default_customer and an empty name, while the settings block still carries the
    // configured id.
    json customer =
        db.one("SELECT id, name, company, phone FROM customers WHERE id=?", default_customer);
    std::int64_t default_wh = to_i64(setting(db, "default_warehouse", "1"));
    std::int64_t default_biller = to_i64(setting(db, "default_biller", "1"));
    // Some values are sent under more than one key, such as default_biller and default_biller_id,
    // so a change must reach each copy. The top-level biller_id is the user's own, or the default
    // when that is 0, while the user block keeps the raw value. has_open_register is looked up per
    // request for this user; creating an expense is refused without an open register.
    json data = {
        {"user",
         {{"id", u.id},
          {"username", u.username},
          {"email", u.email},
          {"first_name", u.first_name},
          {"last_name", u.last_name},
          {"warehouse_id", u.warehouse_id},
          {"biller_id", u.biller_id},
          {"group", "kasir"}}},
        {"warehouses", warehouses},
        {"billers", billers},
        {"default_warehouse", default_wh},
        {"default_biller", default_biller},
        {"default_biller_id", default_biller},
        {"biller_id", u.biller_id ? u.biller_id : default_biller},
        {"default_customer", customer.is_null() ? json() : customer},
        {"settings",
         {{"default_customer", default_customer},
          {"default_customer_name", customer.is_null() ? "" : customer_display(customer)},
          {"site_name", setting(db, "site_name", "Ruvel Mart")},
          {"default_warehouse", default_wh},
          {"default_biller", default_biller},
          {"currency", setting(db, "currency", "IDR")},
          {"decimals", 0},
          {"thousands_sep", "."},
          {"decimals_sep", ","}}},
        {"bank_mutation", bank_mutation_config(db)},
        {"register_required", true},
        {"has_open_register", open_register_id(db, u.id) != 0},
    };
    return ok(data);
  });

  app.get(server, "/go-api/payment-methods", [](Ctx& ctx) -> Reply {
    // The code breaks ties between equal sort values, which keeps the order stable from one
    // request to the next.
    json rows = ctx.app.db.all("SELECT code, name, kind FROM payment_methods ORDER BY sort, code");
    return ok({{"rows", rows}});
  });

  app.get(server, "/go-api/health", [](Ctx& ctx) -> Reply {
    (void)ctx;
    // Uses nothing from ctx and runs no query here, so a good answer shows that the server
    // responds, not that its tables can be read. The status fields are written out because plain()
    // is used instead of ok().
    return plain({{"status", "success"},
                  {"success", true},
                  {"message", "Layanan berjalan normal."},
                  {"server_time", now_text()},
                  {"version", "ruvel-demo-backend 1"}});
  });
}

}  // namespace ruvel
