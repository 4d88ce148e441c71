/*
 * Turns a request record into a configured exchange, runs it and converts the outcome into a
 * command result. Both commands check the URL scheme before opening an exchange, then stop at the
 * first set-up step that reports a failure, so perform() is reached only with a fully prepared
 * handle. An error status from the server is still a success here; failure means that no complete
 * answer was obtained.
 */
#include "http/http_commands.hpp"

#include "http/curl_exchange.hpp"
#include "http/http_syntax.hpp"
#include "http/https_url.hpp"
#include "http/multipart_form.hpp"
#include "http/request_headers.hpp"
#include "lib/never_throwing.hpp"
#include "text/utf8_text.hpp"

#include <chrono>
#include <memory>

namespace ruvel::http {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kNotHttps = "URL API harus menggunakan HTTPS.";
constexpr std::string_view kApiLeadIn = "Koneksi API gagal:";
constexpr std::string_view kUploadLeadIn = "Upload pembayaran gagal:";

std::string with_lead_in(std::string_view lead_in, const std::string& description) {
  return std::string(lead_in) + " " + description;
}

// Any answer, whatever its status, is a success for the caller to judge.
CommandResult answer(const ExchangeOutcome& outcome, std::string_view lead_in) {
  switch (outcome.kind) {
    case ExchangeOutcome::Kind::kAnswered: {
      ApiResponse response;
      response.status = static_cast<std::uint16_t>(outcome.head.status);
      // JSON text has to be UTF-8, while a server may send arbitrary bytes, so the body is
      // converted first.
      response.body = text::to_valid_utf8(outcome.body);
      return CommandResult::success(to_json(response));
    }
    case ExchangeOutcome::Kind::kFailedBeforeHead:
      return CommandResult::failure(with_lead_in(lead_in, outcome.error));
    // These texts go back without the lead-in, unlike failures before the head.
    case ExchangeOutcome::Kind::kFailedReadingBody:
    case ExchangeOutcome::Kind::kStopped:
      break;
  }
  return CommandResult::failure(outcome.error);
}

// The method token decides how libcurl frames the request; the body goes out byte for byte.
std::optional<std::string> set_method_and_body(CurlExchange& exchange, const ApiRequest& request) {
  CURL* handle = exchange.handle();
  // A body that is present but empty still counts as a body; only an absent one leads to the
  // method cases below.
  const bool sends_body = request.body.has_value();
  // Without a body these methods still announce a zero length: many servers refuse a
  // POST that has neither a length nor chunks.
  const bool empty_body = !sends_body && (request.method == "POST" || request.method == "PUT" ||
                                          request.method == "PATCH");
  CURLcode code = CURLE_OK;
  if (sends_body || empty_body) {
    // libcurl keeps the pointer given as POSTFIELDS and does not copy the data. The empty buffer
    // is therefore static, and the request's own body must stay unchanged until perform() returns.
    static constexpr char kNothing[] = "";
    const char* data = sends_body ? request.body->data() : kNothing;
    const auto size = static_cast<curl_off_t>(sends_body ? request.body->size() : 0);
    // An explicit size lets a body with zero bytes inside go out whole, where libcurl would
    // otherwise measure it as a C string.
    code = curl().easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, size);
    if (code == CURLE_OK) {
      code = curl().easy_setopt(handle, CURLOPT_POSTFIELDS, data);
    }
    // POSTFIELDS makes the request a POST; for other methods only the name is replaced. A DELETE
    // with a body is thus framed like a POST but sent as DELETE.
    if (code == CURLE_OK && request.method != "POST") {
      code = curl().easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    // libcurl would label the body as a form; the caller names its own type.
    suppress_default_header(exchange, request.headers, "Content-Type");
  } else if (request.method == "GET") {
    code = curl().easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    // Tells libcurl not to wait for a body; merely naming the method HEAD would leave it expecting
    // one.
    code = curl().easy_setopt(handle, CURLOPT_NOBODY, 1L);
  } else {
    // Covers the remaining methods without a body, such as DELETE or OPTIONS; only the name
    // changes.
    code = curl().easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (code != CURLE_OK) {
    return std::string(curl().easy_strerror(code));
  }
  return std::nullopt;
}

CommandResult run_api_request(const ApiRequest& request) {
  if (!is_https_url(request.url)) {
    return CommandResult::failure(std::string(kNotHttps));
  }
  std::string error;
  // The 30 seconds cover all redirect hops together, connecting included; each connection attempt
  // may take 10 of them.
  auto exchange = CurlExchange::open({.connect_timeout = 10s, .total_timeout = 30s}, error);
  if (!exchange) {
    return CommandResult::failure(error);
  }
  // The method is written into the request line as given, so a blank or line break in it would
  // change the message.
  if (!is_token(request.method)) {
    return CommandResult::failure("invalid HTTP method");
  }
  if (!exchange->set_url(request.url)) {
    return CommandResult::failure(with_lead_in(kApiLeadIn, "invalid URL"));
  }
  if (auto failed = add_request_headers(*exchange, request.headers)) {
    return CommandResult::failure(with_lead_in(kApiLeadIn, *failed));
  }
  if (auto failed = set_method_and_body(*exchange, request)) {
    return CommandResult::failure(with_lead_in(kApiLeadIn, *failed));
  }
  return answer(exchange->perform(), kApiLeadIn);
}

CommandResult run_multipart_request(const MultipartRequest& request) {
  if (!is_https_url(request.url)) {
    return CommandResult::failure(std::string(kNotHttps));
  }
  std::string error;
  // Allows twice the total time of a plain request, with the same limit for connecting.
  auto exchange = CurlExchange::open({.connect_timeout = 10s, .total_timeout = 60s}, error);
  if (!exchange) {
    return CommandResult::failure(error);
  }
  // Attaching the form also makes the request a POST, so no method is set in this function.
  if (auto failed = attach_multipart_form(*exchange, request)) {
    return CommandResult::failure(*failed);
  }
  if (!exchange->set_url(request.url)) {
    return CommandResult::failure(with_lead_in(kUploadLeadIn, "invalid URL"));
  }
  if (auto failed = add_request_headers(*exchange, request.headers)) {
    return CommandResult::failure(with_lead_in(kUploadLeadIn, *failed));
  }
  return answer(exchange->perform(), kUploadLeadIn);
}

}  // namespace

CommandResult api_request(const ApiRequest& request) {
  return never_throwing([&] { return run_api_request(request); });
}

CommandResult api_multipart_request(const MultipartRequest& request) {
  return never_throwing([&] { return run_multipart_request(request); });
}

}  // namespace ruvel::http
