// The demo backend against its own contract, over HTTPS on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <thread>

#include "harness.h"

using ruvel::test::Api;
using ruvel::test::Backend;
using ruvel::test::json;
using ruvel::test::Resp;

namespace {

// Maps the URL-safe characters back to the standard alphabet and restores the stripped padding
// before decoding. "TWE" is padded to "TWE=", its 18 bits give the bytes 77 and 97, "Ma", and the
// last two bits are dropped.
std::string b64url_decode(const std::string& in) {
  std::string s = in;
  for (auto& c : s) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  while (s.size() % 4) s.push_back('=');
  static const std::string tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned buf = 0;
  int bits = 0;
  for (char c : s) {
    if (c == '=') break;
    buf = (buf << 6) | static_cast<unsigned>(tbl.find(c));
    bits += 6;
    // Six bits arrive per character, so a byte is ready after the second, third and fourth
    // character of a group; bits holds how many are still waiting, and the mask removes those
    // already written.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buf >> bits) & 0xff));
    }
  }
  return out;
}

// Decodes the part between the first and second dot without checking a signature. Fewer than two
// dots give a null value, and malformed JSON gives a discarded one because parse runs with
// exceptions off. Neither is an object, so the caller's is_object() assertion catches both.
json token_payload(const std::string& token) {
  auto a = token.find('.');
  auto b = token.find('.', a + 1);
  if (a == std::string::npos || b == std::string::npos) return nullptr;
  return json::parse(b64url_decode(token.substr(a + 1, b - a - 1)), nullptr, false);
}

// Has to be a macro: GTEST_SKIP and FAIL return from the function they stand in, which must
// therefore return void. An error starting with "no test certificate" skips the test, while
// another start-up error fails it.
#define REQUIRE_BACKEND(b)                                  \
  if (!(b).running()) {                                     \
    if ((b).error().rfind("no test certificate", 0) == 0) { \
      GTEST_SKIP() << (b).error();                          \
    }                                                       \
    FAIL() << (b).error();                                  \
  }

// Signed-in starting point for the shop tests. GoogleTest creates a new fixture object for each
// test, so SetUp constructs a new Backend and Api every time. The tests rely on starting with a
// closed register, and those that need an open one call open_register() themselves.
class ShopTest : public ::testing::Test {
 protected:
  // The order matters: api_ is built from the running backend and then signed in. If the macro or
  // the assertion leaves early, GoogleTest does not run the test body, so bodies can dereference
  // api_ without a check of their own.
  void SetUp() override {
    backend_ = std::make_unique<Backend>(std::vector<std::string>{"--test-controls"});
    REQUIRE_BACKEND(*backend_);
    api_ = std::make_unique<Api>(*backend_);
    Resp r = api_->login("kasir", "kasir123", "ruvel-pos-desktop-test");
    ASSERT_EQ(r.status, 200) << r.raw;
  }

  // Sends the amount under both field names. The idempotency key contains the amount, so two calls
  // with the same amount carry the same key. A failed assertion here leaves only this helper; the
  // calling test records the failure and continues with its next line.
  void open_register(std::int64_t amount = 100000) {
    Resp r = api_->post_form("/go-api/pos/register/open",
                             ruvel::test::form({{"cash_in_hand", std::to_string(amount)},
                                                {"opening_cash", std::to_string(amount)},
                                                {"note", "Shift uji"}}),
                             "desktop-register-open-" + std::to_string(amount));
    ASSERT_EQ(r.status, 200) << r.raw;
  }

  // Reads the product again on each call, so a difference between two calls shows what the backend
  // stored and not what an earlier answer said.
  double stock_of(std::int64_t product_id) {
    json d = ruvel::test::product_detail(*api_, product_id);
    return d["available_stock"].get<double>();
  }

  // A sale of `qty` units of `product` with one cash payment of `paid`.
  Resp cash_sale(const json& product, double qty, std::int64_t paid, const std::string& key,
                 std::int64_t customer = 1, const std::string& due = "") {
    // The key is passed in by the caller because it decides the meaning of the call: repeating a
    // key asks for a replay, and a new key asks for a new sale.
    json lines = json::array({ruvel::test::sale_line(product, qty)});
    // The payment entry is sent even when paid is 0. Tests that want an unpaid or partly paid sale
    // pass customer 3 and a due date with it.
    json pays = json::array({{{"paid_by", "cash"},
                              {"amount", paid},
                              {"payment_note", ""},
                              {"balance_amount", 0},
                              {"bank_mutation_token", ""},
                              {"bank_mutation_bypass", "0"},
                              {"bank_mutation_bypass_reason", ""}}});
    return api_->post_form("/go-api/pos/sales", ruvel::test::sale_form(lines, pays, customer, due),
                           key);
  }

  // Members are destroyed in reverse order, so api_ goes before the backend it was built from.
  // Keep this order of declaration.
  std::unique_ptr<Backend> backend_;
  std::unique_ptr<Api> api_;
};

// Starts its own backend, since the two-second access lifetime is a start option that ShopTest
// does not set. The steps form one timeline of sign-in, expiry, refresh, replacement on the same
// device and sign-in from another device, so they cannot be reordered freely.
TEST(AuthTest, LoginRefreshExpiryAndInvalidation) {
  Backend backend({"--access-ttl", "2"});
  REQUIRE_BACKEND(backend);
  Api api(backend);

  // The account data is correct here and only the key is wrong. The expected 403 keeps this case
  // apart from the 401 of a wrong password.
  Resp bad_key = api.login("kasir", "kasir123", "dev-a", "wrong-key-00");
  EXPECT_EQ(bad_key.status, 403);
  EXPECT_EQ(bad_key.body["success"], false);
  Resp bad_pass = api.login("kasir", "salah", "dev-a");
  EXPECT_EQ(bad_pass.status, 401);
  EXPECT_EQ(bad_pass.message(), "Username atau password salah.");

  Resp ok = api.login("kasir", "kasir123", "dev-a");
  ASSERT_EQ(ok.status, 200) << ok.raw;
  EXPECT_EQ(ok.body["success"], true);
  // Both tokens are copied because api.access is overwritten after the refresh, while first_token
  // is needed again to show that a later sign-in has invalidated it.
  const std::string first_token = api.token;
  const std::string first_access = api.access;
  ASSERT_FALSE(first_token.empty());
  json payload = token_payload(first_access);
  ASSERT_TRUE(payload.is_object()) << first_access;
  // The clock is read after the answer has arrived, so exp may lie slightly before now + 2. With a
  // token issued at second 1000 and the clock read at 1001, exp is 1002 against an expected 1003,
  // inside the tolerance of 2.
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  EXPECT_NEAR(payload["exp"].get<double>(), static_cast<double>(now + 2), 2.0);

  // Bearer in either header.
  EXPECT_EQ(api.get("/go-api/pos/config", "Authorization").status, 200);
  EXPECT_EQ(api.get("/go-api/pos/config", "X-Authorization").status, 200);
  Resp health = api.get("/go-api/health?_=1");
  EXPECT_EQ(health.body["status"], "success");

  // Expiry: 401 with the marker in `message`.
  std::this_thread::sleep_for(std::chrono::milliseconds(3100));
  // The pause of 3.1 seconds exceeds the two-second lifetime by more than a whole second, so an
  // expiry held in whole seconds has passed too.
  Resp expired = api.get("/go-api/pos/config");
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.message(), "token_expired");

  // Refresh with the long-lived token.
  Resp refreshed = api.refresh(first_token);
  ASSERT_EQ(refreshed.status, 200) << refreshed.raw;
  // The new access token is put into api by hand, and the requests that follow use it.
  api.access = refreshed.body["data"]["access_token"].get<std::string>();
  EXPECT_EQ(api.get("/go-api/pos/config").status, 200);

  // A new sign-in on the same device invalidates the older long-lived token.
  Api second(backend);
  // The same device name "dev-a" is what makes this sign-in replace the first session; the later
  // one with "dev-b" leaves it alone.
  ASSERT_EQ(second.login("kasir", "kasir123", "dev-a").status, 200);
  Resp old_refresh = api.refresh(first_token);
  EXPECT_EQ(old_refresh.status, 401);
  EXPECT_EQ(old_refresh.body["success"], false);
  // This access token was refreshed a moment ago, yet it is refused as well. The message is the
  // same "token_expired" as after a real expiry, so a client cannot tell the two cases apart by
  // the text.
  Resp old_access = api.get("/go-api/pos/config");
  EXPECT_EQ(old_access.status, 401);
  EXPECT_EQ(old_access.message(), "token_expired");
  // Must run within two seconds of second.login(). A slow step added in between would let this
  // access token expire too, and the check would fail for the wrong reason.
  EXPECT_EQ(second.get("/go-api/pos/config").status, 200);

  // Another device keeps its own session.
  Api other(backend);
  ASSERT_EQ(other.login("kasir", "kasir123", "dev-b").status, 200);
  // Both sessions are checked through refresh, which uses the long-lived tokens, so the short
  // access lifetime does not matter at this point.
  EXPECT_EQ(second.refresh(second.token).status, 200);
  EXPECT_EQ(other.refresh(other.token).status, 200);
}

