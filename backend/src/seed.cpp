// The demo shop: an Indonesian minimarket with two warehouses, two billers,
// two cashiers, about 300 products (or any number for performance work),
// customers, a bank statement and a little history. Deterministic: the same
// seed gives the same shop.
#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>

#include "app.h"

namespace ruvel {

namespace {

// The included file is the initializer of this pointer, so it has to consist of string literals.
// parse_catalog() cuts the text into lines and fields.
const char* kCatalog =
#include "seed_catalog.inc"
    ;

struct Category {
  const char* code;
  const char* name;
  const char* color;
};

// The order sets the ids: seed_demo() numbers the rows from 1 while inserting, and cat_index()
// returns position + 1, so "MI" is 1 and "LYN" is 15. A row added in the middle shifts the ids
// after it in both places alike.
const Category kCategories[] = {
    {"MI", "Mi Instan", "#e4572e"},
    {"MNM", "Minuman", "#17bebb"},
    {"KOP", "Kopi & Teh", "#8d5a3b"},
    {"SUS", "Susu & Olahan", "#4f86c6"},
    {"SNK", "Makanan Ringan", "#f2a541"},
    {"SMB", "Sembako", "#6a994e"},
    {"BMB", "Bumbu Dapur", "#bc4749"},
    {"PRW", "Perawatan Diri", "#9b5de5"},
    {"KBR", "Kebersihan Rumah", "#0096c7"},
    {"RKK", "Rokok", "#7f5539"},
    {"OBT", "Obat & Kesehatan", "#ef476f"},
    {"BYI", "Perlengkapan Bayi", "#f28fb0"},
    {"RTF", "Roti & Beku", "#e76f51"},
    {"ATK", "Alat Tulis & Rumah Tangga", "#577590"},
    {"LYN", "Layanan & Produk Digital", "#2a9d8f"},
};

struct UnitDef {
  int id;
  const char* code;
  const char* name;
};
// Unlike the categories, units carry explicit ids, and the seeding code writes some of them as
// bare numbers: 1 for the base piece, 3 for dus and 8 for rp. Renumbering here would break those
// uses.
const UnitDef kUnits[] = {{1, "pcs", "Pcs"},         {2, "pack", "Pack"}, {3, "dus", "Dus"},
                          {4, "renceng", "Renceng"}, {5, "slop", "Slop"}, {6, "tray", "Tray"},
                          {7, "lusin", "Lusin"},     {8, "rp", "Rupiah"}};

// A code that is not in kUnits falls back to 2, the id of pack, without an error.
int unit_id_of(const std::string& code) {
  for (const auto& u : kUnits) {
    if (code == u.code) return u.id;
  }
  return 2;
}

struct Service {
  const char* name;
  const char* code;
  // Stored as products.txn_kind. It is non-empty for each service, and that keeps services out of
  // the list of products the sample sales draw from.
  const char* kind;
  int fee;
  int admin;
  int price;  // 0: nominal kinds (price = fee)
};
const Service kServices[] = {
    {"Tarik Tunai", "LYN-TARIK", "tarik_tunai", 5000, 0, 0},
    {"Transfer Tunai Antar Bank", "LYN-TRANSFER", "transfer_tunai", 6500, 0, 0},
    {"Top Up DANA", "LYN-DANA", "topup", 2000, 0, 0},
    {"Top Up OVO", "LYN-OVO", "topup", 2000, 0, 0},
    {"Top Up GoPay", "LYN-GOPAY", "topup", 2000, 0, 0},
    {"Top Up ShopeePay", "LYN-SPAY", "topup", 2000, 0, 0},
    {"Pulsa Telkomsel", "LYN-TSEL", "digital", 2000, 0, 0},
    {"Pulsa Indosat", "LYN-ISAT", "digital", 2000, 0, 0},
    {"Pulsa XL Axiata", "LYN-XL", "digital", 2000, 0, 0},
    {"Token Listrik PLN", "LYN-PLN", "digital", 2000, 1500, 0},
    {"Bayar BPJS Kesehatan", "LYN-BPJS", "digital", 0, 2500, 0},
    {"Voucher Google Play 50.000", "LYN-GPLAY50", "produk_digital", 0, 0, 52000},
    {"Diamond Mobile Legends 86", "LYN-MLBB86", "semi_digital", 0, 0, 24000},
    {"Saldo Aplikasi Kasir", "LYN-APK", "tambah_stok_apk", 0, 0, 10000},
};

// One way to sell a product, with the id of its product_units row. konversi is the number of base
// units it holds, so a dus of 40 has 40 and the base unit has 1.
struct SeedUnit {
  std::int64_t pu_id;
  int unit_id;
  std::string code;
  double konversi;
  std::int64_t price;
};

// What later steps need to know of a product already inserted, kept in memory so that sales and
// held carts can be built without reading it back.
struct SeedProduct {
  std::int64_t id;
  std::string name;
  std::string code;
  std::string txn_kind;
  std::int64_t price;
  std::int64_t cost;
  // The base unit is in front; insert_show_sale() and the held carts take units[0] without
  // checking.
  std::vector<SeedUnit> units;
  double stock1;
};

// One line of the catalogue: a name stem with several variants, each of which becomes a product of
// its own. Packing and shape are shared by the variants.
struct Family {
  std::string cat;
  std::string stem;
  // Variant name and the price of one base unit.
  std::vector<std::pair<std::string, std::int64_t>> variants;
  std::string pack_unit;
  // Number of base units in a pack, as dus is for a carton. 0 or 1 means the product is not sold
  // that way.
  int pack = 0;
  int dus = 0;
  char shape = 'b';
};

// Built on std::getline, so empty fields in the middle are kept but an empty last one is dropped:
// "a;;b" gives three parts, "a;b;" gives two, and an empty string gives none.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep)) out.push_back(cur);
  return out;
}

// Reads lines of the form category;stem;name=price|name=price;unit:size;dus;shape. A line such as
// "MI;Mi;Goreng=3000|Soto=2900;renceng:10;40;b" gives one family with two variants, a renceng of
// 10 and a dus of 40. The number conversions throw on text that is not a number, which ends the
// seeding.
std::vector<Family> parse_catalog() {
  std::vector<Family> out;
  std::istringstream in(kCatalog);
  std::string line;
  while (std::getline(in, line)) {
    auto f = split(line, ';');
    // Skips blank and short lines. As split() drops an empty last field, a line that ends right
    // after the semicolon behind the dus size has five fields and is skipped too, so the shape
    // letter has to be written out.
    if (f.size() < 6) continue;
    Family fam;
    fam.cat = f[0];
    fam.stem = f[1];
    for (const auto& v : split(f[2], '|')) {
      // Searches from the right, so a variant name may itself contain an equals sign.
      auto eq = v.rfind('=');
      fam.variants.emplace_back(v.substr(0, eq), std::stoll(v.substr(eq + 1)));
    }
    // An empty field means no pack unit, and pack keeps its 0.
    if (!f[3].empty()) {
      auto c = f[3].find(':');
      fam.pack_unit = f[3].substr(0, c);
      fam.pack = std::stoi(f[3].substr(c + 1));
    }
    // Must be a number even when there is no carton; write 0, since stoi throws on an empty field.
    fam.dus = std::stoi(f[4]);
    fam.shape = f[5].empty() ? 'b' : f[5][0];
    out.push_back(fam);
  }
  return out;
}

// Appends the EAN-13 check digit; the input must be at least twelve digits long. For product 1 the
// input is 899100000001: 8 + 27 + 9 + 3 + 3 makes 50, and the outer % 10 turns 10 - 0 into 0. For
// product 2 the sum is 53 and the digit is 7.
std::string ean13(const std::string& twelve) {
  int sum = 0;
  for (size_t i = 0; i < 12; ++i) sum += (twelve[i] - '0') * ((i % 2) ? 3 : 1);
  return twelve + std::to_string((10 - sum % 10) % 10);
}

// Makes the stem of an image file name: letters and digits stay in lower case, and a run of other
// characters becomes one dash, with none at either end. "Teh & Kopi (2)" becomes "teh-kopi-2".
std::string slug(const std::string& name) {
  std::string out;
  for (char c : lower(name)) {
    // The cast matters: std::isalnum is undefined for a negative char, which bytes outside ASCII
    // can be.
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out.push_back(c);
    } else if (!out.empty() && out.back() != '-') {
      out.push_back('-');
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

// Nearest multiple of step, with halves going away from zero: 3010 at step 50 gives 3000, and 3500
// at step 1000 gives 4000.
std::int64_t round_to(double v, int step) {
  return static_cast<std::int64_t>(std::llround(v / step)) * step;
}

// Zeros go in front, and a number that is already longer is returned uncut. The barcodes depend on
// the width: a four-digit prefix and pad(id, 8) make the twelve digits ean13() needs for ids below
// 100000000.
std::string pad(std::int64_t v, int width) {
  std::string s = std::to_string(v);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

// Turns the shape letter of the catalogue into the number stored in products.shape. 'b' and
// unknown letters give 0. Services skip this and store 5, the number of 'd', directly.
int shape_code(char s) {
  switch (s) {
    case 'o':
      return 1;
    case 'p':
      return 2;
    case 'c':
      return 3;
    case 's':
      return 4;
    case 'd':
      return 5;
    case 'g':
      return 6;
    default:
      return 0;
  }
}

// Matched against the complete product name, stem and variant together. An entry that matches
// nothing has no effect, and products of later editions do not match because their names end in
// "Edisi" and a number.
const char* kFeatured[] = {"Indomie Goreng Original 85g",
                           "Aqua Air Mineral Botol 600ml",
                           "Teh Pucuk Harum Melati 350ml",
                           "Kopi Kapal Api Special Mix Sachet 25g",
                           "Gula Pasir Gulaku 1kg",
                           "Minyak Goreng Bimoli Pouch 1L",
                           "Telur Ayam Negeri Per Butir",
                           "Ultra Milk Coklat 250ml",
                           "Chitato Sapi Panggang 68g",
                           "Gudang Garam Surya 12 Batang",
                           "Tarik Tunai",
                           "Token Listrik PLN",
                           "Top Up DANA",
                           "Beras Ramos Setra 5kg"};

struct CustomerSeed {
  const char* company;
  const char* name;
  const char* phone;
  const char* address;
  const char* city;
  // Stored as payment_term. Above 0 it also raises the customer's debt limit from 500000 to
  // 2000000.
  int term;
};

// The position, counted from 1, is the customer id, and it is used as such by the showcase sales,
// the held carts and the debtor list. Add new rows at the end. Row 1 is the walk-in customer. The
// phones come in several notations, and some are blank, short or a dash, so that normalize_phone()
// and valid_phone() get varied input.
const CustomerSeed kCustomers[] = {
    {"Umum", "Pelanggan Umum", "", "-", "Bandung", 0},
    {"Warung Bu Sri", "Sri Wahyuni", "081234567801", "Jl. Cibadak No. 21", "Bandung", 14},
    {"Toko Sumber Rejeki", "Hendra Gunawan", "081322114455", "Jl. Pasar Baru No. 7", "Bandung", 30},
    {"Warung Kopi Mang Ujang", "Ujang Supriatna", "085721334466", "Jl. Sukajadi No. 88", "Bandung",
     7},
    {"Kios Pulsa Barokah", "Ahmad Fauzi", "087821009988", "Jl. Dago No. 102", "Bandung", 7},
    {"Toko Makmur Jaya", "Lim Siu Hong", "+62 812-2000-3344", "Jl. Kebon Jati No. 33", "Bandung",
     30},
    {"", "Budi Santoso", "081298765432", "Komplek Antapani Blok C2", "Bandung", 0},
    {"", "Siti Rahayu", "0857-1234-5678", "Jl. Buah Batu No. 150", "Bandung", 0},
    {"", "Agus Setiawan", "6281311223344", "Jl. Cihampelas No. 45", "Bandung", 0},
    {"", "Dewi Lestari", "081220304050", "Perum Margahayu Raya", "Bandung", 0},
    {"", "Rudi Hartono", "0812345", "Jl. Cikutra No. 9", "Bandung", 0},
    {"", "Nur Aini", "", "Gg. Sadang Serang No. 3", "Bandung", 0},
    {"Katering Bu Yati", "Suryati", "081394455667", "Jl. Turangga No. 17", "Bandung", 14},
    {"Warung Nasi Ampera", "Dedi Kurniawan", "022-7301234", "Jl. Soekarno Hatta No. 512", "Bandung",
     7},
    {"Laundry Bersih Kilat", "Yuni Astuti", "082115667788", "Jl. Ciumbuleuit No. 60", "Bandung",
     14},
    {"", "Andi Wijaya", "081510203040", "Jl. Setiabudi No. 201", "Bandung", 0},
    {"", "Rina Marlina", "0896-4433-2211", "Jl. Kopo No. 300", "Bandung", 0},
    {"Kantin SMPN 5", "Ibu Euis", "081223344556", "Jl. Jawa No. 8", "Bandung", 30},
    {"", "Fajar Nugraha", "08123", "Jl. Gegerkalong No. 12", "Bandung", 0},
    {"Bengkel Motor Jaya", "Asep Saepudin", "081321456789", "Jl. Cicaheum No. 77", "Bandung", 14},
    {"", "Maya Sari", "081809876543", "Apartemen Gateway Lt. 9", "Bandung", 0},
    {"Toko Kue Lestari", "Lestari Handayani", "085624681357", "Jl. Burangrang No. 4", "Bandung",
     14},
    {"", "Hadi Prasetyo", "087712345678", "Jl. Ciwastra No. 19", "Bandung", 0},
    {"", "Wulan Sari", "0813-9876-1234", "Jl. Pahlawan No. 66", "Bandung", 0},
    {"Warung Sembako Pak Darto", "Sudarto", "081276543210", "Jl. Arcamanik No. 5", "Bandung", 30},
    {"", "Irfan Hakim", "081911122233", "Jl. Riau No. 40", "Bandung", 0},
    {"", "Lina Marlina", "-", "Jl. Jakarta No. 2", "Bandung", 0},
    {"Koperasi Karyawan Sejahtera", "Bambang Irawan", "081344556677", "Jl. Asia Afrika No. 99",
     "Bandung", 30},
    {"", "Tono Sutrisno", "081566778899", "Jl. Cisitu Lama No. 14", "Bandung", 0},
    {"", "Yanti Kusuma", "083822334455", "Jl. Sarijadi Blok 5", "Bandung", 0},
    {"Depot Air Isi Ulang Segar", "Eko Prasetya", "081233221100", "Jl. Cijerah No. 120", "Cimahi",
     14},
    {"", "Putri Amelia", "085798765432", "Jl. Cibeureum No. 8", "Cimahi", 0},
    {"", "Joko Susilo", "081200112233", "Jl. Leuwigajah No. 51", "Cimahi", 0},
    {"Toko Bangunan Sinar", "Hartono Wijaya", "081311998877", "Jl. Raya Lembang No. 230", "Lembang",
     30},
    {"", "Sinta Dewi", "082345", "Jl. Raya Lembang No. 12", "Lembang", 0},
    {"", "Rizky Ramadhan", "081288776655", "Jl. Terusan Jakarta No. 3", "Bandung", 0},
    {"Warung Seblak Teh Nia", "Nia Kurniasih", "089612345678", "Jl. Sekeloa No. 25", "Bandung", 7},
    {"", "Bayu Aji", "081577665544", "Jl. Cipaganti No. 70", "Bandung", 0},
    {"", "Citra Permata", "081399887766", "Jl. Martadinata No. 18", "Bandung", 0},
    {"Minimarket Mitra Desa", "Wawan Hermawan", "081244332211", "Jl. Raya Soreang No. 9", "Soreang",
     30},
};

// Sales that show every part of the history screen, dated from today back.
constexpr int kShowcaseDebtor = 13;  // Katering Bu Yati: two open sales
// Like the id above, a position in kCustomers counted from 1. seed_demo() keeps both ids out of
// the random debtors, so their open amounts stay the ones written in seed_showcase_sales().
constexpr int kShowcaseLater = 4;    // Warung Kopi Mang Ujang: a later payment

struct ShowLine {
  size_t product;  // index into the sellable products
  int qty;
  // The price before the line discount. It is given here and not taken from the product, so the
  // totals of the showcase do not change with the catalogue.
  std::int64_t price;
  std::int64_t discount;  // per unit
  std::string serial;
  std::string expiry;
};

// Input for insert_show_sale(). Payments are not part of it; they follow through
// insert_show_payment() with the id that call returns.
struct ShowSale {
  int days_ago;
  std::string time;
  int customer;
  std::vector<ShowLine> lines;
  // Taken off once for the whole sale, after the discounts of the lines.
  std::int64_t order_discount;
  std::string note;
  std::string staff_note;
  std::string sale_status;
};

// Only the day part of the date is used: "SL", "2024-06-01 08:20:00" and 42 give
// "SL/20240601/00042".
std::string reference_of(const std::string& prefix, const std::string& date, std::int64_t id) {
  return prefix + "/" + date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2) + "/" +
         pad(static_cast<int>(id), 5);
}

// A moment of the showcase: that day at that time, but never later than now, so
// the newest sales are the ones a cashier stores next.
std::string show_date(int days_ago, const std::string& time) {
  const std::string at = add_days(today(), -days_ago) + " " + time;
  // The offset is in seconds, so the cap is one minute ago. Seeding at 09:00:00 moves a sale meant
  // for 10:05 today to 08:59:00. Comparing the strings is enough because both are year-first with
  // fixed widths.
  const std::string now = now_text(-60);
  return at < now ? at : now;
}

// Works in three steps: a head with zero totals, then the lines, then an update with the sums and
// the reference, which needs the new id. The sale starts as 'due' with nothing paid. The customer
// and biller 1 must already be stored: the head is selected from their rows, and without them
// nothing would be inserted and last_id() would return an older id.
std::int64_t insert_show_sale(Db& db, const ShowSale& s,
                              const std::vector<const SeedProduct*>& sellable) {
  const std::string date = show_date(s.days_ago, s.time);
  db.run(
      "INSERT INTO sales(reference_no, date, customer_id, customer, biller_id, biller, "
      "warehouse_id, note, staff_note, total, product_discount, order_discount, product_tax, "
      "order_tax, total_discount, total_tax, shipping, grand_total, paid, sale_status, "
      "payment_status, total_items, pos, created_by, hash) "
      "SELECT '', ?, c.id, CASE WHEN c.company<>'' THEN c.company ELSE c.name END, 1, b.name, "
      "1, ?, ?, 0,0,0,0,0,0,0,0,0,0, ?, 'due', ?, 1, 1, ? FROM customers c, billers b "
      "WHERE c.id=? AND b.id=1",
      date, s.note, s.staff_note, s.sale_status, static_cast<int>(s.lines.size()), random_hex(16),
      s.customer);
  // Has to be read before the first line is inserted, as each line changes last_id().
  const std::int64_t id = db.last_id();
  std::int64_t total = 0;
  std::int64_t product_discount = 0;
  for (const auto& l : s.lines) {
    // The modulo keeps any index inside the list but needs a non-empty one. The caller asks for at
    // least 12 products and uses no index above 11, so nothing wraps at present.
    const SeedProduct& p = *sellable[l.product % sellable.size()];
    const SeedUnit& u = p.units[0];
    const std::int64_t sub = (l.price - l.discount) * l.qty;
    total += sub;
    product_discount += l.discount * l.qty;
    db.run(
        "INSERT INTO sale_items(sale_id, product_id, product_code, product_name, product_type, "
        "txn_kind, quantity, unit_quantity, unit_price, net_unit_price, real_unit_price, "
        "item_discount, discount, item_tax, subtotal, product_unit_id, product_unit_code, "
        "konversi, fee, admin, cost, serial_no, expired_product, warehouse_id) "
        "VALUES(?,?,?,?, 'standard', '', ?,?,?,?,?,?,?,0,?,?,?,1,0,0,?,?,?,1)",
        id, p.id, p.code, p.name, l.qty, l.qty, l.price, l.price - l.discount, l.price, l.discount,
        std::to_string(l.discount), sub, u.unit_id, u.code, p.cost, l.serial, l.expiry);
  }
  // total already has the line discounts taken off, so grand_total subtracts only the order
  // discount. For lines of 1 x (150000 - 10000) and 6 x (9000 - 500) with 1000 off the order,
  // total is 191000, grand_total 190000, total_discount 14000 and points 19. A due date is set
  // whether or not the sale gets paid later.
  db.run(
      "UPDATE sales SET reference_no=?, total=?, product_discount=?, order_discount=?, "
      "total_discount=?, grand_total=?, due_date=?, points=? WHERE id=?",
      reference_of("SL", date, id), total, product_discount, s.order_discount,
      product_discount + s.order_discount, total - s.order_discount,
      add_days(date.substr(0, 10), 14), (total - s.order_discount) / 10000, id);
  return id;
}

struct ShowPayment {
  int days_ago;
  std::string time;
  std::string method;
  // The part that counts towards the sale. For cash, tendered may be higher, and the difference is
  // stored as pos_balance.
  std::int64_t amount;
  std::int64_t tendered;  // cash handed over; the rest is change
  std::string attachment;
  std::string note;
};

// Adds one payment and then works out the sale's paid sum and status again from its stored
// payments, so it can be called several times for one sale. It must come after insert_show_sale()
// has written the grand total; against a total of 0 any payment would count as full.
void insert_show_payment(Db& db, std::int64_t sale_id, const ShowPayment& p) {
  const std::string date = show_date(p.days_ago, p.time);
  // These payments are not tied to a bank_mutations row, so the transfer method is marked as a
  // bypass, with a reason.
  const bool bank = p.method == "BCA";
  db.run(
      "INSERT INTO payments(sale_id, date, reference_no, paid_by, amount, pos_paid, pos_balance, "
      "note, created_by, attachment, attachment_type, bank_mutation_bypass, "
      "bank_mutation_bypass_reason) VALUES(?,?,'',?,?,?,?,?,1,?,?,?,?)",
      sale_id, date, p.method, p.amount, p.tendered, p.tendered - p.amount, p.note,
      p.attachment.empty() ? json() : json(p.attachment), p.attachment.empty() ? "" : "image/png",
      bank ? 1 : 0, bank ? "Data historis" : "");
  // The payment's own id goes into its reference, hence the second statement.
  const std::int64_t pid = db.last_id();
  db.run("UPDATE payments SET reference_no=? WHERE id=?", reference_of("IPAY", date, pid), pid);
  const std::int64_t grand = db.scalar("SELECT grand_total FROM sales WHERE id=?", 0, sale_id);
  const std::int64_t paid =
      db.scalar("SELECT COALESCE(SUM(amount),0) FROM payments WHERE sale_id=?", 0, sale_id);
  // Paying 50000 of 130000 gives 'partial'. Reaching or passing the grand total gives 'paid'.
  db.run("UPDATE sales SET paid=?, payment_status=? WHERE id=?", paid,
         paid >= grand ? "paid"
         : paid > 0    ? "partial"
                       : "due",
         sale_id);
}

// A cash withdrawal (nominal line with its fee), paid in cash today.
void insert_show_withdrawal(Db& db) {
  json p = db.one("SELECT id, code, name, fee FROM products WHERE txn_kind='tarik_tunai' LIMIT 1");
  // Without a withdrawal service in products this sale is simply left out.
  if (p.is_null()) return;
  const std::int64_t nominal = 500000;
  // The fee comes from the stored product, so it follows kServices: 5000 there makes a sale of
  // 505000.
  const std::int64_t fee = to_i64(p["fee"]);
  const std::string date = show_date(0, "08:20:00");
  db.run(
      "INSERT INTO sales(reference_no, date, customer_id, customer, biller_id, biller, "
      "warehouse_id, note, staff_note, total, product_discount, order_discount, product_tax, "
      "order_tax, total_discount, total_tax, shipping, grand_total, paid, sale_status, "
      "payment_status, total_items, pos, created_by, hash) "
      "SELECT '', ?, 1, 'Umum', 1, b.name, 1, 'Tarik tunai kartu BRI', '', ?, 0,0,0,0,0,0,0, ?, "
      "0, 'completed', 'due', 1, 1, 1, ? FROM billers b WHERE b.id=1",
      date, nominal + fee, nominal + fee, random_hex(16));
  const std::int64_t id = db.last_id();
  // A nominal line uses the amount as its quantity, at a price of 1 per unit of 'rp'. So 500000 is
  // the quantity, and the subtotal of 505000 is that plus the fee, which has its own column.
  db.run(
      "INSERT INTO sale_items(sale_id, product_id, product_code, product_name, product_type, "
      "txn_kind, quantity, unit_quantity, unit_price, net_unit_price, real_unit_price, "
      "item_discount, discount, item_tax, subtotal, product_unit_id, product_unit_code, "
      "konversi, fee, admin, cost, serial_no, expired_product, warehouse_id) "
      "VALUES(?,?,?,?, 'service', 'tarik_tunai', ?,?,1,1,1,0,'0',0,?,8,'rp',1,?,0,0,'','',1)",
      id, p["id"], p["code"], p["name"], nominal, nominal, nominal + fee, fee);
  db.run("UPDATE sales SET reference_no=? WHERE id=?", reference_of("SL", date, id), id);
  insert_show_payment(db, id, {0, "08:21:00", "cash", nominal + fee, nominal + fee, "", ""});
}

// Each sale is inserted first and its payments after it, using the returned id. Nothing here draws
// from the random generator, so amounts stay fixed while the products behind the lines follow the
// catalogue.
void seed_showcase_sales(Db& db, const std::vector<const SeedProduct*>& sellable) {
  // The highest product index used below is 11, so a shop with fewer than 12 stock products gets
  // no showcase at all.
  if (sellable.size() < 12) return;
  // Two open sales of one customer: 100 000 owed today, 80 000 from yesterday.
  insert_show_sale(db,
                   {0,
                    "09:15:00",
                    kShowcaseDebtor,
                    {{3, 4, 12500, 0, "", ""}, {7, 2, 25000, 0, "", ""}},
                    0,
                    "Pesanan katering, bayar akhir minggu",
                    "",
                    "completed"},
                   sellable);
  const std::int64_t older = insert_show_sale(db,
                                              {1,
                                               "16:40:00",
                                               kShowcaseDebtor,
                                               {{5, 3, 45000, 0, "", ""}},
                                               5000,
                                               "",
                                               "Diskon langganan",
                                               "completed"},
                                              sellable);
  // 3 x 45000 less 5000 is 130000, and this down payment leaves the 80000 open.
  insert_show_payment(db, older, {1, "16:41:00", "cash", 50000, 50000, "", "Uang muka"});
  // Split payment: cash with change and a BCA transfer with its proof; notes,
  // discounts, a serial number and an expiry date.
  const std::int64_t split = insert_show_sale(
      db,
      {0,
       "10:05:00",
       7,
       {{2, 1, 150000, 10000, "SN-8891-2207", ""}, {9, 6, 9000, 500, "", add_days(today(), 180)}},
       1000,
       "Minta nota dikirim via WA",
       "Cek ulang garansi",
       "completed"},
      sellable);
  // The sale comes to 190000. This 100000 and the transfer of 90000 below cover it exactly, and
  // the 120000 handed over gives 20000 in change.
  insert_show_payment(db, split, {0, "10:06:00", "cash", 100000, 120000, "", ""});
  insert_show_payment(db, split,
                      {0, "10:06:30", "BCA", 90000, 90000, "bukti-demo-transfer-bca.png",
                       "Transfer dari Budi Santoso"});
  // Paid partly at the counter, then a later payment with a QRIS proof.
  const std::int64_t later = insert_show_sale(
      db, {5, "11:20:00", kShowcaseLater, {{11, 10, 20000, 0, "", ""}}, 0, "", "", "completed"},
      sellable);
  // The sale is 10 x 20000. This payment and the 50000 three days later leave 50000 open, so it
  // ends as 'partial'.
  insert_show_payment(db, later, {5, "11:21:00", "cash", 100000, 100000, "", ""});
  insert_show_payment(
      db, later, {2, "15:02:00", "QRIS", 50000, 50000, "bukti-demo-qris.png", "Cicilan kedua"});
  insert_show_withdrawal(db);
  // A pending sale and a returned one for the status filter.
  insert_show_sale(
      db, {0, "13:30:00", 3, {{4, 2, 30000, 0, "", ""}}, 0, "Menunggu konfirmasi", "", "pending"},
      sellable);
  const std::int64_t returned = insert_show_sale(
      db, {2, "12:10:00", 8, {{6, 1, 35000, 0, "", ""}}, 0, "Barang rusak", "", "returned"},
      sellable);
  // Paid in full with 15000 change, so the sale is 'returned' and 'paid' at once: the two statuses
  // are independent. The pending sale above gets no payment and stays 'due'.
  insert_show_payment(db, returned, {2, "12:11:00", "cash", 35000, 50000, "", ""});
}

}  // namespace

// Fills in the bank statement of one day and may be called again for it: one row with that date,
// from whatever source, is enough to skip the day. seed_demo() does not call it, so it has to be
// run separately, once per date wanted.
void seed_bank_statement(Db& db, const std::string& date) {
  if (db.scalar("SELECT COUNT(*) FROM bank_mutations WHERE date=?", 0, date) > 0) return;
  struct Line {
    const char* bank;
    int amount;
    const char* sender;
    const char* time;
  };
  // Two rows have the same bank, sender and amount and lie 26 seconds apart, so a search by bank,
  // date and amount can find more than one candidate.
  static const Line lines[] = {
      {"BCA", 50000, "BUDI SANTOSO", "08:12:31"},
      {"BCA", 75000, "SITI RAHAYU", "08:47:02"},
      {"BCA", 100000, "AGUS SETIAWAN", "09:05:44"},
      {"BCA", 100000, "AGUS SETIAWAN", "09:06:10"},
      {"BCA", 150000, "DEWI LESTARI", "10:21:09"},
      {"BCA", 250000, "RUDI HARTONO", "11:02:55"},
      {"BCA", 500000, "ANDI WIJAYA", "12:30:18"},
      {"BCA", 1000000, "TOKO MAKMUR JAYA", "13:15:40"},
      {"BRI", 25000, "NUR AINI", "08:30:00"},
      {"BRI", 60000, "UJANG SUPRIATNA", "09:45:12"},
      {"BRI", 120000, "SRI WAHYUNI", "11:11:11"},
      {"BRI", 200000, "HENDRA GUNAWAN", "14:05:33"},
      {"BRI", 350000, "SUDARTO", "15:20:47"},
      {"MANDIRI", 45000, "MAYA SARI", "08:55:20"},
      {"MANDIRI", 87000, "FAJAR NUGRAHA", "10:10:10"},
      {"MANDIRI", 100000, "RINA MARLINA", "12:12:12"},
      {"MANDIRI", 300000, "BAMBANG IRAWAN", "13:33:33"},
      {"MANDIRI", 750000, "KOPERASI KARYAWAN SEJAHTERA", "16:01:02"},
  };
  for (const auto& l : lines) {
    // The description holds month and day without a separator: 2024-06-01 puts 0601 in front of
    // the sender.
    db.run(
        "INSERT INTO bank_mutations(bank, date, time, amount, sender_name, description, status) "
        "VALUES(?,?,?,?,?,?, 'free')",
        l.bank, date, l.time, l.amount, l.sender,
        std::string("TRSF E-BANKING CR ") + date.substr(5, 2) + date.substr(8, 2) + " " + l.sender);
  }
}

// Fills empty tables; many rows have fixed ids, so a second run on the same data would fail on the
// primary keys. Lists and people come first, then products, then customers, then the sales that
// point at them. product_count is the wanted total with services included, and 0 or less means the
// catalogue as it is. The random draws share one generator, so adding, removing or moving a draw
// changes what comes after it.
void seed_demo(Db& db, int product_count) {
  // The fixed seed makes the draws repeat. The mapping done by uniform_int_distribution is left to
  // the standard library, so another library may give a different shop. Dates depend on today(),
  // and random_hex() does not use this generator.
  std::mt19937 rng(20240601);
  auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto chance = [&](int percent) { return rnd(1, 100) <= percent; };

  // Shop, people and lists.
  const std::pair<const char*, const char*> settings[] = {
      {"site_name", "Ruvel Mart"},
      {"default_customer", "1"},
      {"default_warehouse", "1"},
      {"default_biller", "1"},
      {"bank_mutation_enabled", "1"},
      {"bank_mutation_can_bypass", "1"},
      {"bank_mutation_banks", "BCA,BRI,MANDIRI"},
      {"currency", "IDR"},
  };
  for (const auto& [k, v] : settings) db.run("INSERT INTO settings(key,value) VALUES(?,?)", k, v);

  db.run(
      "INSERT INTO warehouses VALUES(1,'GU','Gudang Utama','Jl. Merdeka No. 12, "
      "Bandung','022-4201234')");
  db.run(
      "INSERT INTO warehouses VALUES(2,'PB','Toko Pasar Baru','Jl. Otto Iskandardinata No. 70, "
      "Bandung','022-4235678')");
  db.run(
      "INSERT INTO billers VALUES(1,'Ruvel Mart','CV Ruvel Sejahtera','Jl. Merdeka No. 12',"
      "'Bandung','022-4201234','Terima kasih telah berbelanja. Barang yang sudah dibeli tidak "
      "dapat ditukar atau dikembalikan.')");
  db.run(
      "INSERT INTO billers VALUES(2,'Ruvel Mart Pasar Baru','CV Ruvel Sejahtera',"
      "'Jl. Otto Iskandardinata No. 70','Bandung','022-4235678','Terima kasih. Simpan struk ini "
      "sebagai bukti pembayaran.')");

  struct UserSeed {
    int id;
    const char* username;
    const char* password;
    const char* first;
    const char* last;
    const char* email;
    int warehouse;
    int biller;
  };
  // Each cashier's warehouse and biller have the same number as the user id. The history below
  // depends on that and uses one number for all three.
  const UserSeed users[] = {
      {1, "kasir", "kasir123", "Sari", "Wulandari", "kasir@ruvelmart.test", 1, 1},
      {2, "kasir2", "kasir234", "Budi", "Pratama", "kasir2@ruvelmart.test", 2, 2},
  };
  for (const auto& u : users) {
    // The salt comes from the seeded generator, so it takes a draw per user and repeats from run
    // to run.
    std::string salt = "s" + std::to_string(u.id) + "-" + std::to_string(rnd(100000, 999999));
    db.run(
        "INSERT INTO users(id, username, salt, password_hash, first_name, last_name, email, "
        "phone, warehouse_id, biller_id, group_name, active) VALUES(?,?,?,?,?,?,?,?,?,?, "
        "'kasir', 1)",
        u.id, u.username, salt, password_hash_for_seed(salt, u.password), u.first, u.last, u.email,
        "", u.warehouse, u.biller);
  }

  int cat_id = 0;
  for (const auto& c : kCategories) {
    db.run("INSERT INTO categories VALUES(?,?,?,?)", ++cat_id, c.code, c.name, c.color);
  }
  for (const auto& u : kUnits) db.run("INSERT INTO units VALUES(?,?,?)", u.id, u.code, u.name);
  db.run("INSERT INTO customer_groups VALUES(1,'Umum',0),(2,'Reseller',-5),(3,'Grosir',-10)");
  db.run("INSERT INTO price_groups VALUES(1,'Harga Eceran'),(2,'Harga Grosir')");
  db.run(
      "INSERT INTO payment_methods VALUES('cash','Tunai','cash',1),('BCA','Transfer BCA',"
      "'bank',2),('BRI','Transfer BRI','bank',3),('MANDIRI','Transfer Mandiri','bank',4),"
      "('QRIS','QRIS','qris',5),('cc','Kartu Debit/Kredit','card',6)");
  db.run(
      "INSERT INTO expense_categories VALUES(1,'GAJI','Gaji Pegawai'),(2,'LISTRIK','Listrik & "
      "Air'),(3,'TRANS','Transportasi'),(4,'PERLENG','Perlengkapan Toko'),(5,'KEBERSIHAN',"
      "'Kebersihan & Keamanan'),(6,'KONSUMSI','Konsumsi'),(7,'LAIN','Lain-lain')");
  db.run(
      "INSERT INTO employees VALUES(1,'Andi Saputra','Pramuniaga'),(2,'Rina Marlina','Kasir'),"
      "(3,'Joko Susilo','Gudang'),(4,'Dewi Anggraini','Pramuniaga'),(5,'Ujang Sutisna',"
      "'Keamanan')");

  // Products.
  auto families = parse_catalog();
  // An unknown category code falls back to 1, the first category.
  auto cat_index = [&](const std::string& code) {
    for (size_t i = 0; i < std::size(kCategories); ++i) {
      if (code == kCategories[i].code) return static_cast<int>(i) + 1;
    }
    return 1;
  };
  // The three statements are prepared once and used again for each product. SQLite does not accept
  // new bindings on a statement that has been run until it is reset, hence the reset() before each
  // bind_all().
  auto ins_product = db.prepare(
      "INSERT INTO products(id, code, name, name_lc, category_id, type, txn_kind, price, cost, "
      "avg_cost, fee, admin, base_unit, sale_unit, image, promotion, promo_price, start_date, "
      "end_date, featured, views, alert_quantity, tax_rate_id, shape) "
      "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  auto ins_unit = db.prepare(
      "INSERT INTO product_units(product_id, unit_id, konversi, price, barcode) "
      "VALUES(?,?,?,?,?)");
  auto ins_stock =
      db.prepare("INSERT INTO stock(product_id, warehouse_id, quantity) VALUES(?,?,?)");

  std::vector<SeedProduct> seeded;
  const std::string promo_start = today(-7);
  const std::string promo_end = today(365);
  std::int64_t next_id = 1;

  // Writes one product with one to three units and a stock row for each of the two warehouses,
  // then adds it to seeded. The draws happen in a fixed order, from cost to stock, which is part
  // of what makes the shop repeat.
  auto add_stock_product = [&](const Family& fam, const std::string& name, std::int64_t price,
                               const std::string& suffix_note) {
    (void)suffix_note;
    const std::int64_t id = next_id++;
    // The prefixes 8991, 8992 and 8993 over the same padded id keep the barcodes of piece, pack
    // and dus apart.
    const std::string code = ean13("8991" + pad(id, 8));
    // Cost is 80 to 92 percent of the price, rounded to 50: a price of 3500 at 86 percent is 3010
    // and becomes 3000. The average cost then lies within a few percent of it, on either side.
    const std::int64_t cost = round_to(static_cast<double>(price) * rnd(80, 92) / 100.0, 50);
    std::int64_t avg_cost = round_to(static_cast<double>(cost) * rnd(98, 104) / 100.0, 10);
    // The draw stands first, so it is made for cheap products too. With the price test in front,
    // products below 2000 would skip it and the later draws would shift.
    bool promo = chance(7) && price >= 2000;
    std::int64_t promo_price = 0;
    if (promo) {
      // A few promotions go below the average cost, to show the below-cost warning.
      promo_price = round_to(static_cast<double>(price) * (chance(20) ? 0.78 : 0.9), 100);
    }
    bool featured = false;
    for (const char* f : kFeatured) featured = featured || name == f;
    // About one product in eight gets no image. The id in the file name keeps names apart when two
    // slugs are equal.
    std::string image = chance(88) ? slug(name) + "-" + std::to_string(id) + ".png" : "";
    ins_product.reset();
    // Just one random draw is made in this argument list, by whichever branch is taken. C++ does
    // not fix the order in which arguments are evaluated, so a second one could make the result
    // depend on the compiler. The alert level is a quarter of a dus in whole numbers, 10 for a dus
    // of 40, or 5 without a dus.
    ins_product.bind_all(id, code, name, lower(name), cat_index(fam.cat), "standard", "", price,
                         cost, avg_cost, 0, 0, 1, 1, image, promo ? 1 : 0,
                         promo ? json(promo_price) : json(), promo ? json(promo_start) : json(),
                         promo ? json(promo_end) : json(), featured ? 1 : 0,
                         featured ? rnd(300, 900) : rnd(0, 250), fam.dus > 0 ? fam.dus / 4 : 5,
                         nullptr, shape_code(fam.shape));
    ins_product.run();
    SeedProduct sp{id, name, code, "", price, cost, {}, 0};
    auto add_unit = [&](int unit_id, const std::string& ucode, double konv, std::int64_t uprice,
                        const std::string& barcode) {
      ins_unit.reset();
      ins_unit.bind_all(id, unit_id, konv, uprice, barcode);
      ins_unit.run();
      // last_id() is read straight after the insert, so it is the id of this product_units row.
      sp.units.push_back({db.last_id(), unit_id, ucode, konv, uprice});
    };
    // The base unit has to be added first, as later code takes units[0] for it. Its barcode is the
    // product code.
    add_unit(1, "pcs", 1, price, code);
    if (fam.pack > 1) {
      // A pack costs 3 percent less than its pieces: 10 at 3000 come to 29100.
      add_unit(unit_id_of(fam.pack_unit), fam.pack_unit, fam.pack,
               round_to(static_cast<double>(price) * fam.pack * 0.97, 100),
               ean13("8992" + pad(id, 8)));
    }
    if (fam.dus > 1) {
      // A dus is 7 percent cheaper, rounded to 500: 40 at 3000 come to 111600 and are stored as
      // 111500.
      add_unit(3, "dus", fam.dus, round_to(static_cast<double>(price) * fam.dus * 0.93, 500),
               ean13("8993" + pad(id, 8)));
    }
    // Stock in base units; some products run short in the main warehouse.
    double per_dus = fam.dus > 1 ? fam.dus : (fam.pack > 1 ? fam.pack * 4 : 24);
    for (int wh = 1; wh <= 2; ++wh) {
      int r = rnd(1, 100);
      // Of 100 draws, 1 to 5 mean sold out, 6 to 12 leave one to three pieces, and the rest give
      // 1.5 to 6 cartons: 60 to 240 pieces for a dus of 40.
      double qty = r <= 5 ? 0 : r <= 12 ? rnd(1, 3) : std::round(per_dus * rnd(15, 60) / 10.0);
      ins_stock.reset();
      ins_stock.bind_all(id, wh, qty);
      ins_stock.run();
      if (wh == 1) sp.stock1 = qty;
    }
    seeded.push_back(std::move(sp));
  };

  const int services = static_cast<int>(std::size(kServices));
  int natural = 0;
  for (const auto& f : families) natural += static_cast<int>(f.variants.size());
  // The services count towards the total: 300 asked for with 14 services leaves 286 stock
  // products. Services are added in full and one stock product is the minimum, so asking for 10
  // gives 15.
  const int target_stock = product_count > 0 ? std::max(1, product_count - services) : natural;

  int made = 0;
  for (const auto& fam : families) {
    for (const auto& [variant, price] : fam.variants) {
      // Leaves only the inner loop. The outer one runs on through the other families, adding
      // nothing once the target is reached.
      if (made >= target_stock) break;
      add_stock_product(fam, fam.stem + " " + variant, price, "");
      ++made;
    }
  }
  // More products for performance work: the same families in more editions.
  for (int edition = 2; made < target_stock; ++edition) {
    // Each pass over the families makes one more edition until the target is met. This needs at
    // least one variant in the catalogue, since otherwise "made" could not grow.
    for (const auto& fam : families) {
      for (const auto& [variant, price] : fam.variants) {
        if (made >= target_stock) break;
        // Later editions vary between 90 and 115 percent of the catalogue price, with 500 as the
        // lowest price passed on.
        std::int64_t p = round_to(static_cast<double>(price) * rnd(90, 115) / 100.0, 100);
        add_stock_product(fam, fam.stem + " " + variant + " Edisi " + std::to_string(edition),
                          std::max<std::int64_t>(p, 500), "");
        ++made;
      }
      if (made >= target_stock) break;
    }
  }

  // Services and digital products: never counted against stock.
  const int lyn = cat_index("LYN");
  for (const auto& s : kServices) {
    const std::int64_t id = next_id++;
    // Nominal services are sold by amount, so they use unit 8 (rp), carry the fee as price and
    // have no cost. Services with a price are sold by the piece at a cost of 95 percent: 52000
    // gives 49400.
    bool nominal = s.price == 0;
    std::int64_t price = nominal ? s.fee : s.price;
    bool featured = false;
    for (const char* f : kFeatured) featured = featured || std::string(s.name) == f;
    ins_product.reset();
    ins_product.bind_all(id, s.code, s.name, lower(s.name), lyn, "service", s.kind, price,
                         nominal ? 0 : price * 95 / 100, nominal ? 0 : price * 95 / 100, s.fee,
                         s.admin, nominal ? 8 : 1, nominal ? 8 : 1,
                         slug(s.name) + "-" + std::to_string(id) + ".png", 0, nullptr, nullptr,
                         nullptr, featured ? 1 : 0, featured ? rnd(300, 900) : rnd(0, 200), 0,
                         nullptr, 5);
    ins_product.run();
    ins_unit.reset();
    ins_unit.bind_all(id, nominal ? 8 : 1, 1.0, price, nullptr);
    ins_unit.run();
    // The non-empty kind matters more than the cost of 0 here: it keeps the service out of
    // sellable, so random sales do not pick it.
    SeedProduct sp{id, s.name, s.code, s.kind, price, 0, {}, 0};
    sp.units.push_back({db.last_id(), nominal ? 8 : 1, nominal ? "rp" : "pcs", 1, price});
    seeded.push_back(std::move(sp));
  }

  // Customers.
  int cid = 0;
  for (const auto& c : kCustomers) {
    ++cid;
    std::string email;
    // The id test comes first, so the walk-in customer gets no email and uses up no draw.
    if (cid > 1 && chance(40)) email = slug(c.name) + "@mail.test";
    db.run(
        "INSERT INTO customers(id, name, company, phone, phone_norm, address, city, email, "
        "customer_group_id, price_group_id, payment_term, limit_hutang, award_points, "
        "created_at) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        cid, c.name, c.company, c.phone, normalize_phone(c.phone), c.address, c.city, email,
        std::string(c.company).empty() ? 1 : 2, 1, c.term, c.term > 0 ? 2000000 : 500000,
        cid == 1 ? 0 : rnd(0, 120), now_text(-86400LL * 60));
  }

  // History: sales of the last two weeks, some still unpaid, with payments.
  const char* methods[] = {"cash", "cash", "cash", "cash", "BCA", "QRIS", "BRI", "cc"};
  // Holds pointers into seeded, so seeded must not grow or be moved from here on; a reallocation
  // would leave them dangling.
  std::vector<const SeedProduct*> sellable;
  for (const auto& p : seeded) {
    // An empty txn_kind marks stock goods; services are passed over.
    if (p.txn_kind.empty()) sellable.push_back(&p);
  }
  // Named customers with valid phones carry the random debts; the showcase
  // customers below keep only their own open sales.
  std::vector<int> debtors;
  for (int id = 2; id <= cid; ++id) {
    if (id != kShowcaseDebtor && id != kShowcaseLater &&
        valid_phone(kCustomers[static_cast<size_t>(id) - 1].phone)) {
      debtors.push_back(id);
    }
  }
  const int history = 60;
  for (int n = 0; n < history && !sellable.empty(); ++n) {
    // Runs from 14 days ago down to yesterday: n = 0 gives 14, and n = 59 gives 14 - 826 / 60 = 1
    // in whole numbers. It does not reach 0, so the random hour cannot put a sale in the future.
    int days_ago = 14 - (n * 14) / history;
    std::string date = add_days(today(), -days_ago) + " " + pad(rnd(7, 20), 2) + ":" +
                       pad(rnd(0, 59), 2) + ":" + pad(rnd(0, 59), 2);
    // This one number serves as the cashier, the warehouse and the biller of the sale.
    int user = chance(60) ? 1 : 2;
    int customer = chance(45) ? 1 : rnd(2, cid);
    int lines = rnd(1, 5);
    std::int64_t total = 0;
    db.run(
        "INSERT INTO sales(reference_no, date, customer_id, customer, biller_id, biller, "
        "warehouse_id, note, staff_note, total, product_discount, order_discount, product_tax, "
        "order_tax, total_discount, total_tax, shipping, grand_total, paid, sale_status, "
        "payment_status, total_items, pos, created_by, hash) "
        "SELECT '', ?, c.id, CASE WHEN c.company<>'' THEN c.company ELSE c.name END, b.id, "
        "b.name, ?, '', '', 0,0,0,0,0,0,0,0,0,0,'completed','due',?,1,?,? FROM customers c, "
        "billers b WHERE c.id=? AND b.id=?",
        date, user, lines, user, random_hex(16), customer, user);
    std::int64_t sale_id = db.last_id();
    for (int l = 0; l < lines; ++l) {
      const SeedProduct& p =
          *sellable[static_cast<size_t>(rnd(0, static_cast<int>(sellable.size()) - 1))];
      // Three lines in four use the base unit. The others draw from all the units of the product,
      // which may again give the base unit.
      const SeedUnit& u = p.units[static_cast<size_t>(
          chance(75) ? 0 : rnd(0, static_cast<int>(p.units.size()) - 1))];
      int qty = rnd(1, u.konversi > 1 ? 2 : 5);
      std::int64_t sub = u.price * qty;
      total += sub;
      // The cost is scaled to the unit sold: 3000 a piece makes 120000 for a dus of 40. No stock
      // row changes, so the seeded stock stands as the level after these sales.
      db.run(
          "INSERT INTO sale_items(sale_id, product_id, product_code, product_name, "
          "product_type, txn_kind, quantity, unit_quantity, unit_price, net_unit_price, "
          "real_unit_price, item_discount, discount, item_tax, subtotal, product_unit_id, "
          "product_unit_code, konversi, fee, admin, cost, serial_no, expired_product, "
          "warehouse_id) VALUES(?,?,?,?, 'standard', '', ?,?,?,?,?,0,'0',0,?,?,?,?,0,0,?,'','',?)",
          sale_id, p.id, p.code, p.name, qty, qty, u.price, u.price, u.price, sub, u.unit_id,
          u.code, u.konversi, p.cost * static_cast<std::int64_t>(u.konversi), user);
    }
    int kind = rnd(1, 100);
    // 72 percent are paid in full, 16 percent about half and 12 percent not at all. Half is
    // rounded to 1000, so a total of 7000 gives 4000, while a total of 1000 gives 1000 and is
    // fully paid. That is why the status below looks at the amounts and not at the draw.
    std::int64_t paid = kind <= 72 ? total : kind <= 88 ? round_to(total * 0.5, 1000) : 0;
    std::string status = paid >= total ? "paid" : paid > 0 ? "partial" : "due";
    // A debt needs someone to chase: never the walk-in customer or a customer
    // without a usable phone.
    if (paid < total && !debtors.empty()) {
      bool reachable = false;
      for (int d : debtors) reachable = reachable || d == customer;
      if (!reachable) {
        // Goes through the debtors in turn by sale number and takes no random draw, so moving a
        // debt does not disturb the sequence.
        customer = debtors[static_cast<size_t>(n) % debtors.size()];
        db.run(
            "UPDATE sales SET customer_id=c.id, customer=CASE WHEN c.company<>'' THEN c.company "
            "ELSE c.name END FROM customers c WHERE c.id=? AND sales.id=?",
            customer, sale_id);
      }
    }
    // Only a sale with something left to pay gets a due date, 14 days after the sale; otherwise
    // NULL is stored.
    std::string due = paid >= total ? "" : add_days(date.substr(0, 10), 14);
    std::string ref =
        "SL/" + date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2) + "/" + pad(sale_id, 5);
    db.run(
        "UPDATE sales SET reference_no=?, total=?, grand_total=?, paid=?, payment_status=?, "
        "due_date=?, points=? WHERE id=?",
        ref, total, total, paid, status, due.empty() ? json() : json(due), total / 10000, sale_id);
    if (paid > 0) {
      // The upper bound has to match the eight entries of methods, where cash fills the first four
      // and so is drawn half the time.
      std::string method = methods[rnd(0, 7)];
      // Cash is rounded to 1000 after up to three extra notes of 5000: 27300 with two of them is
      // 37300 and becomes 37000.
      std::int64_t tendered =
          method == "cash"
              ? round_to(static_cast<double>(paid + static_cast<std::int64_t>(rnd(0, 3)) * 5000),
                         1000)
              : paid;
      // Rounding can end below the amount due: 27300 with no extra gives 27000. Raising it to
      // 27300 keeps the change from going negative.
      if (tendered < paid) tendered = paid;
      // There is at most one payment per sale here, so the sale id also numbers its reference.
      // insert_show_payment() uses the payment's own id instead.
      db.run(
          "INSERT INTO payments(sale_id, date, reference_no, paid_by, amount, pos_paid, "
          "pos_balance, note, created_by, bank_mutation_bypass, bank_mutation_bypass_reason) "
          "VALUES(?,?,?,?,?,?,?,'',?,?,?)",
          sale_id, date,
          "IPAY/" + date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2) + "/" +
              pad(sale_id, 5),
          method, paid, tendered, tendered - paid, user,
          (method == "BCA" || method == "BRI") ? 1 : 0,
          (method == "BCA" || method == "BRI") ? "Data historis" : "");
    }
  }

