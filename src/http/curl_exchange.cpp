/*
 * Runs one HTTPS request from handle set-up to a finished outcome. open() configures a libcurl
 * handle, the caller adds URL, headers, body and hooks, and perform() loops over the hops. During
 * a transfer libcurl calls back into on_header and on_body, which parse the head, run the head
 * check and store or forward the body. What they learn stays in members such as redirecting_ and
 * stop_text_, which perform() reads once the transfer returns. curl() is usable only after
 * load_curl() succeeded, so open() and origin_of() call that first.
 */
#include "http/curl_exchange.hpp"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace ruvel::http {
namespace {

// Compared with a counter that starts at zero, after a redirect has arrived: ten redirects are
// followed, and an eleventh ends the exchange.
constexpr long kMaxRedirects = 10;

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Line ends are cut only at the back, because libcurl delivers a header line with its CRLF: "
// text/html\r\n" becomes "text/html".
std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The system's hashed certificate directory, when libcurl was built to look there.
bool has_system_ca_directory(CURL* handle) {
  char* directory = nullptr;
  if (curl().easy_getinfo(handle, CURLINFO_CAPATH, &directory) != CURLE_OK ||
      directory == nullptr) {
    return false;
  }
  // The error_code overload gives false instead of throwing when the path cannot be examined.
  std::error_code error;
  return std::filesystem::is_directory(directory, error);
}

// Answers libcurl follows; 300, 304 and the rest are final.
bool is_followed_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Headers that carry the cashier's session: they stay with the origin they were meant for.
bool is_session_header(std::string_view line) {
  // The semicolon counts as an end too, because "Cookie;" is how libcurl spells a header with an
  // empty value.
  const std::string_view name = line.substr(0, line.find_first_of(":;"));
  return same_header_name(name, "authorization") || same_header_name(name, "x-authorization") ||
         same_header_name(name, "cookie");
}

// Parts arrive in lower case from url_part, so plain string equality is enough to compare them.
struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
};

std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned int flags) {
  char* value = nullptr;
  if (curl().url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) {
    return std::nullopt;
  }
  std::string text(value);
  // libcurl allocated this string for the caller, so it is released with libcurl's own function
  // once copied.
  curl().free_memory(value);
  for (char& c : text) {
    c = lower_ascii(c);
  }
  return text;
}

std::optional<Origin> origin_of(const std::string& text) {
  // same_origin is a free function that may run with no exchange open, so the library is loaded
  // here as well.
  std::string not_loaded;
  if (load_curl(not_loaded) == nullptr) {
    return std::nullopt;
  }
  const std::unique_ptr<CURLU, decltype(curl().url_cleanup)> url(curl().url(), curl().url_cleanup);
  if (!url || curl().url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  auto scheme = url_part(url.get(), CURLUPART_SCHEME, 0);
  auto host = url_part(url.get(), CURLUPART_HOST, 0);
  // The flag fills in the scheme's port when the URL has none, so an https URL without a port
  // equals the same one with :443.
  auto port = url_part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) {
    return std::nullopt;
  }
  return Origin{std::move(*scheme), std::move(*host), std::move(*port)};
}

}  // namespace

// A URL that does not parse counts as another origin, which makes prepare_redirect drop the
// session headers in case of doubt.
bool same_origin(const std::string& a, const std::string& b) {
  const auto first = origin_of(a);
  const auto second = origin_of(b);
  return first && second && first->scheme == second->scheme && first->host == second->host &&
         first->port == second->port;
}

bool same_header_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower_ascii(a[i]) != lower_ascii(b[i])) {
      return false;
    }
  }
  return true;
}

