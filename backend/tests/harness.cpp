/*
 * Starts a backend process on a free local port with a throwaway data directory, then talks to it
 * over verified TLS. A Backend must have started and learned its port before an Api is built from
 * it, because the Api takes its HTTPS client at construction. Logging in through the Api stores
 * the tokens that later authorized calls send as bearer headers. The free functions turn product
 * records into sale lines, then into form fields and an encoded body that can be posted through
 * the Api.
 */
#include "harness.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

namespace ruvel::test {

namespace fs = std::filesystem;

// Returns the directory holding ca.crt, server.crt and server.key, or an empty string when
// generating them fails. Backend start-up and every client() call both come here, so they must
// resolve to the same directory for verification to succeed.
std::string ca_dir() {
  // A non-empty override is returned as it stands, without checking that the files are there.
  if (const char* env = std::getenv("RUVEL_TEST_CA_DIR"); env && *env) return env;
  // The user id in the name gives each user a separate directory under the shared temp path.
  fs::path dir = fs::temp_directory_path() / ("ruvel-backend-test-ca-" + std::to_string(getuid()));
  if (fs::exists(dir / "server.crt") && fs::exists(dir / "server.key") &&
      fs::exists(dir / "ca.crt")) {
    return dir.string();
  }
  fs::create_directories(dir);
  std::string d = dir.string();
  std::string cmd =
      "cd '" + d +
      "' && openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj '/CN=Ruvel backend test CA' "
      "-keyout ca.key -out ca.crt -addext 'basicConstraints=critical,CA:TRUE' -addext "
      "'keyUsage=critical,keyCertSign,cRLSign' 2>/dev/null && openssl req -newkey rsa:2048 -nodes "
      "-subj '/CN=localhost' -keyout server.key -out server.csr 2>/dev/null && printf "
      "'subjectAltName=IP:127.0.0.1,DNS:localhost\\nbasicConstraints=CA:FALSE\\nextendedKeyUsage="
      "serverAuth\\n' > server.ext && openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key "
      "-CAcreateserial -days 30 -extfile server.ext -out server.crt 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  return d;
}

// Failures are recorded in error_ instead of thrown, so the object still gets destroyed normally
// and the destructor cleans up whatever had been created by then.
Backend::Backend(const std::vector<std::string>& extra_args) {
  std::string ca = ca_dir();
  if (ca.empty()) {
    error_ = "no test certificate: set RUVEL_TEST_CA_DIR or install openssl";
    return;
  }
  // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/ruvel-backend-test-XXXXXX";
  if (!mkdtemp(tmpl)) {
    error_ = "mkdtemp failed";
    return;
  }
  data_dir_ = tmpl;
  // Port 0 leaves the choice of port to the system; the actual number is read back from the URL
  // the backend prints.
  std::vector<std::string> args = {RUVEL_BACKEND_BIN,  "--port",  "0",
                                   "--data",           data_dir_, "--cert",
                                   ca + "/server.crt", "--key",   ca + "/server.key"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  int out[2];
  if (pipe(out) != 0) {
    error_ = "pipe failed";
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // The child's standard output becomes the write end of the pipe, after which both original
    // descriptors are redundant.
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    // The pointers refer into the strings of args, which stay alive until execv replaces the
    // process. execv needs the trailing null pointer to find the end of the list.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit skips the exit handlers and stdio buffers inherited from
    // the parent, which exit would run and flush a second time.
    _exit(127);
  }
  // While the parent holds its own write end, read can never report end of file, so a child that
  // dies early would only be noticed at the deadline.
  close(out[1]);
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Output may arrive in pieces, so chunks are collected until a newline shows up. The 200 ms poll
  // keeps the 20 second deadline checked even when nothing is printed, and a read of zero bytes
  // means the child closed its output.
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 200) > 0) {
      char buf[256];
      ssize_t n = read(out[0], buf, sizeof(buf));
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
    }
  }
  close(out[0]);
  auto nl = line.find('\n');
  // rfind with position 0 can only match at the start, so this is a prefix test.
  if (nl == std::string::npos || line.rfind("https://127.0.0.1:", 0) != 0) {
    error_ = "backend did not print its URL (got: " + line + ")";
    return;
  }
  url_ = line.substr(0, nl);
  port_ = static_cast<int>(std::strtol(url_.substr(url_.rfind(':') + 1).c_str(), nullptr, 10));
}

