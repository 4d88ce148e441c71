#include "http/curl_exchange.hpp"

#include <exception>
#include <filesystem>
#include <mutex>

namespace ruvel::http {
namespace {

constexpr long kMaxRedirects = 10;

void init_library_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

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
  if (curl_easy_getinfo(handle, CURLINFO_CAPATH, &directory) != CURLE_OK || directory == nullptr) {
    return false;
  }
  std::error_code error;
  return std::filesystem::is_directory(directory, error);
}

template <typename Value>
bool set_option(CURL* handle, CURLoption option, Value value) {
  return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

}  // namespace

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
  init_library_once();
  CURL* handle = curl_easy_init();
  if (handle == nullptr) {
    error = "failed to create the HTTP client";
    return nullptr;
  }
  std::unique_ptr<CurlExchange> exchange(new CurlExchange(handle));
  CURLcode failed = CURLE_OK;
  const auto apply = [&](CURLoption option, auto value) {
    if (failed == CURLE_OK) {
      failed = curl_easy_setopt(handle, option, value);
    }
  };
  apply(CURLOPT_ERRORBUFFER, exchange->error_buffer_.data());
  // Worker threads must not get signals from name resolution.
  apply(CURLOPT_NOSIGNAL, 1L);
  apply(CURLOPT_PROTOCOLS_STR, "https");
  // A redirect must not carry the request (and its bearer token) over plain HTTP.
  apply(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  apply(CURLOPT_FOLLOWLOCATION, 1L);
  apply(CURLOPT_MAXREDIRS, kMaxRedirects);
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
  if (limits.total_timeout.count() > 0) {
    apply(CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total_timeout.count()));
  }
  apply(CURLOPT_HEADERFUNCTION, &CurlExchange::on_header);
  apply(CURLOPT_HEADERDATA, static_cast<void*>(exchange.get()));
  apply(CURLOPT_WRITEFUNCTION, &CurlExchange::on_body);
  apply(CURLOPT_WRITEDATA, static_cast<void*>(exchange.get()));
  if (failed != CURLE_OK) {
    error = curl_easy_strerror(failed);
    return nullptr;
  }
  return exchange;
}

CurlExchange::~CurlExchange() {
  curl_easy_cleanup(handle_);
  curl_slist_free_all(headers_);
  form_.reset();
}

bool CurlExchange::add_header_line(const std::string& line) {
  curl_slist* grown = curl_slist_append(headers_, line.c_str());
  if (grown == nullptr) {
    return false;
  }
  headers_ = grown;
  return true;
}

void CurlExchange::set_body_limit(std::size_t max_bytes, std::string too_large_text) {
  body_limit_ = max_bytes;
  too_large_text_ = std::move(too_large_text);
}

std::size_t CurlExchange::on_header(char* data, std::size_t size, std::size_t count, void* self) {
  const std::size_t length = size * count;
  try {
    return static_cast<CurlExchange*>(self)->take_header_line({data, length}) ? length : 0;
  } catch (const std::exception& e) {
    static_cast<CurlExchange*>(self)->stop_text_ = e.what();
    return 0;
  }
}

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
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || (status >= 300 && status < 400 && location_seen_)) {
      return true;  // interim answer, or a redirect that will be followed
    }
    head_.status = status;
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
  if (body_limit_ && bytes.size() > *body_limit_ - body_.size()) {
    stop_text_ = too_large_text_;
    return false;
  }
  body_.append(bytes);
  return true;
}

std::string CurlExchange::describe(CURLcode code) const {
  if (error_buffer_[0] != '\0') {
    return {error_buffer_.data()};
  }
  return curl_easy_strerror(code);
}

ExchangeOutcome CurlExchange::perform() {
  ExchangeOutcome outcome;
  if (headers_ != nullptr && !set_option(handle_, CURLOPT_HTTPHEADER, headers_)) {
    outcome.error = "failed to set the request headers";
    return outcome;
  }
  const CURLcode code = curl_easy_perform(handle_);
  if (code == CURLE_OK && !final_head_seen_) {
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &head_.status);
    final_head_seen_ = true;
    if (check_) {
      stop_text_ = check_(head_);
    }
  }
  outcome.head = head_;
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
  outcome.body = std::move(body_);
  return outcome;
}

}  // namespace ruvel::http