std::unique_ptr<CurlExchange> CurlExchange::open(const ExchangeLimits& limits, std::string& error) {
  if (load_curl(error) == nullptr) {
    return nullptr;
  }
  CURL* handle = curl().easy_init();
  if (handle == nullptr) {
    error = "failed to create the HTTP client";
    return nullptr;
  }
  // From here the exchange owns the handle, so the early return below also cleans it up.
  std::unique_ptr<CurlExchange> exchange(new CurlExchange(handle));
  // Keeps the first failure and skips the options after it, so one test at the end covers the
  // whole set-up. easy_setopt is variadic: a value must already have the exact type libcurl reads,
  // hence 1L and the casts to long.
  CURLcode failed = CURLE_OK;
  const auto apply = [&](CURLoption option, auto value) {
    if (failed == CURLE_OK) {
      failed = curl().easy_setopt(handle, option, value);
    }
  };
  // The handle now holds a pointer into this object, as it does for the callback data below; the
  // object must therefore stay at one address, which the deleted moves ensure.
  apply(CURLOPT_ERRORBUFFER, exchange->error_buffer_.data());
  // Worker threads must not get signals from name resolution.
  apply(CURLOPT_NOSIGNAL, 1L);
  // Every hop, redirects included, must be TLS: a request (and its bearer token) never goes
  // out over plain HTTP. Redirects are followed in perform(), not by libcurl.
  apply(CURLOPT_PROTOCOLS_STR, "https");
  if (has_system_ca_directory(handle)) {
    // The same system store, read by subject hash: loading the whole bundle into every new
    // handle costs most of a short call.
    apply(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
  }
  apply(CURLOPT_SSL_VERIFYPEER, 1L);
  apply(CURLOPT_SSL_VERIFYHOST, 2L);
  apply(CURLOPT_FORBID_REUSE, 1L);
  apply(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (limits.connect_timeout.count() > 0) {
    apply(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_timeout.count()));
  }
  // Not set on the handle here: apply_remaining_time() works out a fresh limit before each hop.
  exchange->total_timeout_ = limits.total_timeout;
  if (limits.stall_timeout.count() > 0) {
    // Together these two abort the transfer when it stays below one byte per second for the given
    // number of seconds.
    apply(CURLOPT_LOW_SPEED_LIMIT, 1L);
    apply(CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall_timeout.count()));
  }
  apply(CURLOPT_HEADERFUNCTION, &CurlExchange::on_header);
  apply(CURLOPT_HEADERDATA, static_cast<void*>(exchange.get()));
  apply(CURLOPT_WRITEFUNCTION, &CurlExchange::on_body);
  apply(CURLOPT_WRITEDATA, static_cast<void*>(exchange.get()));
  if (failed != CURLE_OK) {
    error = curl().easy_strerror(failed);
    return nullptr;
  }
  return exchange;
}

// The handle goes first because it still refers to the header list and the form.
CurlExchange::~CurlExchange() {
  curl().easy_cleanup(handle_);
  curl().slist_free_all(headers_);
  form_.reset();
}

bool CurlExchange::set_url(const std::string& url) {
  // Kept as the current hop's address, against which prepare_redirect compares the next origin.
  url_ = url;
  return curl().easy_setopt(handle_, CURLOPT_URL, url.c_str()) == CURLE_OK;
}

// Only records the line; libcurl sees it when apply_headers() builds the list for a hop.
bool CurlExchange::add_header_line(const std::string& line) {
  header_lines_.push_back(line);
  return true;
}

// Rebuilds the list from the recorded lines for each hop, so session headers can vanish once
// tokens_dropped_ is set.
bool CurlExchange::apply_headers() {
  curl_slist* list = nullptr;
  for (const auto& line : header_lines_) {
    if (tokens_dropped_ && is_session_header(line)) {
      continue;
    }
    // On failure slist_append returns null and leaves the old list alone, so that list still has
    // to be freed here.
    curl_slist* grown = curl().slist_append(list, line.c_str());
    if (grown == nullptr) {
      curl().slist_free_all(list);
      return false;
    }
    list = grown;
  }
  if (curl().easy_setopt(handle_, CURLOPT_HTTPHEADER, list) != CURLE_OK) {
    curl().slist_free_all(list);
    return false;
  }
  // The previous list may be freed only now that the handle points to the new one.
  curl().slist_free_all(headers_);
  headers_ = list;
  return true;
}