// Checks the shapes and minimum counts that a client reads at start-up. The numbers describe the
// seeded shop, such as two warehouses and at least 280 products, so a change to the seed has to
// keep to them or change them here as well.
TEST_F(ShopTest, ConfigurationAndCatalogue) {
  Resp cfg = api_->get("/go-api/pos/config");
  ASSERT_EQ(cfg.status, 200);
  // A reference into cfg.body, valid only while cfg exists and its body is not reassigned.
  const json& d = cfg.body["data"];
  EXPECT_EQ(d["user"]["username"], "kasir");
  EXPECT_EQ(d["warehouses"].size(), 2u);
  EXPECT_EQ(d["billers"].size(), 2u);
  EXPECT_EQ(d["bank_mutation"]["enabled"], true);
  EXPECT_TRUE(d["default_customer"].contains("id"));

  Resp methods = api_->get("/go-api/payment-methods");
  ASSERT_TRUE(methods.body["data"]["rows"].is_array());
  // The position is part of the expectation: cash has to be the first payment method, not merely
  // present.
  EXPECT_EQ(methods.body["data"]["rows"][0]["code"], "cash");

  Resp catalogue = api_->get("/go-api/pos/desktop/products?warehouse_id=1");
  // This answer is a bare array, unlike the config and payment-method answers, which wrap their
  // content in "data".
  ASSERT_TRUE(catalogue.body.is_array());
  EXPECT_GE(catalogue.body.size(), 280u);
  int featured = 0;
  int promo = 0;
  int nominal = 0;
  for (const auto& p : catalogue.body) {
    // featured and promotion are read as integers, so with values of 0 and 1 the sums are counts
    // of marked products.
    featured += p["featured"].get<int>();
    promo += p["promotion"].get<int>();
    // The conditional binds more loosely than ||, so the whole comparison is tested first and a
    // product of either kind adds 1.
    nominal += p["txn_kind"] == "tarik_tunai" || p["txn_kind"] == "topup" ? 1 : 0;
  }
  EXPECT_GT(featured, 5);
  EXPECT_GT(promo, 3);
  EXPECT_GT(nominal, 3);

  // A unit barcode finds that unit; a name finds products.
  json detail = ruvel::test::find_stocked_product(*api_, 1);
  ASSERT_TRUE(detail.is_object());
  // Takes the last unit in the list, and the search below must then return that unit's id and
  // price. back() needs a non-empty list.
  json unit = detail["available_units"].back();
  Resp by_code = api_->get("/go-api/pos/products?term=" + unit["barcode"].get<std::string>() +
                           "&catg=0&limit=10&warehouse_id=1&customer_id=1");
  // A barcode must lead to exactly one row, whereas the name search below only needs two or more.
  ASSERT_EQ(by_code.body.size(), 1u) << by_code.raw;
  EXPECT_EQ(by_code.body[0]["product_unit_id"], unit["unit_id"]);
  EXPECT_EQ(by_code.body[0]["unit_price"], unit["price"]);
  Resp by_name = api_->get("/go-api/pos/products?term=indomie+goreng&catg=0&limit=10");
  EXPECT_GE(by_name.body.size(), 2u);

  // Picture and thumbnail of a product.
  std::string image = catalogue.body[0]["image"].get<std::string>();
  // The thumbnail is fetched through the plain client and not through api_, and must still be
  // answered with 200.
  auto cli = backend_->client();
  auto thumb = cli->Get(("/assets/thumbsmini/" + image).c_str());
  // Tests that an answer arrived at all; reading the status of a failed httplib result would
  // dereference nothing.
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->status, 200);
  EXPECT_EQ(thumb->get_header_value("Content-Type"), "image/png");
  // A PNG file starts with the byte 0x89 followed by the letters "PNG", hence the comparison from
  // offset 1.
  EXPECT_EQ(thumb->body.substr(1, 3), "PNG");

  // Featured toggle.
  std::string id = std::to_string(catalogue.body[0]["id"].get<std::int64_t>());
  Resp f = api_->patch_form("/go-api/pos/desktop/products/" + id + "/featured", "featured=0",
                            "desktop-product-featured-" + id + "-false-x");
  EXPECT_EQ(f.status, 200);
  // The answer has to carry the new state, so a client can update its display without reading the
  // catalogue again.
  EXPECT_EQ(f.body["data"]["featured"], 0);

  // Cart correction reports stock and costs, and unknown products as not found.
  Resp corr = api_->post_json(
      "/go-api/pos/cart-correction",
      {{"warehouse_id", 1}, {"items", {{{"product_id", detail["id"]}}, {{"product_id", 999999}}}}});
  // The unknown product does not fail the request. Overall status stays "success", and each item
  // carries its own found flag in the order in which the items were sent.
  ASSERT_EQ(corr.body["status"], "success");
  EXPECT_EQ(corr.body["items"][0]["found"], true);
  EXPECT_EQ(corr.body["items"][0]["quantity"], detail["available_stock"]);
  EXPECT_GT(corr.body["items"][0]["cost_price"].get<double>(), 0);
  EXPECT_EQ(corr.body["items"][1]["found"], false);
}

// Sends one key with the same sale twice, then with a different sale, and finally sends a new key.
// Stock is compared after each stage, because an answer that looks replayed would not prove that
// nothing was stored a second time.
TEST_F(ShopTest, IdempotentSaleReplay) {
  open_register();
  json product = ruvel::test::find_stocked_product(*api_, 5);
  ASSERT_TRUE(product.is_object());
  const auto pid = product["id"].get<std::int64_t>();
  const double before = stock_of(pid);
  const auto price = product["unit_price"].get<std::int64_t>();
  const std::string key = "desktop-sale-11111111-2222-4333-8444-555555555555";

  Resp first = cash_sale(product, 2, price * 2, key);
  ASSERT_EQ(first.status, 200) << first.raw;
  ASSERT_EQ(first.body["success"], true);
  const auto sale_id = first.body["sale_id"].get<std::int64_t>();
  EXPECT_FALSE(first.body["reference_no"].get<std::string>().empty());

  // The raw text must be identical, not just the sale id, and the Idempotent-Replayed header marks
  // the repeat. With 20 pieces before, stock is 18 after the first call and still 18 after this
  // one.
  Resp again = cash_sale(product, 2, price * 2, key);
  ASSERT_EQ(again.status, 200) << again.raw;
  EXPECT_EQ(again.body["sale_id"], sale_id);
  EXPECT_EQ(again.raw, first.raw);
  EXPECT_EQ(again.headers.find("Idempotent-Replayed") != again.headers.end(), true);
  EXPECT_DOUBLE_EQ(stock_of(pid), before - 2);

  Resp list = api_->get("/go-api/sales?draw=1&start=0&length=25&lite=1&include_payment_methods=1");
  int with_id = 0;
  // Counts rows with this id rather than looking for one, so a doubled row would also be noticed.
  for (const auto& row : list.body["data"]) with_id += row["id"] == sale_id ? 1 : 0;
  EXPECT_EQ(with_id, 1);

  // The key is known but the quantity differs. Answering with the stored sale would hide the
  // difference from the client, so a refusal naming the header is expected; both 409 and 422 are
  // accepted.
  Resp other = cash_sale(product, 3, price * 3, key);
  EXPECT_TRUE(other.status == 409 || other.status == 422) << other.raw;
  EXPECT_EQ(other.body["success"], false);
  EXPECT_NE(other.message().find("Idempotency-Key"), std::string::npos);
  EXPECT_DOUBLE_EQ(stock_of(pid), before - 2);

  // A new key is a new sale.
  Resp next = cash_sale(product, 1, price, "desktop-sale-other");
  ASSERT_EQ(next.status, 200);
  EXPECT_NE(next.body["sale_id"], sale_id);
  // Two pieces from the first sale and one from this one: the replay and the refused request took
  // nothing.
  EXPECT_DOUBLE_EQ(stock_of(pid), before - 3);
}

