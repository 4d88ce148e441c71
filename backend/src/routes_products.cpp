// Products: search by name, code or barcode (any unit), the desktop catalogue,
// featured flag, detail with units and prices, last customer prices, and the
// cart correction with stock and costs.
#include <algorithm>
#include <cmath>
#include <set>

#include "shop.h"

namespace ruvel {

namespace {

// Serves product data to the cashier: search, the whole catalogue, detail, last prices and cart
// correction. Most of it starts from kSelect, whose first placeholder is the warehouse for the
// stock join. load_product fetches one such row as JSON, which row_for and unit_entries shape for
// the client, while write_catalogue_row reads the same columns by position, so moving a column
// here means renumbering there. Name search runs on an index held in App and reused between
// requests, which the featured route updates in place.
const char* kSelect =
    "SELECT p.id, p.code, p.name, p.type, p.txn_kind, p.price, p.cost, p.avg_cost, p.fee, "
    "p.admin, p.image, p.promotion, p.promo_price, p.start_date, p.end_date, p.featured, "
    "p.views, p.alert_quantity, p.category_id, c.name AS category_name, p.base_unit, "
    "p.sale_unit, s.quantity AS stock, p.tax_rate_id, pu.konversi AS unit_konversi, "
    "pu.price AS unit_price_raw, pu.barcode AS unit_barcode, u.id AS unit_id, u.code AS "
    "unit_code, u.name AS unit_name FROM products p LEFT JOIN categories c ON "
    "c.id=p.category_id LEFT JOIN stock s ON s.product_id=p.id AND s.warehouse_id=? LEFT JOIN "
    "product_units pu ON pu.product_id=p.id AND pu.unit_id=p.sale_unit LEFT JOIN units u ON "
    "u.id=pu.unit_id ";

// Both end dates are included, and an empty one leaves that side open. Dates are compared as text,
// which gives the right order only while they are written year first with padded months and days,
// in the same form as today().
bool promo_active(const json& p) {
  if (to_i64(p["promotion"]) != 1 || p["promo_price"].is_null()) return false;
  std::string t = today();
  std::string start = as_text(p["start_date"]);
  std::string end = as_text(p["end_date"]);
  return (start.empty() || start <= t) && (end.empty() || t <= end);
}

// Price of one unit: the promotion applies to the base unit.
std::int64_t unit_price(const json& p, std::int64_t unit_id, std::int64_t raw_price) {
  // With a base price of 10000 and a promotion of 9000, the single piece costs 9000 while a box
  // keeps its own price. Callers pass the unit's regular price, so they can still show both.
  if (unit_id == to_i64(p["base_unit"]) && promo_active(p)) return to_i64(p["promo_price"]);
  return raw_price;
}

// Shapes a kSelect row for the client. Several values go out under two or three names, so a change
// to one has to reach its twins. Members added or changed here must also be changed in
// write_catalogue_row, which produces the same row by hand.
json row_for(const json& p, const std::string& base_url) {
  // The unit columns come from a left join and are null when the sale unit has no product_units
  // row. The product's own sale_unit and price stand in then.
  std::int64_t unit_id = to_i64(p["unit_id"], to_i64(p["sale_unit"]));
  std::int64_t raw = to_i64(p["unit_price_raw"], to_i64(p["price"]));
  std::int64_t price = unit_price(p, unit_id, raw);
  bool stocked = !is_non_stock(as_text(p["txn_kind"]), as_text(p["type"]));
  std::string image = as_text(p["image"]);
  // Null means that stock isn't kept for this product, which differs from 0: a stocked product
  // without a row in the warehouse shows 0.
  json stock = stocked ? quantity_json(num(p["stock"], 0)) : json();
  return {{"id", p["id"]},
          {"code", p["code"]},
          {"name", p["name"]},
          {"product_code", p["code"]},
          {"product_name", p["name"]},
          {"type", p["type"]},
          {"product_type", p["type"]},
          {"txn_kind", p["txn_kind"]},
          {"unit_price", price},
          {"price", price},
          {"regular_price", raw},
          {"product_unit_id", unit_id},
          {"product_unit_code", p["unit_code"]},
          {"unit", unit_id},
          {"unit_code", p["unit_code"]},
          {"unit_name", p["unit_name"]},
          {"konversi", quantity_json(num(p["unit_konversi"], 1))},
          {"barcode", p["unit_barcode"]},
          {"available_stock", stock},
          {"quantity", stock},
          {"featured", to_i64(p["featured"])},
          {"promotion", promo_active(p) ? 1 : 0},
          {"views", to_i64(p["views"])},
          {"image", image.empty() ? json() : json(image)},
          {"image_url", image.empty() ? json() : json(image_url(base_url, image))},
          {"category_id", p["category_id"]},
          {"category_name", p["category_name"]},
          {"fee", to_i64(p["fee"])},
          {"admin", to_i64(p["admin"])},
          {"alert_quantity", p["alert_quantity"]}};
}

// Appends v as a quoted JSON string. Bytes from 0x80 up pass through unchanged, so UTF-8 text
// stays as it is and must already be valid.
void put_text(std::string& out, std::string_view v) {
  out.push_back('"');
  for (char c : v) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Without the cast, the bytes of UTF-8 characters would be negative where char is signed
        // and would be escaped as control characters. Byte 0x1f is written as u001f after the
        // backslash: high four bits first, then the low four.
        if (static_cast<unsigned char>(c) < 0x20) {
          static const char* hex = "0123456789abcdef";
          out += "\\u00";
          out.push_back(hex[(c >> 4) & 15]);
          out.push_back(hex[c & 15]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

// Writes whole numbers without a decimal part: 12.0 becomes 12, while 2.5 goes through the JSON
// library. The limit of 9e15 lies below 2^53, where a double still holds every integer exactly and
// the cast can't overflow. NaN and infinity fail the test and are dumped as null.
void put_number(std::string& out, double v) {
  if (std::floor(v) == v && std::fabs(v) < 9e15) {
    out += std::to_string(static_cast<std::int64_t>(v));
  } else {
    out += json(v).dump();
  }
}

// One catalogue row written straight from the statement (kSelect's columns):
// the same members as row_for, without building JSON objects, because the
// catalogue of a big shop has tens of thousands of rows.
void write_catalogue_row(const Stmt& s, const std::string& base_url, std::string& out) {
  // The numbers passed to s below are positions in kSelect, counted from 0: 5 is price, 20
  // base_unit, 22 stock, 25 the unit's price and 27 its id.
  const std::string today_text = today();
  auto text_or_null = [&](int col) {
    if (s.is_null(col)) {
      out += "null";
    } else {
      put_text(out, s.text(col));
    }
  };
  const std::string code = s.text(1);
  const std::string name = s.text(2);
  const std::string type = s.text(3);
  const std::string kind = s.text(4);
  const std::string start = s.text(13);
  const std::string end = s.text(14);
  const std::int64_t base_unit = s.i64(20);
  // The same fallbacks as in row_for: without a product_units row for the sale unit, sale_unit and
  // the product's price are used.
  const std::int64_t unit_id = s.is_null(27) ? s.i64(21) : s.i64(27);
  const std::int64_t raw = s.is_null(25) ? s.i64(5) : s.i64(25);
  // Repeats promo_active on raw columns, and the line after it repeats unit_price. A change to the
  // promotion rule has to be made in both places, or catalogue and search will show different
  // prices.
  const bool promo = s.i64(11) == 1 && !s.is_null(12) && (start.empty() || start <= today_text) &&
                     (end.empty() || today_text <= end);
  const std::int64_t price = (promo && unit_id == base_unit) ? s.i64(12) : raw;
  const bool stocked = !is_non_stock(kind, type);
  const std::string image = s.text(10);
  // The pieces carry their own commas and quotes, and only put_text escapes. Any new text member
  // has to go through it or text_or_null, since a stray quote would break the whole catalogue and
  // not just this row.
  out += "{\"id\":" + std::to_string(s.i64(0));
  out += ",\"code\":";
  put_text(out, code);
  out += ",\"name\":";
  put_text(out, name);
  out += ",\"product_code\":";
  put_text(out, code);
  out += ",\"product_name\":";
  put_text(out, name);
  out += ",\"type\":";
  put_text(out, type);
  out += ",\"product_type\":";
  put_text(out, type);
  out += ",\"txn_kind\":";
  put_text(out, kind);
  out += ",\"unit_price\":" + std::to_string(price) + ",\"price\":" + std::to_string(price) +
         ",\"regular_price\":" + std::to_string(raw) +
         ",\"product_unit_id\":" + std::to_string(unit_id) + ",\"product_unit_code\":";
  text_or_null(28);
  out += ",\"unit\":" + std::to_string(unit_id) + ",\"unit_code\":";
  text_or_null(28);
  out += ",\"unit_name\":";
  text_or_null(29);
  out += ",\"konversi\":";
  put_number(out, s.is_null(24) ? 1.0 : s.dbl(24));
  out += ",\"barcode\":";
  text_or_null(26);
  out += ",\"available_stock\":";
  if (stocked) {
    put_number(out, s.is_null(22) ? 0.0 : s.dbl(22));
  } else {
    out += "null";
  }
  out += ",\"quantity\":";
  if (stocked) {
    put_number(out, s.is_null(22) ? 0.0 : s.dbl(22));
  } else {
    out += "null";
  }
  out += ",\"featured\":" + std::to_string(s.i64(15)) + ",\"promotion\":" + (promo ? "1" : "0") +
         ",\"views\":" + std::to_string(s.i64(16)) + ",\"image\":";
  if (image.empty()) {
    out += "null,\"image_url\":null";
  } else {
    put_text(out, image);
    out += ",\"image_url\":";
    put_text(out, image_url(base_url, image));
  }
  out += ",\"category_id\":" + std::to_string(s.i64(18)) + ",\"category_name\":";
  text_or_null(19);
  out += ",\"fee\":" + std::to_string(s.i64(8)) + ",\"admin\":" + std::to_string(s.i64(9)) +
         ",\"alert_quantity\":";
  if (s.is_null(17)) {
    out += "null";
  } else {
    put_number(out, s.dbl(17));
  }
  out += "}";
}

// Ids of the products whose name holds every word (or whose code starts with
// the term), best first: name starting with the term, featured, most viewed.
std::vector<std::int64_t> search_ids(App& app, const std::string& term, size_t limit) {
  // The index is filled on first use and kept until product_index_valid is cleared. Code that
  // adds, removes or renames products has to clear it, or the search keeps working from the old
  // list.
  if (!app.product_index_valid) {
    app.product_index.clear();
    auto s = app.db.query("SELECT id, name_lc, code, featured, views FROM products ORDER BY name");
    while (s.step()) {
      app.product_index.push_back(
          {s.i64(0), s.text(1), s.text(2), static_cast<int>(s.i64(3)), s.i64(4)});
    }
    app.product_index_valid = true;
  }
  const std::string t = lower(term);
  std::vector<std::string> words;
  std::string w;
  // The added space closes the last word, so no extra step is needed after the loop. A plus
  // separates words like a space: "teh+botol" gives "teh" and "botol", and repeated separators
  // give no empty words.
  for (char c : t + " ") {
    if (c == ' ' || c == '+') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w.push_back(c);
    }
  }
  struct Hit {
    int rank;
    // Points into app.product_index, so the index must not change while hits is in use.
    const ProductKey* key;
  };
  std::vector<Hit> hits;
  for (const auto& k : app.product_index) {
    // Starts as false when there are no words; a term of just "+" would otherwise match every
    // product.
    bool all = !words.empty();
    // Words may stand in any order and inside longer words, so "botol teh" finds "teh botol" too.
    for (const auto& word : words) {
      if (k.name_lc.find(word) == std::string::npos) {
        all = false;
        break;
      }
    }
    // Comparing from position 0 makes this a prefix test. A code shorter than the term is simply
    // unequal.
    bool by_code = k.code.compare(0, t.size(), t) == 0;
    if (!all && !by_code) continue;
    // The rank tests the whole term, not its words: for "teh botol", a name that begins with "teh
    // botol" gets 0 and "es teh botol" gets 1.
    hits.push_back({k.name_lc.rfind(t, 0) == 0 ? 0 : 1, &k});
  }
  auto better = [](const Hit& a, const Hit& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.key->featured != b.key->featured) return a.key->featured > b.key->featured;
    if (a.key->views != b.key->views) return a.key->views > b.key->views;
    return a.key->name_lc < b.key->name_lc;
  };
  size_t n = std::min(limit, hits.size());
  // Orders only the n best hits and leaves the rest unsorted, which is enough because just those
  // ids are returned. n is capped at the number of hits, so the middle iterator stays in range.
  std::partial_sort(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(n), hits.end(),
                    better);
  std::vector<std::int64_t> ids;
  for (size_t i = 0; i < n; ++i) ids.push_back(hits[i].key->id);
  return ids;
}

// The warehouse is bound first because its placeholder stands in the join, ahead of the WHERE. The
// result is null for an unknown product, and callers test for that.
json load_product(Db& db, std::int64_t product_id, std::int64_t warehouse_id) {
  return db.one(std::string(kSelect) + "WHERE p.id=?", warehouse_id, product_id);
}

// Lists the units a product is sold in, smallest factor first, with price and costs for each.
// Units without a product_units row are absent, even if the product names one as its base or sale
// unit.
json unit_entries(Db& db, const json& p) {
  json units = db.all(
      "SELECT pu.unit_id, u.code AS unit_code, u.name AS unit_name, pu.konversi, pu.price, "
      "pu.barcode FROM product_units pu JOIN units u ON u.id=pu.unit_id WHERE pu.product_id=? "
      "ORDER BY pu.konversi, pu.id",
      p["id"]);
  double cost = num(p["cost"]);
  double avg = num(p["avg_cost"]);
  for (auto& e : units) {
    double k = num(e["konversi"], 1);
    // Read before price is overwritten below, since regular_price has to keep the value without
    // promotion.
    std::int64_t raw = to_i64(e["price"]);
    std::int64_t price = unit_price(p, to_i64(e["unit_id"]), raw);
    e["regular_price"] = raw;
    e["price"] = price;
    e["promo_active"] = price != raw;
    // Product costs are per base unit, so they are scaled by the factor before rounding: 2500 with
    // a konversi of 12 gives 30000.
    e["cost"] = money(cost * k);
    e["avg_hpp"] = money(avg * k);
    e["avg_cost"] = money(avg * k);
    e["product_unit_id"] = e["unit_id"];
  }
  return units;
}

// Takes the warehouse asked for, then the user's own, then 1. It doesn't look the id up; an
// unknown one passes and finds no stock rows, so stocked products then show 0.
std::int64_t warehouse_or_default(Ctx& ctx, const std::string& text) {
  std::int64_t wh = to_i64(text, 0);
  if (wh == 0) wh = ctx.user.warehouse_id;
  if (wh == 0) wh = 1;
  return wh;
}

}  // namespace

void routes_products(App& app, httplib::Server& server) {
  app.get(server, "/go-api/pos/products", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    std::string term = trim(ctx.in.q("term"));
    // limit is kept between 1 and 50, which also makes the later cast to size_t harmless.
    std::int64_t limit = std::clamp<std::int64_t>(to_i64(ctx.in.q("limit"), 10), 1, 50);
    std::int64_t wh = warehouse_or_default(ctx, ctx.in.q("warehouse_id"));
    json out = json::array();
    if (term.empty()) return plain(out);

    // A scanned or typed code: exact barcode of any unit, or the product code.
    json hits = db.all(
        "SELECT product_id, unit_id FROM product_units WHERE barcode=? UNION SELECT id, "
        "sale_unit FROM products WHERE code=? LIMIT ?",
        term, term, limit);
    std::set<std::pair<std::int64_t, std::int64_t>> seen;
    for (const auto& h : hits) {
      std::int64_t pid = to_i64(h["product_id"]);
      std::int64_t uid = to_i64(h["unit_id"]);
      // Keyed by product and unit together, so a code shared by two units of one product still
      // gives both.
      if (!seen.insert({pid, uid}).second) continue;
      json p = load_product(db, pid, wh);
      if (p.is_null()) continue;
      json u = db.one(
          "SELECT pu.konversi AS unit_konversi, pu.price AS unit_price_raw, pu.barcode AS "
          "unit_barcode, u.id AS unit_id, u.code AS unit_code, u.name AS unit_name FROM "
          "product_units pu JOIN units u ON u.id=pu.unit_id WHERE pu.product_id=? AND "
          "pu.unit_id=?",
          pid, uid);
      // Replaces the sale unit's columns with those of the unit that matched. Scanning a box's
      // barcode thus returns the box's price and factor, even when the product is normally sold by
      // the piece. If the pair has no unit row, the sale unit's values stay.
      if (!u.is_null()) p.update(u);
      out.push_back(row_for(p, ctx.base_url));
    }
    // Any exact match ends the search, so a scanned barcode isn't mixed with products that merely
    // resemble it.
    if (!out.empty()) return plain(out);

    // Words of the name (each must appear), or the start of a code.
    for (std::int64_t id : search_ids(ctx.app, term, static_cast<size_t>(limit))) {
      json p = load_product(db, id, wh);
      if (!p.is_null()) out.push_back(row_for(p, ctx.base_url));
    }
    return plain(out);
  });

