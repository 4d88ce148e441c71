// Sales at the cashier: submit (form or multipart with payment proofs), hold
// as an open order, and the open orders list, detail and delete.
#include "shop.h"

namespace ruvel {

namespace {

// Turns a cart sent by the cashier into a booked sale or a parked open order. parties resolves
// customer, warehouse and biller, read_lines works out each line's subtotal, and submit then
// checks stock, the client's totals and the payments before its first insert. hold shares the
// first two steps but skips the stock, register and payment checks. The remaining routes list,
// read and delete parked orders, and a sale sent with delete_id removes the order it names.
struct Party {
  json customer;
  std::int64_t warehouse_id = 0;
  std::int64_t biller_id = 0;
  std::string biller_name;
};

// Reads each id under its _id name, with the short name as the fallback, and refuses with 422 at
// the first one that has no row. Callers can therefore use the result without checking it again.
// The biller's name doubles as the proof that the biller exists, since it is copied into the sale
// anyway.
Party parties(Ctx& ctx) {
  Db& db = ctx.app.db;
  const Input& in = ctx.in;
  Party p;
  std::int64_t cid = to_i64(in.get("customer_id", in.get("customer")), 0);
  p.customer =
      db.one("SELECT id, name, company, phone, payment_term FROM customers WHERE id=?", cid);
  if (p.customer.is_null()) refuse(422, "Pelanggan tidak ditemukan.", "customer_not_found");
  p.warehouse_id = to_i64(in.get("warehouse_id", in.get("warehouse")), 0);
  if (db.scalar("SELECT COUNT(*) FROM warehouses WHERE id=?", 0, p.warehouse_id) == 0) {
    refuse(422, "Gudang tidak ditemukan.", "warehouse_not_found");
  }
  p.biller_id = to_i64(in.get("biller_id", in.get("biller")), 0);
  p.biller_name = db.scalar_text("SELECT name FROM billers WHERE id=?", p.biller_id);
  if (p.biller_name.empty()) refuse(422, "Biller tidak ditemukan.", "biller_not_found");
  return p;
}

// Parses a form field that holds a JSON array as text. With exceptions switched off, malformed
// JSON comes back as a discarded value, so it ends in the same 422 as an object or a missing
// field. An empty array passes; read_lines refuses that case for products.
json parse_list(const Input& in, const std::string& field, const char* what) {
  std::string text = in.get(field);
  json list = json::parse(text, nullptr, false);
  if (text.empty() || list.is_discarded() || !list.is_array()) {
    refuse(422, std::string("Data ") + what + " tidak valid.", "validation_error");
  }
  return list;
}

// One cart line after its product and unit have been looked up. hold and submit both work from
// these fields, so the two agree on what a line costs.
struct Line {
  json product;  // products row
  // Kept whole because hold stores it again with its extra members, and submit takes optional ones
  // such as serial_no and discount from it.
  json src;      // the line as sent
  std::string kind;
  bool nominal = false;
  bool stocked = true;
  // Counted in the unit named by unit_id, not in base units.
  double qty = 0;
  // Base units in one sold unit. Stock moves by qty * konversi, so 2 boxes with a konversi of 12
  // take 24.
  double konversi = 1;
  std::int64_t unit_id = 0;
  std::string unit_code;
  double unit_price = 0;
  // Taken off the price of each unit, whereas item_tax is one amount for the whole line.
  double item_discount = 0;
  double item_tax = 0;
  double fee = 0;
  double admin = 0;
  double subtotal = 0;
};

// Builds one Line per sent product, in the order sent, and refuses the whole cart at the first bad
// entry. for_sale turns on the quantity and price checks, so a held bill may still carry a line
// with quantity 0.
std::vector<Line> read_lines(Db& db, const json& products, bool for_sale) {
  if (products.empty()) refuse(422, "Produk penjualan masih kosong.", "empty_cart");
  std::vector<Line> lines;
  for (const auto& src : products) {
    if (!src.is_object()) refuse(422, "Data produk tidak valid.", "validation_error");
    Line l;
    l.src = src;
    // value() uses its fallback only when the member is absent, so id is consulted only if
    // product_id was not sent at all.
    std::int64_t pid = to_i64(src.value("product_id", src.value("id", json())), 0);
    l.product = db.one(
        "SELECT id, code, name, type, txn_kind, cost, base_unit FROM products WHERE id=?", pid);
    if (l.product.is_null()) {
      refuse(422, "Produk #" + std::to_string(pid) + " tidak ditemukan.", "product_not_found");
    }
    std::string name = as_text(l.product["name"]);
    l.kind = clean_kind(as_text(src.value("txn_kind", json())));
    // The kind sent with the line takes precedence; the product's own kind fills in when
    // clean_kind leaves nothing of it. The result decides both the subtotal formula and whether
    // stock is touched.
    if (l.kind.empty()) l.kind = clean_kind(as_text(l.product["txn_kind"]));
    l.nominal = is_nominal_kind(l.kind);
    l.stocked = !is_non_stock(l.kind, as_text(l.product["type"]));
    l.qty = num(src.value("unit_quantity", json()), 0);
    if (l.qty <= 0) l.qty = num(src.value("quantity", json()), 0);
    if (for_sale && l.qty <= 0)
      refuse(422, "Jumlah " + name + " harus lebih dari 0.", "invalid_quantity");
    l.unit_id = to_i64(src.value("product_unit_id", json()), to_i64(l.product["base_unit"]));
    auto unit = db.one(
        "SELECT pu.konversi, u.code FROM product_units pu JOIN units u ON u.id=pu.unit_id WHERE "
        "pu.product_id=? AND pu.unit_id=?",
        pid, l.unit_id);
    // A unit registered for the product supplies its own factor and code, whatever the client
    // sent. The sent values count only when the product has no row for that unit.
    if (unit.is_null()) {
      l.konversi = num(src.value("konversi", json()), 1);
      l.unit_code = as_text(src.value("product_unit_code", json()));
    } else {
      l.konversi = num(unit["konversi"], 1);
      l.unit_code = as_text(unit["code"]);
    }
    // A factor of zero would let a stocked line sell without moving stock, and a negative one
    // would add stock.
    if (l.konversi <= 0) l.konversi = 1;
    l.unit_price = num(src.value("real_unit_price", src.value("unit_price", json())), 0);
    l.item_discount = num(src.value("item_discount", json()), 0);
    l.item_tax = num(src.value("item_tax", json()), 0);
    l.fee = num(src.value("fee", json()), 0);
    l.admin = num(src.value("admin", json()), 0);
    if (l.nominal) {
      // For a nominal kind the quantity is itself the amount of money: 50000 with konversi 1, a
      // fee of 2000 and an admin of 1500 gives 53500. unit_price plays no part.
      l.subtotal = l.qty * l.konversi + l.fee + l.admin + l.item_tax;
    } else {
      // The discount is multiplied by the quantity, the tax is not: a price of 15000 less 1000,
      // times 3, with no tax gives 42000.
      l.subtotal = (l.unit_price - l.item_discount) * l.qty + l.item_tax;
    }
    if (for_sale && l.unit_price < 0)
      refuse(422, "Harga " + name + " tidak valid.", "invalid_price");
    lines.push_back(std::move(l));
  }
  return lines;
}

// Checks the cart as a whole against one warehouse and refuses at the first shortage, in product
// id order because the map is sorted. submit runs it before writing, so the stock updates there
// need no check of their own.
void check_stock(Db& db, const std::vector<Line>& lines, std::int64_t warehouse_id) {
  std::map<std::int64_t, double> need;
  for (const auto& l : lines) {
    // Lines of the same product are added up in base units first. A box of 12 and 5 loose pieces
    // need 17 together; checked one by one, each could pass against a stock of 12.
    if (l.stocked) need[to_i64(l.product["id"])] += l.qty * l.konversi;
  }
  for (const auto& [pid, qty] : need) {
    // A product without a stock row in this warehouse counts as having 0.
    double have = db.scalar_dbl("SELECT quantity FROM stock WHERE product_id=? AND warehouse_id=?",
                                0, pid, warehouse_id);
    // The tolerance absorbs floating point error: 0.1 + 0.2 comes out slightly above 0.3 and would
    // otherwise be refused against a stock of 0.3.
    if (qty > have + 1e-9) {
      std::string name = db.scalar_text("SELECT name FROM products WHERE id=?", pid);
      std::string unit = db.scalar_text(
          "SELECT u.code FROM products p JOIN units u ON u.id=p.base_unit WHERE p.id=?", pid);
      std::string msg = "Stok ";
      msg += name;
      msg += " tidak mencukupi: tersedia ";
      msg += format_amount(money(have));
      msg += " " + unit + ", diminta ";
      msg += format_amount(money(qty));
      msg += " " + unit + ".";
      refuse(422, msg, "insufficient_stock");
    }
  }
}

// Parks the cart as a row in open_orders, with its lines as JSON text. It touches neither stock
// nor payments and needs no open register, so nothing is reserved for the customer.
Reply hold(Ctx& ctx) {
  Db& db = ctx.app.db;
  Party p = parties(ctx);
  json products = parse_list(ctx.in, "products", "produk");
  auto lines = read_lines(db, products, false);
  json items = json::array();
  double total = 0;
  for (const auto& l : lines) {
    // Starting from the line as sent keeps members this code doesn't know. The resolved unit,
    // factor and subtotal then overwrite the sent ones, while a sent product name or code is kept.
    json it = l.src;
    it["product_id"] = l.product["id"];
    it["product_name"] = it.value("product_name", l.product["name"]);
    it["product_code"] = it.value("product_code", l.product["code"]);
    it["product_unit_id"] = l.unit_id;
    it["product_unit_code"] = l.unit_code;
    it["product_unit_name"] = db.scalar_text("SELECT name FROM units WHERE id=?", l.unit_id);
    it["konversi"] = l.konversi;
    it["subtotal"] = l.subtotal;
    items.push_back(it);
    total += l.subtotal;
  }
  std::string note = trim(ctx.in.get("suspend_note", ctx.in.get("pos_note")));
  // A bill without any note is labelled with the customer's display name, so suspend_note has
  // something to show in the list.
  if (note.empty()) note = customer_display(p.customer);
  db.run(
      "INSERT INTO open_orders(date, customer_id, customer, warehouse_id, biller_id, count, "
      "total, suspend_note, pos_note, staff_note, created_by, items) "
      "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)",
      now_text(), p.customer["id"], customer_display(p.customer), p.warehouse_id, p.biller_id,
      static_cast<std::int64_t>(lines.size()), money(total), note, ctx.in.get("pos_note"),
      ctx.in.get("staff_note"), ctx.user.id, items.dump());
  std::int64_t id = db.last_id();
  Reply r = ok({{"id", id}, {"suspend_note", note}, {"total", money(total)}},
               "Bill berhasil disimpan ke Open Order.");
  // The id is repeated at the top level of the body, beside the copy in the data, as submit does
  // with its own ids.
  r.body["id"] = id;
  return r;
}

// Books a sale in two stages. Up to the INSERT INTO sales it only resolves, computes and refuses;
// after it come the lines with their stock, the payments, the open order's removal and the points.
// New validation belongs in the first stage.
Reply submit(Ctx& ctx) {
  Db& db = ctx.app.db;
  const Input& in = ctx.in;
  // Must come before the register check, because a bill can be held while no register is open.
  if (in.get("suspend") == "1") return hold(ctx);

  Party p = parties(ctx);
  std::int64_t register_id = open_register_id(db, ctx.user.id);
  if (register_id == 0) {
    refuse(422, "Register kasir belum dibuka. Buka register sebelum menyimpan penjualan.",
           "register_closed");
  }
  auto lines = read_lines(db, parse_list(in, "products", "produk"), true);
  check_stock(db, lines, p.warehouse_id);
  double grand = 0;
  double product_discount = 0;
  double product_tax = 0;
  for (const auto& l : lines) {
    grand += l.subtotal;
    product_discount += l.item_discount * l.qty;
    product_tax += l.item_tax;
  }
  // Rounded once, on the sum, so fractions of single lines aren't rounded separately. The checks
  // below and every figure booked use this value.
  const std::int64_t grand_total = money(grand);
  // The client's own figures must agree with ours: a pricing fault on either
  // side would otherwise be booked silently.
  for (const char* field : {"total", "grand_total"}) {
    // A field that was not sent is not compared, but one sent empty is refused. The message then
    // shows "-" as its amount.
    if (!in.has(field)) continue;
    const std::string sent = trim(in.get(field));
    if (sent.empty() || to_i64(sent, -1) != grand_total) {
      refuse(422,
             std::string("Total penjualan tidak cocok: aplikasi mengirim Rp") +
                 (sent.empty() ? "-" : sent) + ", server menghitung Rp" +
                 format_amount(grand_total) + ". Periksa harga di cart lalu kirim ulang.",
             "total_mismatch");
    }
  }

  // Payments: amount is what was handed over, balance_amount the change on it.
  json payments = in.has("payments") ? parse_list(in, "payments", "pembayaran") : json::array();
  // One accepted payment. tendered equals booked plus change, and the capping step below keeps
  // that true by moving money from one to the other.
  struct Pay {
    std::string code;
    std::int64_t tendered;
    std::int64_t change;
    std::int64_t booked;
    std::string note;
    // 0 when no bank mutation belongs to the payment; it is stored as null then.
    std::int64_t mutation_id;
    bool bypass;
    std::string reason;
    const FilePart* file;
  };
  std::vector<Pay> pays;
  std::int64_t booked_total = 0;
  for (size_t i = 0; i < payments.size(); ++i) {
    const json& pj = payments[i];
    if (!pj.is_object()) continue;
    std::int64_t tendered = to_i64(pj.value("amount", json()), 0);
    // Entries without a positive amount are dropped, so pays can be shorter than the list that was
    // sent.
    if (tendered <= 0) continue;
    std::string code = payment_method_code(db, as_text(pj.value("paid_by", json("cash"))));
    std::int64_t change = std::max<std::int64_t>(0, to_i64(pj.value("balance_amount", json()), 0));
    // Change can't exceed what was handed over, which keeps the booked amount from going below 0.
    change = std::min(change, tendered);
    bool bypass = as_text(pj.value("bank_mutation_bypass", json())) == "1";
    std::string reason = trim(as_text(pj.value("bank_mutation_bypass_reason", json())));
    std::int64_t mid = check_payment_mutation(
        db, code, tendered, as_text(pj.value("bank_mutation_token", json())), bypass, reason, 0);
    // The upload is found by the position in the sent list, not in pays. If entry 0 is skipped,
    // the first payment kept still owns payment_attachment_1.
    const FilePart* file = in.file("payment_attachment_" + std::to_string(i));
    pays.push_back({code, tendered, change, tendered - change,
                    as_text(pj.value("payment_note", json())), mid, bypass, reason, file});
    booked_total += tendered - change;
  }
  // Compares what was handed over, before change is taken off: 100000 given for a sale of 85000
  // must be sent as paid = 100000. It needs pays to be complete, so it follows the loop.
  if (in.has("paid")) {
    std::int64_t tendered_total = 0;
    for (const auto& pay : pays) tendered_total += pay.tendered;
    const std::string sent = trim(in.get("paid"));
    if (sent.empty() || to_i64(sent, -1) != tendered_total) {
      refuse(422,
             std::string("Jumlah dibayar tidak cocok: aplikasi mengirim Rp") +
                 (sent.empty() ? "-" : sent) + ", rincian pembayaran berjumlah Rp" +
                 format_amount(tendered_total) + ".",
             "paid_mismatch");
    }
  }
  // Never book more than the sale is worth: the excess is change.
  if (booked_total > grand_total) {
    std::int64_t excess = booked_total - grand_total;
    // Works from the last payment backwards. For a sale of 100000 paid with 70000 and then 50000,
    // both without change, the excess is 20000: the second payment ends with 30000 booked and
    // 20000 change, and the first stays as it was.
    for (auto it = pays.rbegin(); it != pays.rend() && excess > 0; ++it) {
      std::int64_t take = std::min(excess, it->booked);
      it->booked -= take;
      it->change += take;
      excess -= take;
    }
    booked_total = grand_total;
  }
  const std::int64_t balance = grand_total - booked_total;
  // For a sale of 100000, booking 100000 is paid, 40000 is partial and 0 is due. A sale worth 0
  // counts as paid without any payment.
  std::string status = booked_total >= grand_total ? "paid" : booked_total > 0 ? "partial" : "due";
  json due_date;
  // Only a sale with something left to pay gets a due date; otherwise the column stays null. A
  // date sent by the client wins, then the customer's payment_term if above 0, then 7.
  if (balance > 0) {
    std::string d = date_part(in.get("due_date"));
    if (d.empty()) {
      std::int64_t term = to_i64(p.customer["payment_term"], 0);
      d = today(static_cast<int>(term > 0 ? term : 7));
    }
    due_date = d;
  }

  // Taken once so that the sale and its payments carry the same time.
  const std::string now = now_text();
  // total is the value before discount and tax: a grand_total of 95000 with a discount of 10000
  // and a tax of 5000 gives 95000 + 10000 - 5000 = 100000. reference_no starts empty because it is
  // built from the row's id. Points are one per full 10000, so 125000 earns 12.
  db.run(
      "INSERT INTO sales(reference_no, date, customer_id, customer, biller_id, biller, "
      "warehouse_id, note, staff_note, total, product_discount, order_discount, product_tax, "
      "order_tax, total_discount, total_tax, shipping, grand_total, paid, sale_status, "
      "payment_status, due_date, total_items, pos, created_by, register_id, hash, points) "
      "VALUES('',?,?,?,?,?,?,?,?,?,?,0,?,0,?,?,0,?,?,'completed',?,?,?,1,?,?,?,?)",
      now, p.customer["id"], customer_display(p.customer), p.biller_id, p.biller_name,
      p.warehouse_id, in.get("pos_note"), in.get("staff_note"),
      grand_total + money(product_discount) - money(product_tax), money(product_discount),
      money(product_tax), money(product_discount), money(product_tax), grand_total, booked_total,
      status, due_date, static_cast<std::int64_t>(lines.size()), ctx.user.id, register_id,
      random_hex(16), grand_total / 10000);
  // Has to be read before the next insert, which would replace it.
  const std::int64_t sale_id = db.last_id();
  const std::string reference = make_reference("SL", sale_id);
  db.run("UPDATE sales SET reference_no=? WHERE id=?", reference, sale_id);
  // Lets a test check its sales against the keys it sent.
  const std::string idem_key = trim(ctx.req.get_header_value("Idempotency-Key"));
  if (!idem_key.empty()) {
    db.run("INSERT INTO sale_keys(sale_id, idem_key) VALUES(?,?)", sale_id, idem_key);
  }

  for (const auto& l : lines) {
    const json& s = l.src;
    // quantity and unit_quantity both hold the count in the sold unit, with konversi beside them
    // to convert. cost is scaled to that unit as well: 1000 per base unit is stored as 12000 for a
    // box of 12. Name, code and type are copied, so later changes to the product leave the sale as
    // it was.
    db.run(
        "INSERT INTO sale_items(sale_id, product_id, product_code, product_name, product_type, "
        "txn_kind, option_id, quantity, unit_quantity, unit_price, net_unit_price, "
        "real_unit_price, item_discount, discount, item_tax, tax_rate_id, subtotal, "
        "product_unit_id, product_unit_code, konversi, fee, admin, cost, serial_no, "
        "expired_product, warehouse_id) "
        "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        sale_id, l.product["id"], as_text(s.value("product_code", l.product["code"])),
        as_text(s.value("product_name", l.product["name"])),
        as_text(s.value("product_type", l.product["type"])), l.kind, s.value("option_id", json()),
        l.qty, l.qty, l.unit_price - l.item_discount, l.unit_price - l.item_discount, l.unit_price,
        l.item_discount, as_text(s.value("discount", json("0"))), l.item_tax,
        s.value("tax_rate_id", json()), l.subtotal, l.unit_id, l.unit_code, l.konversi, l.fee,
        l.admin, num(l.product["cost"]) * l.konversi, as_text(s.value("serial_no", json(""))),
        as_text(s.value("expired_product", json(""))), p.warehouse_id);
    // The same condition and the same product of qty and konversi as in check_stock; if the two
    // drift apart, the check no longer covers what is taken here.
    if (l.stocked) {
      db.run("UPDATE stock SET quantity=quantity-? WHERE product_id=? AND warehouse_id=?",
             l.qty * l.konversi, l.product["id"], p.warehouse_id);
    }
  }

  std::int64_t change_total = 0;
  for (size_t i = 0; i < pays.size(); ++i) {
    const Pay& pay = pays[i];
    std::string file;
    std::string type;
    // The name and content type stored here are what the payment attachment route looks up and
    // answers with.
    if (pay.file) {
      file = save_attachment(ctx.app, *pay.file);
      type = pay.file->content_type;
    }
    // The last payment carries what is still owed as a negative balance.
    std::int64_t pos_balance = pay.change;
    // With 60000 paid on a sale of 100000, the last row gets -40000. This replaces that row's
    // change, while change_total below still adds the change itself.
    if (i + 1 == pays.size() && balance > 0) pos_balance = -balance;
    db.run(
        "INSERT INTO payments(sale_id, date, reference_no, paid_by, amount, pos_paid, "
        "pos_balance, note, created_by, attachment, attachment_type, bank_mutation_bypass, "
        "bank_mutation_bypass_reason, register_id) VALUES(?,?,'',?,?,?,?,?,?,?,?,?,?,?)",
        sale_id, now, pay.code, pay.booked, pay.tendered, pos_balance, pay.note, ctx.user.id,
        file.empty() ? json() : json(file), type, pay.bypass ? 1 : 0, pay.reason, register_id);
    std::int64_t pay_id = db.last_id();
    // Both the reference and the mutation's use depend on the payment's id, so they follow the
    // insert.
    db.run("UPDATE payments SET reference_no=?, bank_mutation_id=? WHERE id=?",
           make_reference("IPAY", pay_id), pay.mutation_id ? json(pay.mutation_id) : json(),
           pay_id);
    consume_mutation(db, pay.mutation_id, pay_id);
    change_total += pay.change;
  }

  // A sale that began as an open order names it here, which removes the parked copy. An id that no
  // longer exists deletes nothing and is not an error.
  std::int64_t delete_id = to_i64(in.get("delete_id"), 0);
  if (delete_id) db.run("DELETE FROM open_orders WHERE id=?", delete_id);
  // The same whole-number division as for the points stored with the sale, so the customer's sum
  // matches the sales.
  db.run("UPDATE customers SET award_points=award_points+? WHERE id=?", grand_total / 10000,
         p.customer["id"]);

  json data = {{"sale_id", sale_id},        {"id", sale_id},
               {"reference_no", reference}, {"grand_total", grand_total},
               {"paid", booked_total},      {"balance", balance},
               {"change", change_total},    {"payment_status", status},
               {"due_date", due_date}};
  Reply r = ok(data, "Penjualan " + reference + " berhasil disimpan.");
  r.body["sale_id"] = sale_id;
  r.body["id"] = sale_id;
  r.body["reference_no"] = reference;
  return r;
}

}  // namespace

void routes_pos_sales(App& app, httplib::Server& server) {
  app.write(server, "POST", "/go-api/pos/sales", submit);

  app.get(server, "/go-api/pos/open-orders", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    // per_page is held between 1 and 100 and page is at least 1, so the offset can't go negative.
    // Page 3 with 10 per page skips 20 rows.
    std::int64_t per_page = std::clamp<std::int64_t>(to_i64(ctx.in.q("per_page"), 10), 1, 100);
    std::int64_t page = std::max<std::int64_t>(1, to_i64(ctx.in.q("page"), 1));
    json bills = db.all(
        "SELECT o.id, o.date, o.customer_id, o.customer, o.customer AS customer_name, "
        "o.warehouse_id, o.biller_id, o.count, o.total, o.suspend_note, o.created_by FROM "
        "open_orders o ORDER BY o.id DESC LIMIT ? OFFSET ?",
        per_page, (page - 1) * per_page);
    for (auto& b : bills) b["total_formatted"] = format_amount(to_i64(b["total"]));
    // Counts all open orders, not just this page, so the client can work out how many pages there
    // are. The list leaves out the stored items, which the detail route returns.
    std::int64_t total = db.scalar("SELECT COUNT(*) FROM open_orders", 0);
    return plain({{"success", true},
                  {"bills", bills},
                  {"total", total},
                  {"page", page},
                  {"per_page", per_page}});
  });

