/*
 * Creates the tables and indexes that hold the shop's data, in one batch on the database it is
 * given. Rows point at each other through plain integer ids with no FOREIGN KEY clauses, so the
 * schema itself does not stop a sale line or payment from naming a row that is gone. The tables
 * must exist before seed_demo() runs. Several of its inserts, such as those for warehouses,
 * billers and units, name no columns, so adding or moving a column in those tables here means
 * changing the seed as well.
 */
#include "app.h"

namespace ruvel {

// Can be run again on a filled database: each statement says IF NOT EXISTS, so existing tables and
// their rows stay as they are. The other side of this is that a column added to a CREATE TABLE
// below does not reach a table that already exists; such a database needs an ALTER TABLE or has to
// be built anew. The same goes for a changed default or key. A new index is different: it is
// created on the next run, because its name is not there yet.
void create_schema(Db& db) {
  // Apart from primary keys, only users.username and sessions.token_hash are UNIQUE; product
  // codes, barcodes and sale_keys.idem_key are merely indexed and may repeat. idempotency is keyed
  // by user and key together, so two users may send the same key. Dates are TEXT in year-first
  // order, so comparing strings compares times, while idempotency.created_at and
  // bank_mutations.reserved_at are integers. Sale and payment amounts are INTEGER, but sale_items
  // uses REAL for prices and quantities. name_lc and phone_norm are ordinary columns: whoever
  // writes name or phone has to fill them too.
  db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE IF NOT EXISTS sessions(id INTEGER PRIMARY KEY, user_id INTEGER, device_id TEXT,
  token_hash TEXT UNIQUE, created_at TEXT, last_refresh TEXT, revoked_at TEXT);
CREATE TABLE IF NOT EXISTS idempotency(user_id INTEGER, idem_key TEXT, fingerprint TEXT,
  method TEXT, path TEXT, status INTEGER, response TEXT, created_at INTEGER,
  PRIMARY KEY(user_id, idem_key));
CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY, username TEXT UNIQUE, salt TEXT,
  password_hash TEXT, first_name TEXT, last_name TEXT, email TEXT, phone TEXT,
  warehouse_id INTEGER, biller_id INTEGER, group_name TEXT, active INTEGER DEFAULT 1,
  last_login TEXT);
CREATE TABLE IF NOT EXISTS warehouses(id INTEGER PRIMARY KEY, code TEXT, name TEXT,
  address TEXT, phone TEXT);
CREATE TABLE IF NOT EXISTS billers(id INTEGER PRIMARY KEY, name TEXT, company TEXT,
  address TEXT, city TEXT, phone TEXT, invoice_footer TEXT);
CREATE TABLE IF NOT EXISTS categories(id INTEGER PRIMARY KEY, code TEXT, name TEXT,
  color TEXT);
CREATE TABLE IF NOT EXISTS units(id INTEGER PRIMARY KEY, code TEXT, name TEXT);
CREATE TABLE IF NOT EXISTS products(id INTEGER PRIMARY KEY, code TEXT, name TEXT,
  name_lc TEXT, category_id INTEGER, type TEXT, txn_kind TEXT, price INTEGER, cost INTEGER,
  avg_cost INTEGER, fee INTEGER, admin INTEGER, base_unit INTEGER, sale_unit INTEGER,
  image TEXT, promotion INTEGER DEFAULT 0, promo_price INTEGER, start_date TEXT,
  end_date TEXT, featured INTEGER DEFAULT 0, views INTEGER DEFAULT 0, alert_quantity REAL,
  tax_rate_id INTEGER, shape INTEGER DEFAULT 0);
CREATE INDEX IF NOT EXISTS products_code ON products(code);
CREATE INDEX IF NOT EXISTS products_image ON products(image);
CREATE TABLE IF NOT EXISTS product_units(id INTEGER PRIMARY KEY, product_id INTEGER,
  unit_id INTEGER, konversi REAL, price INTEGER, barcode TEXT);
CREATE INDEX IF NOT EXISTS product_units_product ON product_units(product_id);
CREATE INDEX IF NOT EXISTS product_units_barcode ON product_units(barcode);
CREATE TABLE IF NOT EXISTS stock(product_id INTEGER, warehouse_id INTEGER, quantity REAL,
  PRIMARY KEY(product_id, warehouse_id));
CREATE TABLE IF NOT EXISTS customer_groups(id INTEGER PRIMARY KEY, name TEXT, percent REAL);
CREATE TABLE IF NOT EXISTS price_groups(id INTEGER PRIMARY KEY, name TEXT);
CREATE TABLE IF NOT EXISTS customers(id INTEGER PRIMARY KEY, name TEXT, company TEXT,
  phone TEXT, phone_norm TEXT, address TEXT, city TEXT, email TEXT,
  customer_group_id INTEGER, price_group_id INTEGER, payment_term INTEGER,
  limit_hutang INTEGER, award_points INTEGER DEFAULT 0, created_at TEXT);
CREATE INDEX IF NOT EXISTS customers_phone ON customers(phone_norm);
CREATE TABLE IF NOT EXISTS payment_methods(code TEXT PRIMARY KEY, name TEXT, kind TEXT,
  sort INTEGER);
CREATE TABLE IF NOT EXISTS sales(id INTEGER PRIMARY KEY, reference_no TEXT, date TEXT,
  customer_id INTEGER, customer TEXT, biller_id INTEGER, biller TEXT, warehouse_id INTEGER,
  note TEXT, staff_note TEXT, total INTEGER, product_discount INTEGER, order_discount INTEGER,
  product_tax INTEGER, order_tax INTEGER, total_discount INTEGER, total_tax INTEGER,
  shipping INTEGER, rounding INTEGER DEFAULT 0, grand_total INTEGER, paid INTEGER,
  sale_status TEXT, payment_status TEXT, due_date TEXT, total_items INTEGER,
  pos INTEGER DEFAULT 1, created_by INTEGER, updated_by INTEGER, updated_at TEXT,
  register_id INTEGER, hash TEXT, points INTEGER DEFAULT 0);
CREATE INDEX IF NOT EXISTS sales_date ON sales(date);
CREATE INDEX IF NOT EXISTS sales_customer ON sales(customer_id);
CREATE TABLE IF NOT EXISTS sale_keys(sale_id INTEGER PRIMARY KEY, idem_key TEXT);
CREATE INDEX IF NOT EXISTS sale_keys_key ON sale_keys(idem_key);
CREATE TABLE IF NOT EXISTS sale_items(id INTEGER PRIMARY KEY, sale_id INTEGER,
  product_id INTEGER, product_code TEXT, product_name TEXT, product_type TEXT, txn_kind TEXT,
  option_id TEXT, quantity REAL, unit_quantity REAL, unit_price REAL, net_unit_price REAL,
  real_unit_price REAL, item_discount REAL, discount TEXT, item_tax REAL, tax_rate_id TEXT,
  subtotal REAL, product_unit_id INTEGER, product_unit_code TEXT, konversi REAL, fee REAL,
  admin REAL, cost REAL, serial_no TEXT, expired_product TEXT, warehouse_id INTEGER);
CREATE INDEX IF NOT EXISTS sale_items_sale ON sale_items(sale_id);
CREATE INDEX IF NOT EXISTS sale_items_product ON sale_items(product_id);
CREATE TABLE IF NOT EXISTS payments(id INTEGER PRIMARY KEY, sale_id INTEGER, date TEXT,
  reference_no TEXT, paid_by TEXT, amount INTEGER, pos_paid INTEGER, pos_balance INTEGER,
  note TEXT, created_by INTEGER, attachment TEXT, attachment_type TEXT,
  bank_mutation_id INTEGER, bank_mutation_bypass INTEGER DEFAULT 0,
  bank_mutation_bypass_reason TEXT, register_id INTEGER, type TEXT DEFAULT 'received');
CREATE INDEX IF NOT EXISTS payments_sale ON payments(sale_id);
CREATE INDEX IF NOT EXISTS payments_register ON payments(register_id);
CREATE TABLE IF NOT EXISTS open_orders(id INTEGER PRIMARY KEY, date TEXT, customer_id INTEGER,
  customer TEXT, warehouse_id INTEGER, biller_id INTEGER, count INTEGER, total INTEGER,
  suspend_note TEXT, pos_note TEXT, staff_note TEXT, created_by INTEGER, items TEXT);
CREATE TABLE IF NOT EXISTS bank_mutations(id INTEGER PRIMARY KEY, bank TEXT, date TEXT,
  time TEXT, amount INTEGER, sender_name TEXT, description TEXT, status TEXT DEFAULT 'free',
  token TEXT, reserved_by INTEGER, reserved_sale_id INTEGER, reserved_at INTEGER,
  used_payment_id INTEGER, used_at TEXT);
CREATE INDEX IF NOT EXISTS bank_mutations_lookup ON bank_mutations(bank, date, amount);
CREATE INDEX IF NOT EXISTS bank_mutations_token ON bank_mutations(token);
CREATE TABLE IF NOT EXISTS registers(id INTEGER PRIMARY KEY, user_id INTEGER,
  warehouse_id INTEGER, opened_at TEXT, opening_cash INTEGER, status TEXT, closed_at TEXT,
  closed_by INTEGER, total_cash INTEGER, total_cash_submitted INTEGER, total_cheques INTEGER,
  total_cheques_submitted INTEGER, total_cc_slips INTEGER, total_cc_slips_submitted INTEGER,
  expected_cash INTEGER, note TEXT, close_note TEXT, transfer_opened_bills TEXT);
CREATE TABLE IF NOT EXISTS register_cash(id INTEGER PRIMARY KEY, register_id INTEGER,
  type TEXT, date TEXT, amount INTEGER, note TEXT, user_id INTEGER);
CREATE TABLE IF NOT EXISTS expense_categories(id INTEGER PRIMARY KEY, code TEXT, name TEXT);
CREATE TABLE IF NOT EXISTS employees(id INTEGER PRIMARY KEY, nama_pegawai TEXT, jabatan TEXT);
CREATE TABLE IF NOT EXISTS expenses(id INTEGER PRIMARY KEY, date TEXT, reference TEXT,
  category_id INTEGER, warehouse_id INTEGER, amount INTEGER, paid_by TEXT, note TEXT,
  created_by INTEGER, register_id INTEGER);
)SQL");
}

}  // namespace ruvel
