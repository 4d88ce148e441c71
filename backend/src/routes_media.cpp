// Product pictures (public, drawn on demand) and payment proofs (signed-in users only).
#include <filesystem>
#include <fstream>
#include <sstream>

#include "image.h"
#include "shop.h"

namespace ruvel {

namespace {

// Serves two kinds of picture by file name: product images drawn from the product's row, and
// payment proofs read from the attachments directory. Both routes decode the name from the path
// and pass it through safe_name before it reaches the database or the disk, and both answer 404
// unless a row holds that name. Product pictures may be cached for a day, while proofs are marked
// private and not to be stored.
bool safe_name(const std::string& name) {
  if (name.empty() || name.size() > 200 || name.find("..") != std::string::npos) return false;
  for (char c : name) {
    // Slashes fail this test, so a proof's name stays a single component under attachments. The
    // cast is needed because isalnum is undefined for negative char values.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
      return false;
  }
  return true;
}

Reply picture(Ctx& ctx, int size) {
  std::string file = url_decode(ctx.match(1), false);
  if (!safe_name(file)) refuse(404, "Gambar tidak ditemukan.", "not_found");
  json p = ctx.app.db.one(
      "SELECT p.name, p.shape, c.color FROM products p LEFT JOIN categories c ON "
      "c.id=p.category_id WHERE p.image=?",
      file);
  if (p.is_null()) refuse(404, "Gambar tidak ditemukan.", "not_found");
  Reply r;
  r.raw = product_png(as_text(p["name"]), as_text(p["color"]), static_cast<int>(to_i64(p["shape"])),
                      size);
  r.content_type = "image/png";
  r.headers.emplace("Cache-Control", "public, max-age=86400");
  return r;
}

}  // namespace

void routes_media(App& app, httplib::Server& server) {
  app.get(
      server, R"(/assets/uploads/([^/]+))", [](Ctx& ctx) { return picture(ctx, 240); }, kPublic);
  app.get(
      server, R"(/assets/thumbsmini/([^/]+))", [](Ctx& ctx) { return picture(ctx, 96); }, kPublic);

  app.get(server, R"(/go-api/payment-attachments/([^/]+))", [](Ctx& ctx) -> Reply {
    std::string file = url_decode(ctx.match(1), false);
    if (!safe_name(file)) refuse(404, "Bukti pembayaran tidak ditemukan.", "not_found");
    Db& db = ctx.app.db;
    std::string type =
        db.scalar_text("SELECT attachment_type FROM payments WHERE attachment=? LIMIT 1", file);
    auto path = std::filesystem::path(ctx.app.opt.data_dir) / "attachments" / file;
    std::ifstream in(path, std::ios::binary);
    // A file on disk wins; drawing needs a payments row, no readable file and this prefix. The
    // prefix is 11 characters long, so bukti-demo-0042.png is titled "Bukti 0042.png".
    if (!type.empty() && !in && file.rfind("bukti-demo-", 0) == 0) {
      // The seeded history's proofs are drawn on demand, like product pictures.
      Reply r;
      r.raw = product_png("Bukti " + file.substr(11), "#0f766e", 5, 320);
      r.content_type = type;
      r.headers.emplace("Cache-Control", "private, no-store");
      return r;
    }
    if (type.empty() || !in) refuse(404, "Bukti pembayaran tidak ditemukan.", "not_found");
    std::stringstream buf;
    buf << in.rdbuf();
    Reply r;
    r.raw = buf.str();
    r.content_type = type;
    r.headers.emplace("Cache-Control", "private, no-store");
    return r;
  });
}

}  // namespace ruvel