  app.get(server, "/go-api/pos/desktop/products", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    std::int64_t wh = warehouse_or_default(ctx, ctx.in.q("warehouse_id"));
    // Checked here because the catalogue would otherwise come back complete, with every stocked
    // product at 0.
    if (db.scalar("SELECT COUNT(*) FROM warehouses WHERE id=?", 0, wh) == 0) {
      refuse(404, "Gudang tidak ditemukan.", "warehouse_not_found");
    }
    auto s = db.query(std::string(kSelect) + "ORDER BY p.id", wh);
    Reply r;
    // Room for about 760 bytes a row plus the two brackets, to avoid repeated copying while the
    // text grows. It is only an estimate: longer rows still fit, as the string grows by itself.
    r.raw.reserve(static_cast<size_t>(db.scalar("SELECT COUNT(*) FROM products", 0)) * 760 + 2);
    r.raw.push_back('[');
    bool first = true;
    while (s.step()) {
      // The comma goes before each row but the first, so an empty catalogue is still a valid
      // array.
      if (!first) r.raw.push_back(',');
      first = false;
      write_catalogue_row(s, ctx.base_url, r.raw);
    }
    r.raw.push_back(']');
    r.content_type = "application/json; charset=utf-8";
    r.headers.emplace("Cache-Control", "no-store");
    return r;
  });