// The first attempt has to come before open_register(), or the closed-register refusal could not
// be reached. Its key is not used again, so the second refusal is judged on its own.
TEST_F(ShopTest, SaleRefusals) {
  json product = ruvel::test::find_stocked_product(*api_, 1);
  ASSERT_TRUE(product.is_object());
  Resp closed = cash_sale(product, 1, 0, "k-closed");
  EXPECT_EQ(closed.status, 422);
  EXPECT_NE(closed.message().find("Register"), std::string::npos);
  open_register();
  // Uses the stock from the product read at the top. The refused sale took nothing, so stock + 1
  // is exactly one more than can be sold.
  double stock = product["available_stock"].get<double>();
  Resp too_many = cash_sale(product, stock + 1, 0, "k-short");
  EXPECT_EQ(too_many.status, 422);
  EXPECT_NE(too_many.message().find("tidak mencukupi"), std::string::npos);
}

// Sends a sale as multipart with a picture as proof of payment, then follows that picture through
// the sale detail to its download. The print and invoice answers of the same sale are checked at
// the end.
TEST_F(ShopTest, SaleWithProofImageOverMultipart) {
  open_register();
  json product = ruvel::test::find_stocked_product(*api_, 2);
  ASSERT_TRUE(product.is_object());
  const auto price = product["unit_price"].get<std::int64_t>();
  json lines = json::array({ruvel::test::sale_line(product, 1)});
  json pays = json::array({{{"paid_by", "QRIS"},
                            {"amount", price},
                            {"payment_note", "QRIS kasir"},
                            {"balance_amount", 0},
                            {"bank_mutation_token", ""},
                            {"bank_mutation_bypass", "0"},
                            {"bank_mutation_bypass_reason", ""}}});
  httplib::MultipartFormDataItems items;
  // Ordinary form fields become parts with an empty file name and content type, which sets them
  // apart from the attachment added below with both filled in.
  for (const auto& [k, v] : ruvel::test::sale_fields(lines, pays)) items.push_back({k, v, "", ""});
  const std::string png = ruvel::test::tiny_png();
  // The sale has a single payment, and the picture is expected back on payments[0], matching the 0
  // at the end of the field name.
  items.push_back({"payment_attachment_0", png, "bukti.png", "image/png"});
  Resp r = api_->post_multipart("/go-api/pos/sales", items, "desktop-sale-multipart-1");
  ASSERT_EQ(r.status, 200) << r.raw;
  const auto sale_id = r.body["sale_id"].get<std::int64_t>();

  // Replaying the same multipart (new boundary) answers the same sale.
  Resp again = api_->post_multipart("/go-api/pos/sales", items, "desktop-sale-multipart-1");
  EXPECT_EQ(again.body["sale_id"], sale_id);

  Resp detail = api_->get("/go-api/sales/" + std::to_string(sale_id) + "/detail");
  ASSERT_EQ(detail.status, 200) << detail.raw;
  const json& pay = detail.body["data"]["payments"][0];
  EXPECT_EQ(pay["paid_by"], "QRIS");
  std::string url = pay["attachment_url"].get<std::string>();
  const std::string prefix = backend_->url() + "/go-api/payment-attachments/";
  // rfind with start position 0 can only match at the beginning, so this is a starts-with test. It
  // has to hold before the substr below, which cuts the backend's address off by length.
  ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
  std::string path = url.substr(backend_->url().size());
  Resp image = api_->get(path);
  EXPECT_EQ(image.status, 200);
  // Compares the complete bytes, so a picture that was re-encoded or cut short would fail.
  EXPECT_EQ(image.raw, png);
  // The same path without a sign-in must give 401: payment proofs are protected, unlike the
  // product thumbnails fetched with such a client in the catalogue test.
  auto anonymous = backend_->client()->Get(path.c_str());
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->status, 401);

  Resp print = api_->get("/go-api/sales/" + std::to_string(sale_id) + "/print-data");
  ASSERT_EQ(print.body["success"], true);
  // One unit was sold, so the grand total equals the unit price.
  EXPECT_EQ(print.body["data"]["inv"]["grand_total"], price);
  EXPECT_EQ(print.body["data"]["rows"].size(), 1u);
  EXPECT_FALSE(print.body["data"]["biller"]["name"].get<std::string>().empty());
  Resp invoice = api_->get("/go-api/sales/" + std::to_string(sale_id) + "/invoice-url");
  EXPECT_EQ(invoice.body["data"]["invoice_url"].get<std::string>().rfind(
                backend_->url() + "/invoice/", 0),
            0u);
}

