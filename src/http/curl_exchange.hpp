#pragma once
// One HTTPS exchange on its own libcurl handle: TLS verified against the system's
// authorities, redirects followed here (HTTPS only, at most 10, session tokens kept to the
// first origin), no cookies, no reuse.
#include "http/curl_library.hpp"

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ruvel::http {

struct MimeFormFree {
  void operator()(curl_mime* form) const { curl().mime_free(form); }
};
using MimeForm = std::unique_ptr<curl_mime, MimeFormFree>;

struct ExchangeLimits {
  // Zero leaves the library's own connect limit; zero total means none.
  std::chrono::milliseconds connect_timeout{0};
  std::chrono::milliseconds total_timeout{0};
  // Zero means none; else the exchange ends when no byte arrives for this long.
  std::chrono::seconds stall_timeout{0};
};

// The head of the answer that ends the redirect chain.
struct AnswerHead {
  long status = 0;
  std::optional<std::string> content_type;  // first Content-Type, blanks trimmed
};

// Looks at the final head before any body byte is kept; a text stops the exchange.
using HeadCheck = std::function<std::optional<std::string>(const AnswerHead&)>;
// Takes the body piece by piece instead of keeping it; a text stops the exchange.
using BodySink = std::function<std::optional<std::string>(std::string_view)>;

struct ExchangeOutcome {
  enum class Kind {
    kAnswered,           // head and whole body received
    kFailedBeforeHead,   // no answer: URL, connection, TLS, time-out, redirects
    kFailedReadingBody,  // the answer started but its body could not be read
    kStopped,            // a head check or the body limit ended it; `error` is that text
  };
  Kind kind = Kind::kFailedBeforeHead;
  AnswerHead head;
  std::string body;
  std::string error;
};

class CurlExchange {
 public:
  // Fails with the library's text when no handle can be made.
  static std::unique_ptr<CurlExchange> open(const ExchangeLimits& limits, std::string& error);

  CurlExchange(const CurlExchange&) = delete;
  CurlExchange& operator=(const CurlExchange&) = delete;
  CurlExchange(CurlExchange&&) = delete;
  CurlExchange& operator=(CurlExchange&&) = delete;
  ~CurlExchange();

  // For method, body and form options; the handle lives as long as this object.
  [[nodiscard]] CURL* handle() const { return handle_; }

  // False when libcurl refuses the URL outright.
  bool set_url(const std::string& url);

  // Complete header lines in libcurl's syntax ("Name: value", "Name;" for empty).
  bool add_header_line(const std::string& line);

  // A form set as the request body; freed after the handle.
  void keep_form(MimeForm form) { form_ = std::move(form); }

  void set_head_check(HeadCheck check) { check_ = std::move(check); }
  void set_body_sink(BodySink sink) { sink_ = std::move(sink); }
  // Stops reading once the body passes `max_bytes`, answering `too_large_text`.
  void set_body_limit(std::size_t max_bytes, std::string too_large_text);

  ExchangeOutcome perform();

 private:
  explicit CurlExchange(CURL* handle) : handle_(handle) {}

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);
  bool take_header_line(std::string_view line);
  bool take_body(std::string_view bytes);
  [[nodiscard]] std::string describe(CURLcode code) const;
  bool apply_headers();
  bool apply_remaining_time();
  bool prepare_redirect(long status);

  CURL* handle_;
  std::string url_;
  std::vector<std::string> header_lines_;
  curl_slist* headers_ = nullptr;
  bool tokens_dropped_ = false;
  std::chrono::milliseconds total_timeout_{0};
  std::chrono::steady_clock::time_point started_;
  MimeForm form_;
  HeadCheck check_;
  BodySink sink_;
  std::optional<std::size_t> body_limit_;
  std::string too_large_text_;
  std::array<char, CURL_ERROR_SIZE> error_buffer_{};

  AnswerHead head_;
  bool in_head_ = false;
  bool location_seen_ = false;
  bool redirecting_ = false;
  bool final_head_seen_ = false;
  std::optional<std::string> stop_text_;
  std::string body_;
};

// A header name compared without regard to ASCII case.
bool same_header_name(std::string_view a, std::string_view b);

// Same scheme, host and (default-filled) port; false when either URL does not parse.
bool same_origin(const std::string& a, const std::string& b);

}  // namespace ruvel::http