// Asks the process to stop, polls for up to about 2.5 seconds (50 tries, 50 ms apart), then kills
// it. Either way it is reaped before the data directory goes, so it can't still be writing there.
Backend::~Backend() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // Marks the child as reaped, so the SIGKILL branch below is skipped and no signal goes to
        // a process id that may have been reused.
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  if (!data_dir_.empty()) {
    // The error_code overload reports file system errors through ec instead of throwing out of a
    // destructor.
    std::error_code ec;
    fs::remove_all(data_dir_, ec);
  }
}

// Each call builds a separate client for the current port, so it is only useful once the
// constructor has parsed one.
std::unique_ptr<httplib::SSLClient> Backend::client() const {
  auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port_);
  c->set_ca_cert_path((ca_dir() + "/ca.crt").c_str());
  c->enable_server_certificate_verification(true);
  // Paths go out exactly as given, so callers must percent-encode query values themselves.
  c->set_url_encode(false);
  c->set_keep_alive(true);
  c->set_tcp_nodelay(true);
  c->set_read_timeout(std::chrono::seconds(20));
  c->set_connection_timeout(std::chrono::seconds(5));
  return c;
}

// Encodes fields in the given order as application/x-www-form-urlencoded. For example, the pair q
// and "a b&c" becomes "q=a+b%26c".
std::string form(const std::vector<std::pair<std::string, std::string>>& fields) {
  auto enc = [](const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Iterating as unsigned char keeps bytes above 127 non-negative, which both isalnum and the
    // hex table index require. UTF-8 text is therefore escaped byte by byte.
    for (unsigned char c : s) {
      if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
        out.push_back(static_cast<char>(c));
      } else if (c == ' ') {
        out.push_back('+');
      } else {
        out.push_back('%');
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
      }
    }
    return out;
  };
  std::string out;
  for (const auto& [k, v] : fields) {
    if (!out.empty()) out.push_back('&');
    out += enc(k) + "=" + enc(v);
  }
  return out;
}

Api::Api(const Backend& backend) : cli_(backend.client()) {}

// An empty name or "both" puts the access token in two headers; another name puts it in that
// header alone, so one header can be exercised at a time.
httplib::Headers Api::auth(const std::string& header) const {
  httplib::Headers h{{"Accept", "application/json"}};
  if (header.empty() || header == "both") {
    h.emplace("Authorization", "Bearer " + access);
    h.emplace("X-Authorization", "Bearer " + access);
  } else {
    h.emplace(header, "Bearer " + access);
  }
  return h;
}

// Common path for requests other than multipart ones. Transport failures and unsupported methods
// both come back as a default-constructed Resp.
Resp Api::send(const std::string& method, const std::string& path, const std::string& body,
               const std::string& content_type, const httplib::Headers& headers) {
  // Starts as a failed result, so a method that matches no branch is handled like a failed
  // request.
  httplib::Result r(nullptr, httplib::Error::Unknown);
  if (method == "GET") {
    r = cli_->Get(path, headers);
  } else if (method == "POST") {
    r = cli_->Post(path, headers, body, content_type);
  } else if (method == "PATCH") {
    r = cli_->Patch(path, headers, body, content_type);
  } else if (method == "DELETE") {
    r = body.empty() ? cli_->Delete(path, headers)
                     : cli_->Delete(path, headers, body, content_type);
  }
  Resp out;
  if (!r) return out;
  out.status = r->status;
  out.raw = r->body;
  out.headers = r->headers;
  // With exceptions off, invalid JSON yields a discarded value. It is turned into null so callers
  // can test the type as usual, while raw keeps the original text.
  out.body = json::parse(r->body, nullptr, false);
  if (out.body.is_discarded()) out.body = nullptr;
  return out;
}