// Pays two unpaid sales with one amount. With a price of 1000, A owes 2000 and B owes 3000; a
// payment of 3000 settles A and puts 1000 towards B, leaving B with 2000. Two refused attempts
// come first and must leave both balances untouched.
TEST_F(ShopTest, DistributedLaterPayment) {
  open_register();
  json product = ruvel::test::find_stocked_product(*api_, 6);
  ASSERT_TRUE(product.is_object());
  const auto price = product["unit_price"].get<std::int64_t>();
  const std::string due = ruvel::test::today_text();
  // Two unpaid sales of the same customer (id 3 has a valid phone).
  Resp a = cash_sale(product, 2, 0, "sale-a", 3, due);
  Resp b = cash_sale(product, 3, 0, "sale-b", 3, due);
  ASSERT_EQ(a.status, 200) << a.raw;
  ASSERT_EQ(b.status, 200) << b.raw;
  EXPECT_EQ(a.body["data"]["payment_status"], "due");
  const auto a_id = a.body["sale_id"].get<std::int64_t>();
  const auto b_id = b.body["sale_id"].get<std::int64_t>();
  // Totals are worked out here from price and quantity, so the checks below compare the backend's
  // balances with independent figures.
  const std::int64_t a_total = price * 2;
  const std::int64_t b_total = price * 3;

  Resp form = api_->get("/go-api/sales/" + std::to_string(a_id) + "/payment-form");
  ASSERT_EQ(form.status, 200);
  const json& fd = form.body["data"];
  EXPECT_EQ(fd["sale"]["balance"], a_total);
  // At least two and not exactly two, since the customer may have other open sales. The sale whose
  // form was requested has to be listed first.
  ASSERT_GE(fd["open_sales"].size(), 2u);
  EXPECT_EQ(fd["open_sales"][0]["id"], a_id);
  EXPECT_FALSE(fd["paid_options"].empty());

  // More than the balance on the plain path is refused.
  const std::int64_t amount = a_total + price;  // all of A and one unit of B
  // Builds the same payment for each attempt and varies only the allocations, so a different
  // outcome comes from the path or the split and not from another field.
  auto fields = [&](const std::string& allocations) {
    return ruvel::test::form({{"sale_id", std::to_string(a_id)},
                              {"amount-paid", std::to_string(amount)},
                              {"paid_by", "cash"},
                              {"reference_no", ""},
                              {"note", "Lunasi nota"},
                              {"bank_mutation_token", ""},
                              {"bank_mutation_bypass", "0"},
                              {"bank_mutation_bypass_reason", ""},
                              {"allocations", allocations}});
  };
  // The plain path pays a single sale, so an amount above A's balance has nowhere to go and must
  // be refused.
  Resp over = api_->post_form("/go-api/sales/" + std::to_string(a_id) + "/payments", fields(""),
                              "pay-over");
  EXPECT_EQ(over.status, 422);

  // The parts add up to a_total + 1 while the payment is a_total + price. With a price of 1000
  // that is 2001 against 3000, so the split does not cover the amount.
  json bad =
      json::array({{{"sale_id", a_id}, {"amount", a_total}}, {{"sale_id", b_id}, {"amount", 1}}});
  Resp mismatch = api_->post_form("/go-api/sales/" + std::to_string(a_id) + "/payments/distribute",
                                  fields(bad.dump()), "pay-bad");
  EXPECT_EQ(mismatch.status, 422);

  // Here the parts add up to the payment exactly, and neither part exceeds the balance of its
  // sale.
  json alloc = json::array(
      {{{"sale_id", a_id}, {"amount", a_total}}, {{"sale_id", b_id}, {"amount", price}}});
  Resp paid = api_->post_form("/go-api/sales/" + std::to_string(a_id) + "/payments/distribute",
                              fields(alloc.dump()), "pay-distribute");
  ASSERT_EQ(paid.status, 200) << paid.raw;
  EXPECT_EQ(paid.body["success"], true);

  // Both sales are read again, because the payment was posted under A's path but has to change B
  // as well.
  Resp da = api_->get("/go-api/sales/" + std::to_string(a_id) + "/detail");
  Resp db = api_->get("/go-api/sales/" + std::to_string(b_id) + "/detail");
  EXPECT_EQ(da.body["data"]["inv"]["payment_status"], "paid");
  EXPECT_EQ(da.body["data"]["inv"]["balance"], 0);
  EXPECT_EQ(db.body["data"]["inv"]["payment_status"], "partial");
  EXPECT_EQ(db.body["data"]["inv"]["balance"], b_total - price);
  // Exactly one payment: the zero amount sent with the original sale must not appear as a payment,
  // and neither may the refused attempts.
  EXPECT_EQ(db.body["data"]["payments"].size(), 1u);
}

// Follows a bank transfer from its arrival through reservation to its use in a sale. Once a sale
// has consumed it, neither a new verification nor the old token may work again.
TEST_F(ShopTest, BankMutationVerifyThenConsume) {
  open_register();
  json product = ruvel::test::find_stocked_product(*api_, 2);
  ASSERT_TRUE(product.is_object());
  const auto price = product["unit_price"].get<std::int64_t>();
  // The test control plays the bank's part and creates the incoming transfer. Without it, the
  // verification would have nothing of this amount and sender to find.
  ASSERT_EQ(api_->control("POST", "/__test/bank-mutations",
                          {{"bank", "BCA"}, {"amount", price}, {"sender_name", "Tiara Uji Coba"}})
                .status,
            200);
  // The sender is given in lower case and without its last word, so the search has to match part
  // of a name regardless of case. No idempotency key is passed, and the lambda is called again
  // later to ask afresh.
  auto verify = [&]() {
    return api_->post_form("/go-api/pos/bank-mutation/verify",
                           ruvel::test::form({{"bank", "BCA"},
                                              {"amount", std::to_string(price)},
                                              {"sender_name", "tiara uji"},
                                              {"date", ruvel::test::today_text()}}));
  };
  Resp v = verify();
  ASSERT_EQ(v.status, 200) << v.raw;
  // The token ties the reservation to the later sale, which has to hand it back in its payment
  // entry.
  const std::string token = v.body["verification_token"].get<std::string>();
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(v.message(), "Mutasi ditemukan dan direservasi.");

  json lines = json::array({ruvel::test::sale_line(product, 1)});
  // Varies only the token and keeps the bypass flag at "0", so the payment depends on the
  // verification.
  auto pay = [&](const std::string& t) {
    return json::array({{{"paid_by", "BCA"},
                         {"amount", price},
                         {"payment_note", ""},
                         {"balance_amount", 0},
                         {"bank_mutation_token", t},
                         {"bank_mutation_bypass", "0"},
                         {"bank_mutation_bypass_reason", ""}}});
  };
  // The transfer is already reserved, but this sale does not carry the token and must be refused.
  // Each attempt has its own key, so no result is a replay of an earlier one.
  Resp unverified =
      api_->post_form("/go-api/pos/sales", ruvel::test::sale_form(lines, pay("")), "bca-0");
  EXPECT_EQ(unverified.status, 422);

  Resp sale =
      api_->post_form("/go-api/pos/sales", ruvel::test::sale_form(lines, pay(token)), "bca-1");
  ASSERT_EQ(sale.status, 200) << sale.raw;

  // Consumed: the same transfer cannot be verified or used again.
  Resp again = verify();
  EXPECT_EQ(again.status, 409) << again.raw;
  // A new sale with a consumed token: it gets 422 from the sale path, while the repeated
  // verification above gets 409.
  Resp reuse =
      api_->post_form("/go-api/pos/sales", ruvel::test::sale_form(lines, pay(token)), "bca-2");
  EXPECT_EQ(reuse.status, 422);
}

// Covers the other way out of a reservation: release makes the transfer available again, until a
// payment consumes it. This runs on the paths of an existing sale instead of the checkout paths.
TEST_F(ShopTest, BankMutationVerifyThenRelease) {
  open_register();
  json product = ruvel::test::find_stocked_product(*api_, 2);
  ASSERT_TRUE(product.is_object());
  const auto price = product["unit_price"].get<std::int64_t>();
  // A sale paid with 0 leaves the whole price open, which the bank payment further down then
  // settles in full.
  Resp due = cash_sale(product, 1, 0, "due-sale", 3, ruvel::test::today_text());
  ASSERT_EQ(due.status, 200) << due.raw;
  const std::string sale = std::to_string(due.body["sale_id"].get<std::int64_t>());
  ASSERT_EQ(
      api_->control("POST", "/__test/bank-mutations",
                    {{"bank", "MANDIRI"}, {"amount", price}, {"sender_name", "Hendra Gunawan"}})
          .status,
      200);
  auto verify = [&]() {
    return api_->post_form("/go-api/sales/" + sale + "/bank-mutation/verify",
                           ruvel::test::form({{"bank", "MANDIRI"},
                                              {"amount", std::to_string(price)},
                                              {"sender_name", "Hendra"},
                                              {"date", ruvel::test::today_text()}}));
  };
  Resp v1 = verify();
  ASSERT_EQ(v1.status, 200) << v1.raw;
  const std::string t1 = v1.body["verification_token"].get<std::string>();
  EXPECT_EQ(verify().status, 409);  // reserved meanwhile

  // Releasing needs the token from the reservation. The verification that follows must succeed
  // where the one just before it was refused.
  Resp rel = api_->post_json("/go-api/sales/" + sale + "/bank-mutation/release",
                             {{"verification_token", t1}});
  EXPECT_EQ(rel.status, 200) << rel.raw;
  Resp v2 = verify();
  ASSERT_EQ(v2.status, 200) << v2.raw;
  const std::string t2 = v2.body["verification_token"].get<std::string>();
  // Every reservation gets its own token, so the payment below has to use t2 and not the released
  // t1.
  EXPECT_NE(t1, t2);

  Resp payment = api_->post_form("/go-api/sales/" + sale + "/payments",
                                 ruvel::test::form({{"sale_id", sale},
                                                    {"amount-paid", std::to_string(price)},
                                                    {"paid_by", "MANDIRI"},
                                                    {"reference_no", ""},
                                                    {"note", ""},
                                                    {"bank_mutation_token", t2},
                                                    {"bank_mutation_bypass", "0"},
                                                    {"bank_mutation_bypass_reason", ""},
                                                    {"allocations", ""}}),
                                 "desktop-sale-payment-1");
  ASSERT_EQ(payment.status, 200) << payment.raw;
  // The payment has consumed the transfer, so its token can no longer be released; otherwise one
  // transfer could pay for two sales.
  Resp late = api_->post_json("/go-api/sales/" + sale + "/bank-mutation/release",
                              {{"verification_token", t2}});
  EXPECT_EQ(late.status, 409);
}