  app.write(
      server, "PATCH", R"(/go-api/pos/desktop/products/(\d+)/featured)", [](Ctx& ctx) -> Reply {
        Db& db = ctx.app.db;
        std::int64_t id = ctx.match_id(1);
        std::string name = db.scalar_text("SELECT name FROM products WHERE id=?", id);
        if (name.empty()) refuse(404, "Produk tidak ditemukan.", "product_not_found");
        std::string v = lower(trim(ctx.in.get("featured")));
        // Only these four spellings are accepted, after trimming and lowering. A missing value is
        // refused instead of being taken as 0.
        if (v != "1" && v != "0" && v != "true" && v != "false") {
          refuse(422, "Nilai featured harus 1 atau 0.", "validation_error");
        }
        int featured = (v == "1" || v == "true") ? 1 : 0;
        db.run("UPDATE products SET featured=? WHERE id=?", featured, id);
        // Featured products rank higher in the search, so the cached entry is changed together
        // with the row. This avoids rebuilding the index; if it hasn't been loaded yet, the loop
        // finds nothing and the first search reads the new value.
        for (auto& k : ctx.app.product_index) {
          if (k.id == id) k.featured = featured;
        }
        return ok({{"id", id}, {"featured", featured}}, featured
                                                            ? name + " ditambahkan ke Featured."
                                                            : name + " dihentikan dari Featured.");
      });

