// Starts the real backend binary on a free port with a temporary data
// directory and talks to it over HTTPS, verifying against the test CA.
#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ruvel::test {

using json = nlohmann::json;

// Directory with ca.crt, server.crt and server.key: $RUVEL_TEST_CA_DIR, else one
// made here with openssl (not added to any trust store). Empty when impossible.
std::string ca_dir();

class Backend {
 public:
  explicit Backend(const std::vector<std::string>& extra_args = {});
  ~Backend();
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  [[nodiscard]] bool running() const { return port_ > 0; }
  [[nodiscard]] const std::string& url() const { return url_; }
  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] std::unique_ptr<httplib::SSLClient> client() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string url_;
  std::string data_dir_;
  std::string error_;
};

struct Resp {
  int status = 0;  // 0: no answer (connection failed or dropped)
  json body;
  std::string raw;
  httplib::Headers headers;
  [[nodiscard]] std::string message() const {
    return body.is_object() && body.contains("message") && body["message"].is_string()
               ? body["message"].get<std::string>()
               : std::string();
  }
};

std::string form(const std::vector<std::pair<std::string, std::string>>& fields);

// A signed-in cashier.
class Api {
 public:
  explicit Api(const Backend& backend);
  Resp login(const std::string& user, const std::string& password, const std::string& device,
             const std::string& app_key = "rvl-desk-01");
  Resp refresh(const std::string& long_lived_token);

  Resp get(const std::string& path, const std::string& bearer_header = "Authorization");
  Resp post_form(const std::string& path, const std::string& body, const std::string& key = "");
  Resp post_json(const std::string& path, const json& body, const std::string& key = "");
  Resp patch_form(const std::string& path, const std::string& body, const std::string& key = "");
  Resp del(const std::string& path, const std::string& key = "");
  Resp post_multipart(const std::string& path, const httplib::MultipartFormDataItems& items,
                      const std::string& key = "");
  // Test controls (no auth).
  Resp control(const std::string& method, const std::string& path, const json& body = nullptr);

  std::string token;   // long-lived
  std::string access;  // short-lived

 private:
  Resp send(const std::string& method, const std::string& path, const std::string& body,
            const std::string& content_type, const httplib::Headers& headers);
  httplib::Headers auth(const std::string& header = "") const;
  std::unique_ptr<httplib::SSLClient> cli_;
};

// Helpers for the demo shop.
json find_stocked_product(Api& api, double min_stock, int warehouse = 1);
json product_detail(Api& api, std::int64_t id, int warehouse = 1);
json sale_line(const json& detail, double qty);
std::string sale_form(const json& lines, const json& payments, std::int64_t customer = 1,
                      const std::string& due_date = "", const std::string& delete_id = "");
std::vector<std::pair<std::string, std::string>> sale_fields(const json& lines,
                                                             const json& payments,
                                                             std::int64_t customer = 1,
                                                             const std::string& due_date = "");
std::string tiny_png();
std::string today_text();

}  // namespace ruvel::test