// Takes one register through a whole shift with opening, added cash, an overpaid sale, an expense
// and closing. The later figures depend on all the earlier steps, so a new cash movement changes
// the expected sums below.
TEST_F(ShopTest, RegisterOpenAddCashClose) {
  Resp none = api_->get("/go-api/pos/register-summary?_=1");
  ASSERT_EQ(none.status, 200);
  // A closed register is a normal answer with status 200 and a flag, not an error.
  EXPECT_EQ(none.body["has_open_register"], false);

  open_register(100000);
  Resp twice =
      api_->post_form("/go-api/pos/register/open", "cash_in_hand=1&opening_cash=1&note=", "open-2");
  // A second opening is refused while a register is open. It has its own key, so the refusal is
  // not a replay of the first opening.
  EXPECT_EQ(twice.status, 422);
  Resp add =
      api_->post_form("/go-api/pos/register/add-cash", "amount=50000&note=Tambah+receh", "add-1");
  ASSERT_EQ(add.status, 200) << add.raw;
  EXPECT_EQ(api_->post_form("/go-api/pos/register/add-cash", "amount=0&note=", "add-0").status,
            422);

  json product = ruvel::test::find_stocked_product(*api_, 3);
  ASSERT_TRUE(product.is_object());
  const auto price = product["unit_price"].get<std::int64_t>();
  // Cash sale of 2 units, paid with 100000 more than needed: the change stays out of the drawer.
  json lines = json::array({ruvel::test::sale_line(product, 2)});
  // amount is what the customer hands over and balance_amount is what goes back. With a price of
  // 1000 the customer gives 102000, receives 100000 and leaves 2000 in the drawer.
  json pays = json::array({{{"paid_by", "cash"},
                            {"amount", price * 2 + 100000},
                            {"payment_note", ""},
                            {"balance_amount", 100000},
                            {"bank_mutation_token", ""},
                            {"bank_mutation_bypass", "0"},
                            {"bank_mutation_bypass_reason", ""}}});
  Resp sale = api_->post_form("/go-api/pos/sales", ruvel::test::sale_form(lines, pays), "reg-sale");
  ASSERT_EQ(sale.status, 200) << sale.raw;
  EXPECT_EQ(sale.body["data"]["change"], 100000);

  // Paid in cash, so this expense has to lower the cash expected in the drawer.
  Resp expense =
      api_->post_form("/go-api/expenses",
                      ruvel::test::form({{"category_id", "6"},
                                         {"warehouse_id", "1"},
                                         {"amount", "10000"},
                                         {"paid_by", "cash"},
                                         {"reference", ""},
                                         {"note", "Air minum"},
                                         {"date", ruvel::test::today_text() + " 10:00:00"}}),
                      "desktop-expense-1");
  ASSERT_EQ(expense.status, 200) << expense.raw;

  Resp s = api_->get("/go-api/pos/register-summary?_=2");
  ASSERT_EQ(s.body["has_open_register"], true);
  // The opening cash includes money added later: 100000 at the start plus 50000.
  EXPECT_EQ(s.body["opening_cash"], 150000);
  EXPECT_EQ(s.body["sales"]["cash"]["paid"], price * 2);
  EXPECT_EQ(s.body["sales"]["total"]["paid"], price * 2);
  EXPECT_EQ(s.body["expenses"], 10000);
  // Opening cash plus cash kept from sales minus cash expenses. With a price of 1000 this is
  // 150000 + 2000 - 10000 = 142000.
  EXPECT_EQ(s.body["cash_calc"]["expected_total_cash"], 150000 + price * 2 - 10000);

  Resp history = api_->get("/go-api/pos/register-cash-history?_=3");
  // Two rows, the opening and the added cash. The refused second opening and the refused zero
  // amount must not leave a trace.
  ASSERT_EQ(history.body["rows"].size(), 2u);
  EXPECT_EQ(history.body["rows"][0]["type"], "opening");
  EXPECT_EQ(history.body["rows"][1]["amount"], 50000);
  Resp methods = api_->get("/go-api/pos/register-payment-methods?_=4");
  EXPECT_EQ(methods.body["rows"][0]["code"], "cash");
  // Cash is shown here after the expense, while sales.cash.paid in the summary stays at the full
  // sales amount. The two figures are meant to differ by 10000.
  EXPECT_EQ(methods.body["rows"][0]["paid"], price * 2 - 10000);
  Resp tx = api_->get("/go-api/pos/register-transactions?_=5");
  // The transaction list holds the sale alone; the expense is not counted as a transaction.
  ASSERT_EQ(tx.body["rows"].size(), 1u);
  EXPECT_EQ(tx.body["rows"][0]["kind"], "stock");
  Resp ph = api_->get("/go-api/pos/register-payment-history?method=cash&_=6");
  EXPECT_EQ(ph.body["rows"].size(), 2u);

  // The cashier submits 500 less than this figure. The difference is submitted minus expected
  // cash, so a shortage comes out negative, here -500.
  const std::int64_t expected = 150000 + price * 2 - 10000;
  Resp close = api_->post_form(
      "/go-api/pos/register/close",
      ruvel::test::form({{"total_cash", std::to_string(expected - 500)},
                         {"total_cash_submitted", std::to_string(expected - 500)},
                         {"total_cheques", "0"},
                         {"total_cheques_submitted", "0"},
                         {"total_cc_slips", "0"},
                         {"total_cc_slips_submitted", "0"},
                         {"note", "Tutup uji"},
                         {"transfer_opened_bills", "no"},
                         {"user_id", std::to_string(s.body["user_id"].get<std::int64_t>())}}),
      "close-1");
  ASSERT_EQ(close.status, 200) << close.raw;
  EXPECT_EQ(close.body["data"]["expected_cash"], expected);
  EXPECT_EQ(close.body["data"]["difference"], -500);
  // The summary must return to its state before the opening, with no open register.
  EXPECT_EQ(api_->get("/go-api/pos/register-summary?_=7").body["has_open_register"], false);
}

