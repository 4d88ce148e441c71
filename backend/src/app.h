// The demo backend's shared state and the plumbing every route file uses:
// options, the database under one lock, request parsing, errors and replies.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "db.h"
#include "test_controls.h"
#include "util.h"

namespace ruvel {

struct Options {
  int port = 0;
  std::string data_dir;
  std::string cert;
  std::string key;
  std::string app_key = "rvl-desk-01";
  int access_ttl = 900;  // seconds
  bool test_controls = false;
  int seed_products = 0;         // 0: the demo assortment (about 300 products)
  int reservation_minutes = 30;  // bank-mutation reservations
  int idempotency_hours = 48;    // kept at least 24 h
};

// A refusal: becomes { success: false, message, error } with the status.
struct ApiError {
  int status;
  std::string message;
  std::string code;
};

[[noreturn]] inline void refuse(int status, std::string message, std::string code = "") {
  throw ApiError{status, std::move(message), std::move(code)};
}

struct User {
  std::int64_t id = 0;
  std::int64_t session_id = 0;
  std::string username;
  std::string first_name;
  std::string last_name;
  std::string email;
  std::int64_t warehouse_id = 0;
  std::int64_t biller_id = 0;
  [[nodiscard]] std::string full_name() const { return trim(first_name + " " + last_name); }
};

struct FilePart {
  std::string name;
  std::string filename;
  std::string content_type;
  std::string content;
};

// Everything a handler reads from the request, already decoded.
struct Input {
  std::multimap<std::string, std::string> query;
  std::multimap<std::string, std::string> form;  // url-encoded body or multipart text parts
  std::vector<FilePart> files;                   // multipart parts with a file name
  json body;                                     // JSON body (null otherwise)
  std::string raw;
  bool multipart = false;

  [[nodiscard]] bool has(const std::string& name) const;
  // Form field first, then query parameter, then JSON member.
  [[nodiscard]] std::string get(const std::string& name, const std::string& fallback = "") const;
  [[nodiscard]] std::string q(const std::string& name, const std::string& fallback = "") const;
  [[nodiscard]] const FilePart* file(const std::string& name) const;
};

struct Reply {
  int status = 200;
  json body;
  std::string raw;  // binary answer when content_type is set
  std::string content_type;
  httplib::Headers headers;
};

class App;

// Product names kept in memory for substring search (rebuilt after a reset).
struct ProductKey {
  std::int64_t id;
  std::string name_lc;
  std::string code;
  int featured;
  std::int64_t views;
};

struct Ctx {
  App& app;
  const httplib::Request& req;
  Input in;
  User user;
  std::string base_url;  // "https://" + Host of the request
  [[nodiscard]] std::string match(size_t i) const {
    return i < req.matches.size() ? req.matches[i].str() : std::string();
  }
  [[nodiscard]] std::int64_t match_id(size_t i) const { return to_i64(match(i), 0); }
};

using Handler = std::function<Reply(Ctx&)>;

enum RouteFlags : unsigned {
  kPublic = 0,
  kAuth = 1,          // access token required
  kRefreshToken = 2,  // long-lived token required (the refresh call)
  kControl = 4        // test control: no lock, no transaction, not recorded, no faults
};

class App {
 public:
  explicit App(Options options);

  Options opt;
  Db db;
  std::mutex mu;  // one lock around every use of the database
  std::string secret;
  TestControls tc;
  std::vector<ProductKey> product_index;  // guarded by mu
  bool product_index_valid = false;

  // Opens DIR/ruvel-demo.sqlite, creates the schema, seeds on first start.
  void open();
  // Drops everything and seeds the demo shop again (test control).
  void reset_to_seed();
  // Keeps the bank statement current: lines for today and yesterday (caller holds mu).
  void top_up_bank_statement_locked();

  void install_routes(httplib::Server& server);

  void get(httplib::Server& server, const std::string& pattern, Handler handler,
           unsigned flags = kAuth);
  void write(httplib::Server& server, const std::string& method, const std::string& pattern,
             Handler handler, unsigned flags = kAuth);

  // Tokens (auth.cpp).
  std::string make_access_token(const User& user);
  User user_from_access_token(const std::string& token);
  User user_from_refresh_token(const std::string& token);

 private:
  void serve(const httplib::Request& req, httplib::Response& res, const Handler& handler,
             unsigned flags, const httplib::ContentReader* reader);
};

// Route groups, one file each.
void routes_auth(App& app, httplib::Server& server);
void routes_config(App& app, httplib::Server& server);
void routes_customers(App& app, httplib::Server& server);
void routes_products(App& app, httplib::Server& server);
void routes_pos_sales(App& app, httplib::Server& server);
void routes_bank(App& app, httplib::Server& server);
void routes_sales_history(App& app, httplib::Server& server);
void routes_register(App& app, httplib::Server& server);
void routes_expenses(App& app, httplib::Server& server);
void routes_media(App& app, httplib::Server& server);
void routes_test_controls(App& app, httplib::Server& server);

// Schema and seed (seed.cpp).
void create_schema(Db& db);
void seed_demo(Db& db, int product_count);
void seed_bank_statement(Db& db, const std::string& date);
std::string password_hash_for_seed(const std::string& salt, const std::string& password);

// Success envelope helper.
inline Reply ok(json data, const std::string& message = "") {
  json body = {{"success", true}, {"status", "success"}};
  if (!message.empty()) body["message"] = message;
  if (!data.is_null()) body["data"] = std::move(data);
  return {200, std::move(body), {}, {}, {}};
}
inline Reply plain(json body, int status = 200) { return {status, std::move(body), {}, {}, {}}; }

}  // namespace ruvel