  app.get(server, R"(/go-api/pos/open-orders/(\d+))", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    // The left join keeps an order readable when its customer's row is gone; phone and payment
    // term are then null.
    json o = db.one(
        "SELECT o.*, c.phone AS customer_phone, c.payment_term FROM open_orders o LEFT JOIN "
        "customers c ON c.id=o.customer_id WHERE o.id=?",
        ctx.match_id(1));
    if (o.is_null()) refuse(404, "Open Order tidak ditemukan.", "open_order_not_found");
    json items = json::parse(as_text(o["items"]), nullptr, false);
    // Stored text that doesn't parse to an array gives an order without lines instead of an error.
    if (!items.is_array()) items = json::array();
    json sale = {{"id", o["id"]},
                 {"date", o["date"]},
                 {"warehouse_id", o["warehouse_id"]},
                 {"biller_id", o["biller_id"]},
                 {"customer_id", o["customer_id"]},
                 {"customer", o["customer"]},
                 {"customer_name", o["customer"]},
                 {"customer_phone", as_text(o["customer_phone"])},
                 {"payment_term", o["payment_term"]},
                 {"note", as_text(o["pos_note"])},
                 {"staff_note", as_text(o["staff_note"])},
                 {"suspend_note", o["suspend_note"]},
                 {"total", o["total"]}};
    return plain({{"success", true}, {"sale", sale}, {"items", items}});
  });

  app.write(server, "DELETE", R"(/go-api/pos/open-orders/(\d+))", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    std::int64_t id = ctx.match_id(1);
    db.run("DELETE FROM open_orders WHERE id=?", id);
    // changes() refers to the latest statement, so it must directly follow the delete. Zero means
    // that no such order existed.
    if (db.changes() == 0) refuse(404, "Open Order tidak ditemukan.", "open_order_not_found");
    return ok({{"id", id}}, "Open Order #" + std::to_string(id) + " berhasil dihapus.");
  });
}

}  // namespace ruvel