// Holds a cart, reads it back, completes it as a sale and checks that the held copy is gone. The
// second half covers the customer paths and their rule that a phone number belongs to one
// customer.
TEST_F(ShopTest, HoldOpenOrdersAndCustomers) {
  json product = ruvel::test::find_stocked_product(*api_, 2);
  ASSERT_TRUE(product.is_object());
  json lines = json::array({ruvel::test::sale_line(product, 2)});
  // A held order goes to the same path as a sale; suspend set to 1 makes the difference. It has no
  // payments and is sent before open_register(), so holding must work without an open register,
  // whereas SaleRefusals expects a real sale to be refused then.
  std::string hold = ruvel::test::form({{"customer", "2"},
                                        {"customer_id", "2"},
                                        {"warehouse", "1"},
                                        {"warehouse_id", "1"},
                                        {"biller", "1"},
                                        {"biller_id", "1"},
                                        {"pegawai", ""},
                                        {"pos", "1"},
                                        {"customer_name", "Warung Bu Sri"},
                                        {"warehouse_name", "Gudang Utama"},
                                        {"biller_name", "Ruvel Mart"},
                                        {"pos_note", "Ambil nanti"},
                                        {"staff_note", ""},
                                        {"shipping", "0"},
                                        {"order_discount_id", ""},
                                        {"order_discount", "0"},
                                        {"order_tax", "0"},
                                        {"total_items", "1"},
                                        {"sale_status", "completed"},
                                        {"suspend", "1"},
                                        {"suspend_note", "Ambil nanti"},
                                        {"products", lines.dump()}});
  Resp held = api_->post_form("/go-api/pos/sales", hold, "desktop-hold-1");
  ASSERT_EQ(held.status, 200) << held.raw;
  const auto id = held.body["id"].get<std::int64_t>();
  Resp list = api_->get("/go-api/pos/open-orders?page=1&per_page=10");
  ASSERT_TRUE(list.body["bills"].is_array());
  EXPECT_EQ(list.body["bills"][0]["id"], id);
  EXPECT_EQ(list.body["bills"][0]["suspend_note"], "Ambil nanti");
  Resp one = api_->get("/go-api/pos/open-orders/" + std::to_string(id));
  ASSERT_EQ(one.body["success"], true);
  EXPECT_EQ(one.body["sale"]["customer_id"], 2);
  // The lines went out as JSON text inside a form field, and have to come back as items with the
  // same quantity and product.
  EXPECT_EQ(one.body["items"][0]["quantity"], 2);
  EXPECT_EQ(one.body["items"][0]["product_id"], product["id"]);

  // Completing it as a sale removes the held copy.
  open_register();
  const auto price = product["unit_price"].get<std::int64_t>();
  json pays = json::array({{{"paid_by", "cash"},
                            {"amount", price * 2},
                            {"payment_note", ""},
                            {"balance_amount", 0},
                            {"bank_mutation_token", ""},
                            {"bank_mutation_bypass", "0"},
                            {"bank_mutation_bypass_reason", ""}}});
  // The last argument of sale_form carries the id of the held order. This is how the backend
  // learns which copy the sale replaces.
  Resp sale =
      api_->post_form("/go-api/pos/sales",
                      ruvel::test::sale_form(lines, pays, 2, "", std::to_string(id)), "k-held");
  ASSERT_EQ(sale.status, 200) << sale.raw;
  EXPECT_EQ(api_->get("/go-api/pos/open-orders/" + std::to_string(id)).status, 404);
  // Deleting an order that the sale has already removed gives 404 and not a success.
  EXPECT_EQ(api_->del("/go-api/pos/open-orders/" + std::to_string(id), "del-1").status, 404);

  // Customers: search, phone uniqueness, create, update.
  Resp found = api_->get("/go-api/pos/customers?term=Warung%20Bu&limit=7");
  ASSERT_TRUE(found.body.is_array());
  ASSERT_FALSE(found.body.empty());
  // Uses the number of an existing customer, found by search, so the uniqueness checks do not
  // depend on a phone number written into the test.
  const std::string taken = found.body[0]["phone"].get<std::string>();
  Resp check = api_->get("/go-api/customers/check-phone?customer_id=0&phone=" + taken + "&fresh=1");
  EXPECT_EQ(check.body["available"], false);
  // Only the phone and the key change between calls. The keys have to differ, because a repeated
  // key with other content is treated as a conflict in its own right.
  auto create = [&](const std::string& phone, const std::string& key) {
    return api_->post_form("/go-api/customers",
                           ruvel::test::form({{"company", "Toko Uji"},
                                              {"name", "Pak Uji"},
                                              {"phone", phone},
                                              {"address", "Jl. Uji 1"},
                                              {"city", "Bandung"},
                                              {"email", ""},
                                              {"customer_group", "1"},
                                              {"price_group", "1"},
                                              {"payment_term", "14"},
                                              {"validate_phone_unique", "1"},
                                              {"limit_hutang", "500000"}}),
                           key);
  };
  EXPECT_EQ(create(taken, "desktop-customer-a").status, 422);
  Resp made = create("081999000111", "desktop-customer-b");
  ASSERT_EQ(made.status, 200) << made.raw;
  const std::string cid = std::to_string(made.body["data"]["id"].get<std::int64_t>());
  // The uniqueness rule applies to changes as well: the new customer may not take over a number
  // that belongs to another one, but may move to a free number below.
  EXPECT_EQ(api_->patch_form("/go-api/customers/" + cid,
                             "phone=" + taken + "&validate_phone_unique=1", "phone-1")
                .status,
            422);
  Resp patched =
      api_->patch_form("/go-api/customers/" + cid, "phone=081999000222&validate_phone_unique=1",
                       "desktop-customer-phone-" + cid + "-x");
  EXPECT_EQ(patched.status, 200) << patched.raw;
}

// Tries the scripted faults that the other tests build on. It also shows that a lost answer does
// not lose the sale, and that reset returns stock and register to their starting state.
TEST_F(ShopTest, TestControlsFailDropAndRecord) {
  // fail: the next answer of a path has the given status, then normal again.
  ASSERT_EQ(
      api_->control("POST", "/__test/faults",
                    {{"path", "/go-api/health"}, {"mode", "fail"}, {"status", 503}, {"count", 1}})
          .status,
      200);
  // The rule was added with a count of 1, so this request uses it up and the next one is answered
  // normally.
  EXPECT_EQ(api_->get("/go-api/health").status, 503);
  EXPECT_EQ(api_->get("/go-api/health").status, 200);

  // drop: the sale is stored but the answer is lost; a retry with the same key replays it.
  open_register();
  json product = ruvel::test::find_stocked_product(*api_, 2);
  ASSERT_TRUE(product.is_object());
  const auto price = product["unit_price"].get<std::int64_t>();
  const double before = stock_of(product["id"].get<std::int64_t>());
  ASSERT_EQ(api_->control("POST", "/__test/faults",
                          {{"path", "/go-api/pos/sales"}, {"method", "POST"}, {"mode", "drop"}})
                .status,
            200);
  // Status 0 stands for no answer received. The stock check that follows shows that the sale was
  // stored all the same.
  Resp lost = cash_sale(product, 1, price, "desktop-sale-dropped");
  EXPECT_EQ(lost.status, 0);
  EXPECT_DOUBLE_EQ(stock_of(product["id"].get<std::int64_t>()), before - 1);
  // This is the retry a client makes after losing the connection. The same key must return the
  // stored sale, so stock stays at before - 1 and does not fall to before - 2.
  Resp retry = cash_sale(product, 1, price, "desktop-sale-dropped");
  ASSERT_EQ(retry.status, 200) << retry.raw;
  EXPECT_DOUBLE_EQ(stock_of(product["id"].get<std::int64_t>()), before - 1);

  // slow
  ASSERT_EQ(api_->control("POST", "/__test/faults",
                          {{"path", "/go-api/pos/customers"}, {"mode", "slow"}, {"delay_ms", 400}})
                .status,
            200);
  // steady_clock does not jump when the system time is changed. The limit of 380 ms stays a little
  // below the requested 400 ms to allow for timer differences.
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(api_->get("/go-api/pos/customers?term=bu&limit=7").status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(380));

  // Read back what was received.
  Resp seen = api_->control("GET", "/__test/requests?path=/go-api/pos/sales&method=POST");
  ASSERT_TRUE(seen.body["requests"].is_array());
  // Both the request whose answer was dropped and its retry have to be in the log.
  ASSERT_GE(seen.body["requests"].size(), 2u);
  // The newest entry comes last, so this is the retry. Its status is 200, where the dropped
  // request had no answer.
  const json& last = seen.body["requests"].back();
  EXPECT_EQ(last["headers"]["Idempotency-Key"], "desktop-sale-dropped");
  EXPECT_EQ(last["form"]["payment_status"], "paid");
  EXPECT_EQ(last["status"], 200);

  // reset: back to the seed.
  ASSERT_EQ(api_->control("POST", "/__test/reset").status, 200);
  // Compares with the product as it was read before the sales. The calls after the reset use the
  // existing sign-in, so the session has to survive it.
  EXPECT_DOUBLE_EQ(stock_of(product["id"].get<std::int64_t>()),
                   product["available_stock"].get<double>());
  EXPECT_EQ(api_->get("/go-api/pos/register-summary").body["has_open_register"], false);
}