  seed_showcase_sales(db, sellable);

  // Two held carts.
  auto held_items = [&](int count) {
    json items = json::array();
    for (int i = 0; i < count && i < static_cast<int>(sellable.size()); ++i) {
      // Steps through the list by sevens so that the lines are not neighbours in the catalogue:
      // positions 0, 7 and 14, wrapping round in a short list.
      const SeedProduct& p = *sellable[static_cast<size_t>(i) * 7 % sellable.size()];
      const SeedUnit& u = p.units[0];
      int qty = i + 1;
      // The keys follow the column names of sale_items. The array is stored as text in
      // open_orders.items, so whatever reads a held cart depends on them.
      items.push_back({{"product_id", p.id},
                       {"product_code", p.code},
                       {"product_name", p.name},
                       {"product_type", "standard"},
                       {"txn_kind", ""},
                       {"quantity", qty},
                       {"unit_quantity", qty},
                       {"unit_price", u.price},
                       {"net_unit_price", u.price},
                       {"real_unit_price", u.price},
                       {"item_discount", 0},
                       {"discount", 0},
                       {"item_tax", 0},
                       {"subtotal", u.price * qty},
                       {"product_unit_id", u.unit_id},
                       {"product_unit_code", u.code},
                       {"product_unit_name", "Pcs"},
                       {"konversi", 1},
                       {"fee", 0},
                       {"admin", 0},
                       {"serial_no", ""},
                       {"expired_product", ""}});
    }
    return items;
  };
  // Customer id, note and number of lines. The ids are positions in kCustomers, and the names in
  // the notes have to agree with them.
  const std::tuple<int, const char*, int> holds[] = {{2, "Warung Bu Sri - ambil sore", 3},
                                                     {7, "Budi Santoso", 2}};
  for (const auto& [customer, note, count] : holds) {
    json items = held_items(count);
    std::int64_t total = 0;
    for (const auto& it : items) total += it["subtotal"].get<std::int64_t>();
    // The customer name is chosen as in the sales: the company if there is one, else the person.
    // The cart is dated one hour back, and its note goes into both note columns.
    db.run(
        "INSERT INTO open_orders(date, customer_id, customer, warehouse_id, biller_id, count, "
        "total, suspend_note, pos_note, staff_note, created_by, items) SELECT ?, id, CASE WHEN "
        "company<>'' THEN company ELSE name END, 1, 1, ?, ?, ?, ?, '', 1, ? FROM customers "
        "WHERE id=?",
        now_text(-3600), count, total, note, note, items.dump(), customer);
  }

  // Some past expenses.
  const std::tuple<int, int, const char*, int> expenses[] = {
      {1, 150000, "Andi Saputra", 6},       {2, 450000, "Token listrik toko", 5},
      {3, 35000, "Bensin antar barang", 3}, {4, 60000, "Kantong plastik dan lakban", 2},
      {6, 25000, "Air minum galon", 1},     {5, 100000, "Iuran keamanan", 1}};
  int eno = 0;
  for (const auto& [cat, amount, note, days] : expenses) {
    // The modulo keeps the minute at one digit after "17:0", so the time stays well formed if the
    // list grows past ten.
    std::string date = add_days(today(), -days) + " 17:0" + std::to_string(eno % 10) + ":00";
    // Raised here, between its uses: the first expense is at 17:00, but its reference ends in 0001
    // and its warehouse is 1 + 1 % 2 = 2. The warehouses then alternate.
    ++eno;
    db.run(
        "INSERT INTO expenses(date, reference, category_id, warehouse_id, amount, paid_by, note, "
        "created_by) VALUES(?,?,?,?,?,'cash',?,1)",
        date,
        "EXP/" + date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2) + "/" + pad(eno, 4), cat,
        1 + eno % 2, amount, note);
  }
}

}  // namespace ruvel