// The total limit covers the whole chain of redirects, not each hop.
bool CurlExchange::apply_remaining_time() {
  if (total_timeout_.count() <= 0) {
    return true;
  }
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started_);
  // With a total of 30000 ms and 12000 ms spent on earlier hops, the next hop gets 18000 ms.
  const auto left = total_timeout_ - spent;
  // Zero must not reach libcurl, which reads it as no limit at all.
  if (left.count() <= 0) {
    return false;
  }
  return curl().easy_setopt(handle_, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count())) ==
         CURLE_OK;
}

// The next hop: another origin loses the session headers for the rest of the chain; the
// method changes as browsers change it (303, and a POST answered with 301 or 302, become GET).
bool CurlExchange::prepare_redirect(long status) {
  // libcurl resolves a relative Location against the current URL and keeps the string itself, so
  // it is copied and not freed.
  char* target = nullptr;
  if (curl().easy_getinfo(handle_, CURLINFO_REDIRECT_URL, &target) != CURLE_OK ||
      target == nullptr) {
    return false;
  }
  const std::string next = target;
  if (!same_origin(url_, next)) {
    tokens_dropped_ = true;
  }
  char* method = nullptr;
  curl().easy_getinfo(handle_, CURLINFO_EFFECTIVE_METHOD, &method);
  const std::string_view used = method != nullptr ? method : "GET";
  // A PUT answered with 302 stays a PUT, while the same PUT answered with 303 becomes a GET; HEAD
  // stays HEAD throughout.
  if ((status == 303 && used != "HEAD") || ((status == 301 || status == 302) && used == "POST")) {
    // A custom method name would override the GET chosen next, so it is cleared first.
    if (curl().easy_setopt(handle_, CURLOPT_CUSTOMREQUEST, nullptr) != CURLE_OK ||
        curl().easy_setopt(handle_, CURLOPT_HTTPGET, 1L) != CURLE_OK) {
      return false;
    }
  }
  return set_url(next);
}

void CurlExchange::set_body_limit(std::size_t max_bytes, std::string too_large_text) {
  body_limit_ = max_bytes;
  too_large_text_ = std::move(too_large_text);
}

// libcurl takes a return value other than the length as an order to abort the transfer. Exceptions
// are caught here because they must not unwind through libcurl's C code; their text ends up in
// stop_text_.
std::size_t CurlExchange::on_header(char* data, std::size_t size, std::size_t count, void* self) {
  const std::size_t length = size * count;
  try {
    return static_cast<CurlExchange*>(self)->take_header_line({data, length}) ? length : 0;
  } catch (const std::exception& e) {
    static_cast<CurlExchange*>(self)->stop_text_ = e.what();
    return 0;
  }
}

// Same contract as on_header: an exception from the sink or from growing the body becomes the stop
// text.
std::size_t CurlExchange::on_body(char* data, std::size_t size, std::size_t count, void* self) {
  const std::size_t length = size * count;
  try {
    return static_cast<CurlExchange*>(self)->take_body({data, length}) ? length : 0;
  } catch (const std::exception& e) {
    static_cast<CurlExchange*>(self)->stop_text_ = e.what();
    return 0;
  }
}

bool CurlExchange::take_header_line(std::string_view line) {
  if (starts_with(line, "HTTP/")) {
    // A new answer in the chain (interim, redirect or final) starts here.
    head_ = {};
    in_head_ = true;
    location_seen_ = false;
    return true;
  }
  if (!in_head_) {
    return true;  // trailers after a chunked body
  }
  if (line == "\r\n" || line == "\n") {
    in_head_ = false;
    long status = 0;
    curl().easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) {
      return true;  // interim answer
    }
    // A redirect status without a Location value falls through and counts as the final answer.
    if (is_followed_redirect(status) && location_seen_) {
      redirecting_ = true;  // its body is dropped; perform() takes the next hop
      return true;
    }
    head_.status = status;
    // Set before the check runs; perform() uses it to tell a failure in the body from one before
    // the head.
    final_head_seen_ = true;
    if (check_) {
      stop_text_ = check_(head_);
      if (stop_text_) {
        return false;
      }
    }
    return true;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) {
    return true;
  }
  const std::string_view name = line.substr(0, colon);
  const std::string_view value = trim_blanks(line.substr(colon + 1));
  if (same_header_name(name, "content-type") && !head_.content_type) {
    head_.content_type = std::string(value);
  } else if (same_header_name(name, "location") && !value.empty()) {
    location_seen_ = true;
  }
  return true;
}