// The backend works out the figures of a sale itself and refuses one whose submitted totals
// disagree. Each case spoils one field of an otherwise valid sale, and the valid sale at the end
// shows that the other fields were not the cause.
TEST_F(ShopTest, SaleFiguresMustMatchTheBackends) {
  open_register();
  json product = ruvel::test::find_stocked_product(*api_, 2);
  ASSERT_TRUE(product.is_object());
  const auto pid = product["id"].get<std::int64_t>();
  const auto price = product["unit_price"].get<std::int64_t>();
  const double before = stock_of(pid);
  json lines = json::array({ruvel::test::sale_line(product, 1)});
  json pays = json::array({{{"paid_by", "cash"}, {"amount", price}, {"balance_amount", 0}}});

  // One wrong figure: the form field to replace, the value to put there, and the error code and
  // message part expected in return.
  struct Case {
    const char* field;
    std::string value;
    const char* code;
    const char* text;
  };
  // Covers a total that is too low, a grand total that is too high, an empty total and a paid
  // amount that differs from the payments. The empty value counts as a mismatch and is not treated
  // as a field left out.
  const Case cases[] = {
      {"total", std::to_string(price - 1), "total_mismatch", "Total penjualan tidak cocok"},
      {"grand_total", std::to_string(price + 500), "total_mismatch", "Total penjualan tidak cocok"},
      {"total", "", "total_mismatch", "Total penjualan tidak cocok"},
      {"paid", std::to_string(price * 2), "paid_mismatch", "Jumlah dibayar tidak cocok"},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so a spoiled value does not carry over into the next one.
    auto fields = ruvel::test::sale_fields(lines, pays);
    for (auto& [name, value] : fields) {
      if (name == c.field) value = c.value;
    }
    // Field and value are both part of the key, because "total" occurs twice. A shared key could
    // be refused for the key conflict before the figures are looked at.
    Resp r = api_->post_form("/go-api/pos/sales", ruvel::test::form(fields),
                             std::string("desktop-sale-mismatch-") + c.field + c.value);
    EXPECT_EQ(r.status, 422) << c.field << " " << r.raw;
    EXPECT_EQ(r.body["error"], c.code) << r.raw;
    EXPECT_NE(r.message().find(c.text), std::string::npos) << r.raw;
  }
  // Nothing was stored; the agreeing sale goes through.
  EXPECT_DOUBLE_EQ(stock_of(pid), before);
  Resp good = cash_sale(product, 1, price, "desktop-sale-agrees");
  EXPECT_EQ(good.status, 200) << good.raw;
}

// Separates faults that strike after the sale is stored from those that strike before any work,
// then checks how rules choose requests by interval and by seeded share. The sale keys are looked
// up through the test controls, which tells stored sales from mere answers.
TEST_F(ShopTest, FaultsAfterStoringSharesAndStoredSalesByKey) {
  open_register();
  json product = ruvel::test::find_stocked_product(*api_, 3);
  ASSERT_TRUE(product.is_object());
  const auto pid = product["id"].get<std::int64_t>();
  const auto price = product["unit_price"].get<std::int64_t>();
  const double before = stock_of(pid);

  // fail_after: stored, but the client hears a 500; the retry replays the stored answer.
  ASSERT_EQ(api_->control("POST", "/__test/faults",
                          {{"path", "/go-api/pos/sales"}, {"mode", "fail_after"}})
                .status,
            200);
  Resp failed = cash_sale(product, 1, price, "desktop-sale-after");
  EXPECT_EQ(failed.status, 500) << failed.raw;
  EXPECT_EQ(failed.body["success"], false);
  // The client was told 500, yet one piece is gone, so the failure came after storing. A client
  // that retried with a new key would sell twice.
  EXPECT_DOUBLE_EQ(stock_of(pid), before - 1);
  Resp retry = cash_sale(product, 1, price, "desktop-sale-after");
  ASSERT_EQ(retry.status, 200) << retry.raw;

  Resp stored = api_->control("GET", "/__test/sales?idempotency_key=desktop-sale-after");
  // Two requests with this key, one stored sale, and it is the one the retry reported.
  ASSERT_EQ(stored.body["count"], 1) << stored.raw;
  EXPECT_EQ(stored.body["sales"][0]["id"], retry.body["sale_id"]);
  EXPECT_EQ(stored.body["sales"][0]["grand_total"], price);
  EXPECT_EQ(api_->control("GET", "/__test/sales?idempotency_key=desktop-sale-none").body["count"],
            0);

  // expire: answered as an expired access token, before any work; the resend stores once.
  ASSERT_EQ(
      api_->control("POST", "/__test/faults", {{"path", "/go-api/pos/sales"}, {"mode", "expire"}})
          .status,
      200);
  Resp expired = cash_sale(product, 1, price, "desktop-sale-expire");
  EXPECT_EQ(expired.status, 401) << expired.raw;
  EXPECT_EQ(expired.message(), "token_expired");
  // Nothing may be stored at this point, in contrast to fail_after, where the sale exists in spite
  // of the error.
  EXPECT_EQ(api_->control("GET", "/__test/sales?idempotency_key=desktop-sale-expire").body["count"],
            0);
  // The same key must now be processed as a new request: the 401 was not kept as the answer
  // belonging to that key.
  ASSERT_EQ(cash_sale(product, 1, price, "desktop-sale-expire").status, 200);
  EXPECT_EQ(api_->control("GET", "/__test/sales?idempotency_key=desktop-sale-expire").body["count"],
            1);
  // slow_after: stored, answered late but normally.
  ASSERT_EQ(
      api_->control("POST", "/__test/faults",
                    {{"path", "/go-api/pos/sales"}, {"mode", "slow_after"}, {"delay_ms", 200}})
          .status,
      200);
  ASSERT_EQ(cash_sale(product, 1, price, "desktop-sale-late").status, 200);
  EXPECT_EQ(api_->control("GET", "/__test/sales?idempotency_key=desktop-sale-late").body["count"],
            1);
  // With a limit of 1 the log returns the latest request, and its fault field names the rule that
  // was applied to it.
  Resp late = api_->control("GET", "/__test/requests?path=/go-api/pos/sales&limit=1");
  EXPECT_EQ(late.body["requests"][0]["fault"], "slow_after") << late.raw;
  // The stock read of the test controls: three sales, one piece each.
  Resp stock =
      api_->control("GET", "/__test/stock?product_id=" + std::to_string(pid) + "&warehouse_id=1");
  // The three stored sales are those with the keys ending in after, expire and late. The retries
  // and the expired attempt took no further pieces.
  EXPECT_DOUBLE_EQ(stock.body["quantity"].get<double>(), before - 3) << stock.raw;
  EXPECT_DOUBLE_EQ(stock_of(pid), before - 3);

  // every: only every 3rd matching request fails.
  ASSERT_EQ(api_->control("DELETE", "/__test/faults").status, 200);
  ASSERT_EQ(api_->control("POST", "/__test/faults",
                          {{"path", "/go-api/health"},
                           {"mode", "fail"},
                           {"status", 503},
                           {"every", 3},
                           {"count", 100}})
                .status,
            200);
  // The rule counts matching requests and strikes when the count is a multiple of 3, so the third
  // and the sixth of the six fail.
  std::vector<int> statuses(6);
  for (int& status : statuses) status = api_->get("/go-api/health").status;
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 503, 200, 200, 503}));

  // share: a seeded share of requests; the same seed picks the same requests.
  auto pattern = [&](int seed) {
    EXPECT_EQ(api_->control("DELETE", "/__test/faults").status, 200);
    EXPECT_EQ(api_->control("POST", "/__test/faults",
                            {{"path", "/go-api/health"},
                             {"mode", "fail"},
                             {"share", 0.3},
                             {"seed", seed},
                             {"count", 1000}})
                  .status,
              200);
    std::string out;
    // One character per request, '.' for a normal answer and 'x' for a failure, so two runs can be
    // compared as strings.
    for (int i = 0; i < 60; ++i) out += api_->get("/go-api/health").status == 200 ? '.' : 'x';
    return out;
  };
  const std::string first = pattern(7);
  EXPECT_EQ(pattern(7), first);
  // A share of 0.3 of 60 requests is 18 on average. The limits allow 6 to 34, wide enough for a
  // random draw but narrow enough to notice a share that is ignored.
  const auto failures = std::count(first.begin(), first.end(), 'x');
  EXPECT_GT(failures, 5) << first;
  EXPECT_LT(failures, 35) << first;

  // Bad rules are refused.
  EXPECT_EQ(api_->control("POST", "/__test/faults",
                          {{"path", "/go-api/health"}, {"mode", "fail"}, {"share", 0}})
                .status,
            422);
  // An interval of 0 has no n-th request to strike, just as a share of 0 above would never strike,
  // so the rule is refused when it is added.
  EXPECT_EQ(api_->control("POST", "/__test/faults",
                          {{"path", "/go-api/health"}, {"mode", "fail"}, {"every", 0}})
                .status,
            422);
}

