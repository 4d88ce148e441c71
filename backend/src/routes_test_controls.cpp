// Test controls under /__test/ (only with --test-controls). See backend/README.md.
#include "shop.h"

namespace ruvel {

namespace {

// JSON body, else form fields, as one object.
json params(const Ctx& ctx) {
  // A JSON object body wins outright: form fields and query parameters are read only when the body
  // is absent or some other JSON type.
  if (ctx.in.body.is_object()) return ctx.in.body;
  json out = json::object();
  for (const auto& [k, v] : ctx.in.form) out[k] = v;
  // Query parameters fill only the gaps, so a name present in both the form and the query keeps
  // its form value.
  for (const auto& [k, v] : ctx.in.query) {
    if (!out.contains(k)) out[k] = v;
  }
  return out;
}

}  // namespace

// Registers the /__test/ routes, each under kControl. Handlers that run SQL themselves hold
// ctx.app.mu until they return, because last_id() and changes() describe the latest statement on
// the shared connection: without the lock, another request's statement could slip in between. The
// fault and request-log handlers go through ctx.app.tc and take no lock here.
void routes_test_controls(App& app, httplib::Server& server) {
  app.get(
      server, "/__test/status",
      [](Ctx& ctx) -> Reply {
        return plain({{"success", true},
                      {"test_controls", true},
                      {"access_ttl", ctx.app.opt.access_ttl},
                      {"data_dir", ctx.app.opt.data_dir},
                      {"faults", ctx.app.tc.faults()}});
      },
      kControl);

  app.write(
      server, "POST", "/__test/faults",
      [](Ctx& ctx) -> Reply {
        json p = params(ctx);
        FaultRule r;
        r.path = as_text(p.value("path", json()));
        r.method = upper(as_text(p.value("method", json())));
        r.mode = lower(as_text(p.value("mode", json())));
        r.remaining = static_cast<int>(to_i64(p.value("count", json(1)), 1));
        r.delay_ms = static_cast<int>(to_i64(p.value("delay_ms", json(3000)), 3000));
        r.status = static_cast<int>(to_i64(p.value("status", json(500)), 500));
        r.every = static_cast<int>(to_i64(p.value("every", json(1)), 1));
        r.share = num(p.value("share", json(1)), 1.0);
        // A negative seed is accepted: the cast to an unsigned type turns -1 into
        // 18446744073709551615.
        r.seed = static_cast<std::uint64_t>(to_i64(p.value("seed", json(1)), 1));
        // The body may be JSON itself or a string holding JSON, which is the form a plain form
        // field can carry. Parsing runs with exceptions off, so bad text gives a discarded value
        // instead of throwing.
        if (p.contains("body")) {
          r.body = p["body"].is_string() ? json::parse(p["body"].get<std::string>(), nullptr, false)
                                         : p["body"];
          // Text that does not parse becomes a null body; it does not get the rule refused.
          if (r.body.is_discarded()) r.body = nullptr;
        }
        // The mode names accepted here are repeated in the error text below, so a new mode has to
        // be added in both places.
        const bool known = r.mode == "slow" || r.mode == "fail" || r.mode == "fail_after" ||
                           r.mode == "drop" || r.mode == "drop_before" || r.mode == "expire" ||
                           r.mode == "slow_after";
        // The share test is written as !(share > 0.0) so that NaN is refused too; share <= 0.0
        // would be false for NaN and let it through. A share of 0 is refused and 1 is accepted.
        if (r.path.empty() || r.remaining < 1 || !known || r.every < 1 || !(r.share > 0.0) ||
            r.share > 1.0) {
          refuse(
              422,
              "path, mode (slow|slow_after|fail|fail_after|drop|drop_before|expire), count >= 1, "
              "every >= 1 "
              "dan share (0..1] wajib diisi.",
              "validation_error");
        }
        // This line counts on refuse() not coming back. If it returned, the rejected rule would be
        // added here.
        std::int64_t id = ctx.app.tc.add(r);
        return plain({{"success", true}, {"id", id}, {"faults", ctx.app.tc.faults()}});
      },
      kControl);

  app.get(
      server, "/__test/faults",
      [](Ctx& ctx) {
        return plain({{"success", true}, {"faults", ctx.app.tc.faults()}});
      },
      kControl);

  app.write(
      server, "DELETE", "/__test/faults",
      [](Ctx& ctx) {
        ctx.app.tc.clear_faults();
        return plain({{"success", true}});
      },
      kControl);

  app.get(
      server, "/__test/requests",
      [](Ctx& ctx) -> Reply {
        json rows = ctx.app.tc.requests(ctx.in.q("path"), upper(ctx.in.q("method")),
                                        to_i64(ctx.in.q("since"), 0),
                                        static_cast<size_t>(to_i64(ctx.in.q("limit"), 200)));
        // With no matching rows the caller gets its own "since" back, so a poller can pass last_id
        // into the next call without falling back to 0. For example, since=40 answers 40 when
        // nothing is found, and 57 when the last row has id 57.
        std::int64_t last = rows.empty() ? to_i64(ctx.in.q("since"), 0) : to_i64(rows.back()["id"]);
        return plain({{"success", true}, {"requests", rows}, {"last_id", last}});
      },
      kControl);

  // Stored sales by the Idempotency-Key they were sent with (all keyed sales
  // without a key), so a test can check for exactly one sale per checkout.
  app.get(
      server, "/__test/sales",
      [](Ctx& ctx) -> Reply {
        const std::string key = ctx.in.q("idempotency_key");
        std::lock_guard<std::mutex> lock(ctx.app.mu);
        // The key is bound twice because the WHERE clause uses it twice: to test whether a filter
        // was asked for, and to compare. The inner join leaves out sales that have no sale_keys
        // row.
        json rows = ctx.app.db.all(
            "SELECT s.id, s.reference_no, k.idem_key AS idempotency_key, s.customer_id, "
            "s.warehouse_id, s.grand_total, s.paid, s.payment_status, s.due_date, s.created_by "
            "FROM sale_keys k JOIN sales s ON s.id=k.sale_id WHERE ?='' OR k.idem_key=? "
            "ORDER BY s.id",
            key, key);
        return plain({{"success", true}, {"count", rows.size()}, {"sales", rows}});
      },
      kControl);

  app.write(
      server, "DELETE", "/__test/requests",
      [](Ctx& ctx) {
        ctx.app.tc.clear_requests();
        return plain({{"success", true}});
      },
      kControl);

  app.write(
      server, "POST", "/__test/reset",
      [](Ctx& ctx) {
        // Fault rules and the request log are cleared by their own calls, apart from the shop
        // data. This handler does not take ctx.app.mu; std::mutex is not recursive, so check
        // whether reset_to_seed() locks it before adding a guard here.
        ctx.app.tc.clear_faults();
        ctx.app.tc.clear_requests();
        ctx.app.reset_to_seed();
        return plain({{"success", true}, {"message", "Data demo dikembalikan ke awal."}});
      },
      kControl);

  app.write(
      server, "POST", "/__test/bank-mutations",
      [](Ctx& ctx) -> Reply {
        json p = params(ctx);
        std::string bank = upper(as_text(p.value("bank", json("BCA"))));
        std::int64_t amount = to_i64(p.value("amount", json()), 0);
        // Trimmed and upper-cased so that a sender typed in any case is stored in the style of the
        // rows from seed_bank_statement().
        std::string sender = upper(trim(as_text(p.value("sender_name", json()))));
        std::string date = date_part(as_text(p.value("date", json())));
        if (date.empty()) date = today();
        if (amount <= 0 || sender.empty())
          refuse(422, "amount dan sender_name wajib diisi.", "validation_error");
        // Taken after validation, so a refused request does not wait for the database. It must
        // cover both the insert and last_id().
        std::lock_guard<std::mutex> lock(ctx.app.mu);
        // now_text() has the form YYYY-MM-DD HH:MM:SS, so cutting at 11 leaves the time of day.
        // The row starts as 'free', like a seeded one.
        ctx.app.db.run(
            "INSERT INTO bank_mutations(bank, date, time, amount, sender_name, description, "
            "status) VALUES(?,?,?,?,?,?, 'free')",
            bank, date, now_text().substr(11), amount, sender, "TRSF E-BANKING CR " + sender);
        return plain({{"success", true}, {"id", ctx.app.db.last_id()}});
      },
      kControl);

  app.write(
      server, "POST", "/__test/stock",
      [](Ctx& ctx) -> Reply {
        json p = params(ctx);
        std::lock_guard<std::mutex> lock(ctx.app.mu);
        // Sets the quantity, it does not add to it: with 10 in stock, posting 3 leaves 3. The
        // replace works because (product_id, warehouse_id) is the primary key of stock.
        ctx.app.db.run(
            "INSERT OR REPLACE INTO stock(product_id, warehouse_id, quantity) VALUES(?,?,?)",
            to_i64(p.value("product_id", json()), 0), to_i64(p.value("warehouse_id", json(1)), 1),
            num(p.value("quantity", json()), 0));
        return plain({{"success", true}});
      },
      kControl);

  // A copy of a stored sale (lines included), dated now: a sale that arrives
  // while a client pages through the history.
  app.write(
      server, "POST", "/__test/sales/copy",
      [](Ctx& ctx) -> Reply {
        json p = params(ctx);
        std::lock_guard<std::mutex> lock(ctx.app.mu);
        Db& db = ctx.app.db;
        const std::int64_t from = to_i64(p.value("sale_id", json()), 0);
        // Checked first because INSERT ... SELECT on an unknown id would insert nothing and raise
        // no error, and last_id() would then still point at an earlier insert.
        if (db.scalar("SELECT COUNT(*) FROM sales WHERE id=?", 0, from) == 0) {
          refuse(404, "Penjualan tidak ditemukan.", "sale_not_found");
        }
        // The copy is stored as fully paid whatever the source was: paid takes grand_total and the
        // status is 'paid', but no payments row is written and no stock moves. Columns left out,
        // such as due_date and register_id, take their defaults. The reference stays blank until
        // the new id is known.
        db.run(
            "INSERT INTO sales(reference_no, date, customer_id, customer, biller_id, biller, "
            "warehouse_id, note, staff_note, total, product_discount, order_discount, "
            "product_tax, order_tax, total_discount, total_tax, shipping, grand_total, paid, "
            "sale_status, payment_status, total_items, pos, created_by, hash) SELECT "
            "'', ?, customer_id, customer, biller_id, biller, warehouse_id, note, staff_note, "
            "total, product_discount, order_discount, product_tax, order_tax, total_discount, "
            "total_tax, shipping, grand_total, grand_total, sale_status, 'paid', total_items, pos, "
            "created_by, ? FROM sales WHERE id=?",
            now_text(), random_hex(16), from);
        // Read before the lines are inserted, since those inserts change last_id().
        const std::int64_t id = db.last_id();
        db.run(
            "INSERT INTO sale_items(sale_id, product_id, product_code, product_name, "
            "product_type, txn_kind, quantity, unit_quantity, unit_price, net_unit_price, "
            "real_unit_price, item_discount, discount, item_tax, subtotal, product_unit_id, "
            "product_unit_code, konversi, fee, admin, cost, serial_no, expired_product, "
            "warehouse_id) SELECT ?, product_id, product_code, product_name, product_type, "
            "txn_kind, quantity, unit_quantity, unit_price, net_unit_price, real_unit_price, "
            "item_discount, discount, item_tax, subtotal, product_unit_id, product_unit_code, "
            "konversi, fee, admin, cost, serial_no, expired_product, warehouse_id FROM "
            "sale_items WHERE sale_id=?",
            id, from);
        db.run("UPDATE sales SET reference_no=? WHERE id=?", "SL/COPY/" + std::to_string(id), id);
        return plain({{"success", true}, {"sale_id", id}});
      },
      kControl);

  // Stock in base units, so a test can check that each sale moved it once.
  app.get(
      server, "/__test/stock",
      [](Ctx& ctx) -> Reply {
        std::lock_guard<std::mutex> lock(ctx.app.mu);
        json row =
            ctx.app.db.one("SELECT quantity FROM stock WHERE product_id=? AND warehouse_id=?",
                           to_i64(ctx.in.q("product_id"), 0), to_i64(ctx.in.q("warehouse_id"), 1));
        // A product with no stock row in that warehouse is reported as 0, the same as a row that
        // holds 0.
        return plain({{"success", true}, {"quantity", row.is_null() ? json(0) : row["quantity"]}});
      },
      kControl);

  // A payment in a cashier's open register that belongs to no sale. A negative
  // amount is a refund paid out by that method: more refunds than takings give
  // the shift a negative total for the method.
  app.write(
      server, "POST", "/__test/register/payments",
      [](Ctx& ctx) -> Reply {
        json p = params(ctx);
        const std::string username = as_text(p.value("username", json("kasir")));
        const std::string paid_by = as_text(p.value("paid_by", json("BCA")));
        const std::int64_t amount = to_i64(p.value("amount", json()), 0);
        std::lock_guard<std::mutex> lock(ctx.app.mu);
        Db& db = ctx.app.db;
        // The name is matched without regard to case. An unknown user gives id 0, and that 0 is
        // what open_register_id() is then asked about.
        const std::int64_t user =
            db.scalar("SELECT id FROM users WHERE lower(username)=lower(?)", 0, username);
        const std::int64_t reg = open_register_id(db, user);
        // The register is checked before the amount, so a request that fails on both gets
        // register_closed.
        if (reg == 0) refuse(422, "Register kasir belum dibuka.", "register_closed");
        if (amount == 0) refuse(422, "amount wajib diisi.", "validation_error");
        // The sign of the amount picks the type and is kept in the row: -25000 is stored as -25000
        // with type 'returned'. sale_id is left out and so stays NULL.
        db.run(
            "INSERT INTO payments(date, reference_no, paid_by, amount, note, created_by, "
            "register_id, type) VALUES(?,?,?,?,?,?,?,?)",
            now_text(), "TEST/" + std::to_string(reg), paid_by, amount, "test control", user, reg,
            amount < 0 ? "returned" : "received");
        return plain({{"success", true}, {"id", db.last_id()}});
      },
      kControl);

  app.write(
      server, "POST", "/__test/sessions/revoke",
      [](Ctx& ctx) -> Reply {
        json p = params(ctx);
        std::string username = as_text(p.value("username", json()));
        std::lock_guard<std::mutex> lock(ctx.app.mu);
        if (username.empty()) {
          // No username means every session still open is revoked, whoever owns it.
          ctx.app.db.run("UPDATE sessions SET revoked_at=? WHERE revoked_at IS NULL", now_text());
        } else {
          ctx.app.db.run(
              "UPDATE sessions SET revoked_at=? WHERE revoked_at IS NULL AND user_id IN (SELECT "
              "id FROM users WHERE lower(username)=lower(?))",
              now_text(), username);
        }
        // Counts only the sessions revoked by this call. The revoked_at IS NULL condition skips
        // older ones, which also keep their first revocation time.
        return plain({{"success", true}, {"revoked", ctx.app.db.changes()}});
      },
      kControl);
}

}  // namespace ruvel