bool CurlExchange::take_body(std::string_view bytes) {
  if (redirecting_) {
    return true;
  }
  // With a sink the bytes are never stored, so the body limit does not apply.
  if (sink_) {
    stop_text_ = sink_(bytes);
    return !stop_text_;
  }
  // Written as a subtraction so that the sum cannot overflow; body_ grows only after passing this
  // test and so stays within the limit. With a limit of 100 and 90 bytes kept, 10 more fit and 11
  // stop the exchange.
  if (body_limit_ && bytes.size() > *body_limit_ - body_.size()) {
    stop_text_ = too_large_text_;
    return false;
  }
  body_.append(bytes);
  return true;
}

// Prefers the detailed text of the current hop and falls back to libcurl's general text for the
// code.
std::string CurlExchange::describe(CURLcode code) const {
  if (error_buffer_[0] != '\0') {
    return {error_buffer_.data()};
  }
  return curl().easy_strerror(code);
}

ExchangeOutcome CurlExchange::perform() {
  ExchangeOutcome outcome;
  started_ = std::chrono::steady_clock::now();
  CURLcode code = CURLE_OK;
  for (long hops = 0;; ++hops) {
    // The early returns in this loop leave the outcome's kind at its default, kFailedBeforeHead.
    if (!apply_headers()) {
      outcome.error = "failed to set the request headers";
      return outcome;
    }
    if (!apply_remaining_time()) {
      outcome.error =
          "Operation timed out after " + std::to_string(total_timeout_.count()) + " milliseconds";
      return outcome;
    }
    // State of a single hop is reset; tokens_dropped_ and started_ carry over through the chain.
    head_ = {};
    in_head_ = false;
    location_seen_ = false;
    redirecting_ = false;
    error_buffer_[0] = '\0';
    code = curl().easy_perform(handle_);
    if (code != CURLE_OK || !redirecting_ || stop_text_) {
      break;
    }
    if (hops == kMaxRedirects) {
      outcome.error = "Maximum (" + std::to_string(kMaxRedirects) + ") redirects followed";
      return outcome;
    }
    long status = 0;
    curl().easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    if (!prepare_redirect(status)) {
      outcome.error = "the redirect names no usable URL";
      return outcome;
    }
  }
  // A transfer can succeed without a final head having been parsed; the status then comes from the
  // handle, and the head check still gets its say.
  if (code == CURLE_OK && !final_head_seen_) {
    curl().easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &head_.status);
    final_head_seen_ = true;
    if (check_) {
      stop_text_ = check_(head_);
    }
  }
  outcome.head = head_;
  // Tested before the code, because a callback that stops the transfer also makes libcurl report
  // an error, which would hide the real reason.
  if (stop_text_) {
    outcome.kind = ExchangeOutcome::Kind::kStopped;
    outcome.error = *stop_text_;
    return outcome;
  }
  if (code != CURLE_OK) {
    outcome.kind = final_head_seen_ ? ExchangeOutcome::Kind::kFailedReadingBody
                                    : ExchangeOutcome::Kind::kFailedBeforeHead;
    outcome.error = describe(code);
    return outcome;
  }
  outcome.kind = ExchangeOutcome::Kind::kAnswered;
  // The body is moved out, so the exchange no longer holds it afterwards.
  outcome.body = std::move(body_);
  return outcome;
}

}  // namespace ruvel::http