// The app key and device go out both as headers and as form fields. Tokens change only on a 200
// reply with a data member, so a rejected login leaves the earlier ones in place.
Resp Api::login(const std::string& user, const std::string& password, const std::string& device,
                const std::string& app_key) {
  httplib::Headers h{
      {"Accept", "application/json"}, {"X-App-Secret", app_key}, {"X-Device-ID", device}};
  Resp r = send("POST", "/go-api/auth/login",
                form({{"username", user},
                      {"password", password},
                      {"app_secret", app_key},
                      {"device_id", device}}),
                "application/x-www-form-urlencoded", h);
  if (r.status == 200 && r.body.is_object() && r.body.contains("data")) {
    token = r.body["data"].value("token", "");
    access = r.body["data"].value("access_token", "");
  }
  return r;
}

// Authorizes with the token passed in, not the stored access token. The reply is only returned;
// the stored tokens stay as they were.
Resp Api::refresh(const std::string& long_lived_token) {
  httplib::Headers h{{"Accept", "application/json"},
                     {"Authorization", "Bearer " + long_lived_token},
                     {"X-Authorization", "Bearer " + long_lived_token}};
  return send("POST", "/go-api/auth/refresh", "", "", h);
}

Resp Api::get(const std::string& path, const std::string& bearer_header) {
  return send("GET", path, "", "", auth(bearer_header));
}

// The body must already be encoded, for instance by form() or sale_form(). An empty key omits the
// Idempotency-Key header altogether.
Resp Api::post_form(const std::string& path, const std::string& body, const std::string& key) {
  auto h = auth();
  if (!key.empty()) h.emplace("Idempotency-Key", key);
  return send("POST", path, body, "application/x-www-form-urlencoded; charset=UTF-8", h);
}

Resp Api::post_json(const std::string& path, const json& body, const std::string& key) {
  auto h = auth();
  if (!key.empty()) h.emplace("Idempotency-Key", key);
  return send("POST", path, body.dump(), "application/json", h);
}

Resp Api::patch_form(const std::string& path, const std::string& body, const std::string& key) {
  auto h = auth();
  if (!key.empty()) h.emplace("Idempotency-Key", key);
  return send("PATCH", path, body, "application/x-www-form-urlencoded", h);
}

Resp Api::del(const std::string& path, const std::string& key) {
  auto h = auth();
  if (!key.empty()) h.emplace("Idempotency-Key", key);
  return send("DELETE", path, "", "", h);
}

// Calls the client directly because send() takes a ready-made body string, whereas here httplib
// assembles the parts and their boundary. The reply is mapped the same way as in send().
Resp Api::post_multipart(const std::string& path, const httplib::MultipartFormDataItems& items,
                         const std::string& key) {
  auto h = auth();
  if (!key.empty()) h.emplace("Idempotency-Key", key);
  auto r = cli_->Post(path, h, items);
  Resp out;
  if (!r) return out;
  out.status = r->status;
  out.raw = r->body;
  out.headers = r->headers;
  out.body = json::parse(r->body, nullptr, false);
  if (out.body.is_discarded()) out.body = nullptr;
  return out;
}

// Sends no bearer token. Null means no body and no content type, whereas an empty JSON object is
// sent as "{}".
Resp Api::control(const std::string& method, const std::string& path, const json& body) {
  httplib::Headers h{{"Accept", "application/json"}};
  return send(method, path, body.is_null() ? "" : body.dump(),
              body.is_null() ? "" : "application/json", h);
}

// Gives null when the status is not 200, and also when the reply object has no item member.
json product_detail(Api& api, std::int64_t id, int warehouse) {
  Resp r = api.get("/go-api/pos/product-detail?product_id=" + std::to_string(id) +
                   "&include_history=0&warehouse_id=" + std::to_string(warehouse));
  return r.status == 200 ? r.body["item"] : json();
}

// Takes the first listed product that meets all the conditions and returns its detail record
// instead of the list row, since that is the shape sale_line() reads. Returns null if nothing
// matches or the reply is not an array.
json find_stocked_product(Api& api, double min_stock, int warehouse) {
  Resp r = api.get("/go-api/pos/desktop/products?warehouse_id=" + std::to_string(warehouse));
  if (!r.body.is_array()) return nullptr;
  for (const auto& p : r.body) {
    if (p["txn_kind"] == "" && p["available_stock"].is_number() &&
        p["available_stock"].get<double>() >= min_stock && p["promotion"] == 0) {
      return product_detail(api, p["id"].get<std::int64_t>(), warehouse);
    }
  }
  return nullptr;
}

