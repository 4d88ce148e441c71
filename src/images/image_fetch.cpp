/*
 * Turns one GET into a data URL or a failure text. A bad URL or header value ends the call before
 * perform(); after that a head check judges status and media type, and the outcome's kind decides
 * how the error is worded.
 */
#include "images/image_fetch.hpp"

#include "http/base64.hpp"
#include "http/curl_exchange.hpp"
#include "http/http_syntax.hpp"
#include "http/request_headers.hpp"

namespace ruvel::images {

std::string media_type_for(const std::optional<std::string>& content_type,
                           std::string_view fallback) {
  if (!content_type) {
    return std::string(fallback);
  }
  for (const char c : *content_type) {
    const auto byte = static_cast<unsigned char>(c);
    // Tab is the one control byte let through; any other byte outside 32 to 126 discards the whole
    // value. An empty value is returned empty, not replaced.
    if (byte != '\t' && (byte < 32 || byte > 126)) {
      return std::string(fallback);
    }
  }
  return *content_type;
}

CommandResult fetch_as_data_url(const std::string& url, const TextMap& headers,
                                const ImageFetchRules& rules) {
  const auto with_lead_in = [&](const std::string& description) {
    return std::string(rules.no_answer_lead_in) + " " + description;
  };
  std::string error;
  // No time-outs: a picture may be slow; the caller decides how long it waits.
  auto exchange = http::CurlExchange::open({}, error);
  if (!exchange) {
    return CommandResult::failure(error);
  }
  if (!exchange->set_url(url) ||
      http::curl().easy_setopt(exchange->handle(), CURLOPT_HTTPGET, 1L) != CURLE_OK) {
    return CommandResult::failure(with_lead_in("invalid URL"));
  }
  for (const auto& [name, value] : headers) {
    if (!http::is_header_value(value)) {
      return CommandResult::failure(with_lead_in("invalid HTTP header value"));
    }
    std::string line = name;
    line += ": ";
    line += value;
    exchange->add_header_line(line);
  }
  // Written by the head check during perform() and read after it, so it must outlive that call.
  std::string media_type;
  exchange->set_head_check([&](const http::AnswerHead& head) -> std::optional<std::string> {
    if (head.status < 200 || head.status > 299) {
      return std::string(rules.status_lead_in) + " " + std::to_string(head.status);
    }
    media_type = media_type_for(head.content_type, rules.default_media_type);
    // The fallback is already applied here, so a missing Content-Type is judged by
    // default_media_type. The match is case-sensitive and at the start only: "Image/png" is
    // refused.
    if (rules.require_image_type && media_type.rfind("image/", 0) != 0) {
      return std::string(rules.not_image_text);
    }
    return std::nullopt;
  });
  exchange->set_body_limit(rules.max_body_bytes, std::string(rules.too_large_text));
  const http::ExchangeOutcome outcome = exchange->perform();
  switch (outcome.kind) {
    case http::ExchangeOutcome::Kind::kAnswered:
      return CommandResult::success("data:" + media_type + ";base64," +
                                    http::base64_encode(outcome.body));
    // No head arrived, so the lead-in goes in front; the kinds below pass their text on unchanged.
    case http::ExchangeOutcome::Kind::kFailedBeforeHead:
      return CommandResult::failure(with_lead_in(outcome.error));
    case http::ExchangeOutcome::Kind::kFailedReadingBody:
    case http::ExchangeOutcome::Kind::kStopped:
      break;
  }
  return CommandResult::failure(outcome.error);
}

}  // namespace ruvel::images