  app.get(server, "/go-api/pos/product-detail", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    std::int64_t id = to_i64(ctx.in.q("product_id"), 0);
    std::int64_t wh = warehouse_or_default(ctx, ctx.in.q("warehouse_id"));
    json p = load_product(db, id, wh);
    if (p.is_null()) {
      // Answers with its own error body and status 404 instead of calling refuse, so the reply
      // keeps the status member that the successful one has.
      return plain(
          {{"status", "error"}, {"success", false}, {"message", "Detail produk tidak ditemukan."}},
          404);
    }
    json item = row_for(p, ctx.base_url);
    // row_for describes the sale unit only; this adds the other units. The cost members set below
    // are per base unit, while those inside available_units are per unit.
    item["available_units"] = unit_entries(db, p);
    item["cost_price"] = to_i64(p["cost"]);
    item["cost"] = to_i64(p["cost"]);
    item["avg_hpp"] = to_i64(p["avg_cost"]);
    item["avg_cost"] = to_i64(p["avg_cost"]);
    item["tax_rate_id"] = p["tax_rate_id"];
    item["option_id"] = nullptr;
    item["item_tax"] = 0;
    item["promo_price"] = p["promo_price"];
    item["start_date"] = p["start_date"];
    item["end_date"] = p["end_date"];
    item["alert_qty"] = p["alert_quantity"];
    item["warehouse_id"] = wh;
    item["views"] = to_i64(p["views"]);
    // Runs after the item is built, so the reply shows the count without this request: 41 is
    // returned while 42 is stored.
    db.run("UPDATE products SET views=views+1 WHERE id=?", id);
    return plain({{"status", "success"}, {"success", true}, {"item", item}});
  });

  app.get(server, "/go-api/pos/product-last-prices", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    std::int64_t pid = to_i64(ctx.in.q("product_id"), 0);
    std::int64_t cid = to_i64(ctx.in.q("customer_id"), 0);
    // The default customer is left out, so asking for that id gives an empty list. The limit
    // counts sale lines before they are reduced to one per unit, so a unit last bought more than
    // 50 lines ago doesn't appear.
    json rows = db.all(
        "SELECT si.product_unit_id AS unit_id, si.product_unit_code AS unit_code, "
        "si.real_unit_price AS last_customer_price, s.date, s.reference_no FROM sale_items si "
        "JOIN sales s ON s.id=si.sale_id WHERE si.product_id=? AND s.customer_id=? AND "
        "s.customer_id<>? ORDER BY s.date DESC, si.id DESC LIMIT 50",
        pid, cid, to_i64(setting(db, "default_customer", "1")));
    json out = json::array();
    std::set<std::string> units;
    for (const auto& r : rows) {
      // Rows come newest first and insert succeeds once per unit, so the latest price is kept.
      // Sales of one unit at 12000 yesterday and 11500 last month give 12000.
      if (units.insert(as_text(r["unit_id"])).second) out.push_back(r);
    }
    return plain({{"status", "success"}, {"success", true}, {"last_prices", out}});
  });

  // Gives a client fresh stock, costs and units for the products in its cart. It reads only and
  // changes nothing; the reply has one entry per sent item in the same order, repeats included.
  app.write(server, "POST", "/go-api/pos/cart-correction", [](Ctx& ctx) -> Reply {
    Db& db = ctx.app.db;
    const json& body = ctx.in.body;
    if (!body.is_object() || !body.contains("items") || !body["items"].is_array()) {
      refuse(422, "Format koreksi cart tidak valid: kirim JSON dengan items.", "validation_error");
    }
    std::int64_t wh = warehouse_or_default(ctx, as_text(body.value("warehouse_id", json())));
    json items = json::array();
    for (const auto& it : body["items"]) {
      // An item may be an object or just the bare product id.
      json pid = it.is_object() ? it.value("product_id", it.value("id", json())) : it;
      json p = load_product(db, to_i64(pid, 0), wh);
      if (p.is_null()) {
        // An unknown product keeps its place with found set to false and the id as it was sent, so
        // the client can tell which line is meant.
        items.push_back({{"product_id", pid}, {"id", pid}, {"found", false}});
        continue;
      }
      bool stocked = !is_non_stock(as_text(p["txn_kind"]), as_text(p["type"]));
      // In base units, because a sale takes qty * konversi from the same column. To compare it
      // with a cart line, multiply the line's quantity by its konversi.
      json stock = stocked ? quantity_json(num(p["stock"], 0)) : json();
      json units = unit_entries(db, p);
      items.push_back({{"product_id", p["id"]},
                       {"id", p["id"]},
                       {"found", true},
                       {"name", p["name"]},
                       {"quantity", stock},
                       {"available_stock", stock},
                       {"cost_price", to_i64(p["cost"])},
                       {"cost", to_i64(p["cost"])},
                       {"avg_hpp", to_i64(p["avg_cost"])},
                       {"avg_cost", to_i64(p["avg_cost"])},
                       {"available_units", units}});
    }
    return plain(
        {{"status", "success"}, {"success", true}, {"warehouse_id", wh}, {"items", items}});
  });
}

}  // namespace ruvel