// Every sale's view of its customer's debt (detail and later-payment form) agrees with the
// balances of that customer's stored sales.
void expect_debts_match_sale_balances(Api& api, const std::string& when) {
  // Asks for up to 500 sales in one page. The comparison with recordsTotal below makes the check
  // fail when there are more, instead of summing an incomplete list.
  Resp list = api.get("/go-api/sales?draw=1&start=0&length=500");
  ASSERT_EQ(list.status, 200) << list.raw;
  const json& rows = list.body["data"];
  ASSERT_EQ(rows.size(), list.body["recordsTotal"].get<std::size_t>()) << when;
  // What the detail of one sale says. It is kept for a second pass, because a customer's sum is
  // complete only after all sales have been read.
  struct Seen {
    std::int64_t sale_id, customer_id, balance, debt;
  };
  std::vector<Seen> seen;
  std::map<std::int64_t, std::int64_t> owed;  // customer → sum of sale balances
  for (const auto& row : rows) {
    const auto id = row["id"].get<std::int64_t>();
    Resp detail = api.get("/go-api/sales/" + std::to_string(id) + "/detail");
    ASSERT_EQ(detail.status, 200) << detail.raw;
    const json& inv = detail.body["data"]["inv"];
    const Seen s{id, inv["customer_id"].get<std::int64_t>(), inv["balance"].get<std::int64_t>(),
                 inv["total_kurang_bayar"].get<std::int64_t>()};
    seen.push_back(s);
    // A negative balance counts as 0, so an overpaid sale does not reduce what is owed on others.
    // Balances of 5000 and -1000 give a debt of 5000.
    owed[s.customer_id] += std::max<std::int64_t>(0, s.balance);
  }
  for (const auto& s : seen) {
    const std::string where = when + ", sale " + std::to_string(s.sale_id) + " of customer " +
                              std::to_string(s.customer_id);
    // Every sale of a customer must report the same debt, including the sales that are already
    // paid.
    EXPECT_EQ(s.debt, owed[s.customer_id]) << where;
    EXPECT_GE(s.debt, s.balance) << where;
    // Settled sales have nothing left to pay, so the payment form is only requested for sales with
    // an open balance.
    if (s.balance <= 0) continue;
    Resp form = api.get("/go-api/sales/" + std::to_string(s.sale_id) + "/payment-form");
    ASSERT_EQ(form.status, 200) << form.raw;
    const json& fd = form.body["data"];
    EXPECT_EQ(fd["total_kurang_bayar"], owed[s.customer_id]) << where;
    // The open sales offered in the form must add up to the debt. A missing sale, a foreign one or
    // one listed twice would change the sum.
    std::int64_t open = 0;
    for (const auto& o : fd["open_sales"]) open += o["balance"].get<std::int64_t>();
    EXPECT_EQ(open, owed[s.customer_id]) << where << ": open sales";
    // Has to stop before the next line, which reads the first element of the list.
    ASSERT_FALSE(fd["open_sales"].empty()) << where;
    EXPECT_EQ(fd["open_sales"][0]["id"], s.sale_id) << where << ": the sale itself comes first";
  }
}

// Runs the same comparison on the seeded data, after a sale with a remainder and after a later
// payment. Checking the seed first separates errors in the starting data from errors made by the
// two steps.
TEST_F(ShopTest, CustomerDebtIsTheSumOfTheCustomersSaleBalances) {
  expect_debts_match_sale_balances(*api_, "seeded shop");

  open_register();
  json product = ruvel::test::find_stocked_product(*api_, 2);
  ASSERT_TRUE(product.is_object());
  const auto price = product["unit_price"].get<std::int64_t>();
  // Two units are sold and one is paid for, so the debt of customer 3 has to grow by one unit
  // price.
  Resp sale = cash_sale(product, 2, price, "debt-sale", 3, ruvel::test::today_text());
  ASSERT_EQ(sale.status, 200) << sale.raw;
  const auto sale_id = sale.body["sale_id"].get<std::int64_t>();
  expect_debts_match_sale_balances(*api_, "after a sale with a remainder");

  // Pays half of what is left. The division drops a fraction: for a price of 1001 the payment is
  // 500 and 501 stay open, so the sale remains partly paid for the final comparison.
  Resp paid = api_->post_form("/go-api/sales/" + std::to_string(sale_id) + "/payments",
                              ruvel::test::form({{"sale_id", std::to_string(sale_id)},
                                                 {"amount-paid", std::to_string(price / 2)},
                                                 {"paid_by", "cash"},
                                                 {"reference_no", ""},
                                                 {"note", ""},
                                                 {"bank_mutation_token", ""},
                                                 {"bank_mutation_bypass", "0"},
                                                 {"bank_mutation_bypass_reason", ""},
                                                 {"allocations", ""}}),
                              "debt-payment");
  ASSERT_EQ(paid.status, 200) << paid.raw;
  expect_debts_match_sale_balances(*api_, "after a later payment");
}

// Reads the seeded expenses and sales without storing anything: the one write attempted here has
// to be refused.
TEST_F(ShopTest, ExpensesAndSalesList) {
  Resp form = api_->get("/go-api/expenses/form-data");
  ASSERT_EQ(form.body["success"], true);
  EXPECT_FALSE(form.body["data"]["categories"].empty());
  EXPECT_FALSE(form.body["data"]["pegawai"].empty());
  // A cash expense in category 2 with empty reference and note, sent while no register is open.
  // The test checks the refusal but not which rule led to it.
  Resp refused = api_->post_form(
      "/go-api/expenses",
      "category_id=2&warehouse_id=1&amount=5000&paid_by=cash&reference=&note=", "e0");
  EXPECT_EQ(refused.status, 422);
  // The range runs from 2000 to 2100 so that the seeded expenses fall inside it whatever today's
  // date is.
  Resp list =
      api_->get("/go-api/expenses?limit=100&offset=0&start_date=2000-01-01&end_date=2100-01-01");
  EXPECT_GE(list.body["data"].size(), 3u);
  EXPECT_GT(list.body["total_amount"].get<double>(), 0);

  // The encoded parameters read order[0][column]=1 and order[0][dir]=desc; brackets have to be
  // escaped in a URL.
  Resp sales = api_->get(
      "/go-api/"
      "sales?draw=1&start=0&length=25&order%5B0%5D%5Bcolumn%5D=1&order%5B0%5D%5Bdir%5D=desc&lite=1&"
      "include_payment_methods=1&payment_status=unpaid");
  ASSERT_TRUE(sales.body["data"].is_array());
  // An empty list would let the loop pass without checking anything.
  ASSERT_FALSE(sales.body["data"].empty());
  for (const auto& row : sales.body["data"]) {
    // "unpaid" works as a filter on open money, so the rows are tested for a balance above 0 and a
    // status other than "paid" instead of for one particular status.
    EXPECT_NE(row["payment_status"], "paid");
    EXPECT_GT(row["balance"].get<double>(), 0);
  }
}

}  // namespace
