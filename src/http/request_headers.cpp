#include "http/request_headers.hpp"

#include "http/http_syntax.hpp"

namespace ruvel::http {

bool has_header(const TextMap& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (same_header_name(key, name)) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> add_request_headers(CurlExchange& exchange, const TextMap& headers) {
  for (const auto& [name, value] : headers) {
    if (!is_token(name)) {
      return "invalid HTTP header name";
    }
    if (!is_header_value(value)) {
      return "invalid HTTP header value";
    }
  }
  for (const auto& [name, value] : headers) {
    // "Name:" would remove the header in libcurl; "Name;" sends it empty.
    std::string line = name;
    if (value.empty()) {
      line += ";";
    } else {
      line += ": ";
      line += value;
    }
    if (!exchange.add_header_line(line)) {
      return "out of memory";
    }
  }
  if (!has_header(headers, "accept") && !exchange.add_header_line("Accept: */*")) {
    return "out of memory";
  }
  // No waiting for "100 Continue": the body goes out with the head, as the caller built it.
  suppress_default_header(exchange, headers, "Expect");
  return std::nullopt;
}

void suppress_default_header(CurlExchange& exchange, const TextMap& headers, const char* name) {
  if (!has_header(headers, name)) {
    exchange.add_header_line(std::string(name) + ":");
  }
}

}  // namespace ruvel::http