// Expects a non-null product detail with a numeric unit_price. With no discount or tax, all three
// price fields are equal and the subtotal is simply price times quantity: 5000 and 3 give 15000.
json sale_line(const json& d, double qty) {
  double price = d["unit_price"].get<double>();
  return {{"product_id", d["id"]},
          {"product_code", d["code"]},
          {"product_name", d["name"]},
          {"product_type", d["product_type"]},
          {"txn_kind", d["txn_kind"]},
          {"option_id", nullptr},
          {"quantity", qty},
          {"unit_quantity", qty},
          {"unit_price", price},
          {"net_unit_price", price},
          {"real_unit_price", price},
          {"fee", d["fee"]},
          {"admin", d["admin"]},
          {"cost_price", d["cost_price"]},
          {"tax_rate_id", nullptr},
          {"discount", 0},
          {"item_discount", 0},
          {"item_tax", 0},
          {"subtotal", price * qty},
          {"serial_no", ""},
          {"expired_product", ""},
          {"konversi", d["konversi"]},
          {"product_unit_id", d["product_unit_id"]},
          {"product_unit_code", d["product_unit_code"]},
          {"available_units", d["available_units"]}};
}

// Returns the fields unencoded, so a caller can alter or add some before passing them to form().
// The totals are derived from the lines and payments, keeping them in step with the JSON sent
// beside them.
std::vector<std::pair<std::string, std::string>> sale_fields(const json& lines,
                                                             const json& payments,
                                                             std::int64_t customer,
                                                             const std::string& due_date) {
  double total = 0;
  double qty = 0;
  for (const auto& l : lines) {
    total += l["subtotal"].get<double>();
    qty += l["unit_quantity"].get<double>();
  }
  double paid = 0;
  for (const auto& p : payments) paid += p["amount"].get<double>();
  // Drops the fraction, so 2.5 is sent as "2"; the JSON in products and payments keeps the full
  // value.
  auto n = [](double v) { return std::to_string(static_cast<long long>(v)); };
  std::string c = std::to_string(customer);
  std::vector<std::pair<std::string, std::string>> f = {
      {"customer", c},
      {"customer_id", c},
      {"warehouse", "1"},
      {"warehouse_id", "1"},
      {"biller", "1"},
      {"biller_id", "1"},
      {"pegawai", ""},
      {"pos", "1"},
      {"pos_note", ""},
      {"staff_note", ""},
      {"order_discount_id", ""},
      {"sale_status", "completed"},
      {"order_discount", "0"},
      {"order_tax", "0"},
      {"shipping", "0"},
      {"products", lines.dump()},
      {"payments", payments.dump()},
      {"total_items", std::to_string(lines.size())},
      {"total_quantity", n(qty)},
      {"total", n(total)},
      {"grand_total", n(total)},
      {"total_discount", "0"},
      {"total_tax", "0"},
      {"payment_status", paid >= total ? "paid"
                         : paid > 0    ? "partial"
                                       : "due"},
      {"paid", n(paid)}};
  if (!due_date.empty()) f.emplace_back("due_date", due_date);
  return f;
}

// Adds delete_id only when one is given, then encodes everything into a body ready for
// post_form().
std::string sale_form(const json& lines, const json& payments, std::int64_t customer,
                      const std::string& due_date, const std::string& delete_id) {
  auto f = sale_fields(lines, payments, customer, due_date);
  if (!delete_id.empty()) f.emplace_back("delete_id", delete_id);
  return form(f);
}

std::string tiny_png() {
  // 1x1 red pixel.
  static const unsigned char png[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
      0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
      0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x08,
      0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xdd, 0x8d,
      0xb0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  // The explicit length is needed because the image contains zero bytes, at which a plain C string
  // conversion would stop.
  return {reinterpret_cast<const char*>(png), sizeof(png)};
}

// Uses the local time zone, so the date can differ from the UTC date around midnight. The text
// takes 10 characters plus the terminator, which fits the 16-byte buffer.
std::string today_text() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof(buf), "%Y-%m-%d", &tm);
  return buf;
}

}  // namespace ruvel::test
