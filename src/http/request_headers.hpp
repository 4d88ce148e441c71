#pragma once
#include "http/curl_exchange.hpp"
#include "lib/records.hpp"

#include <optional>
#include <string>

namespace ruvel::http {

// Adds the caller's headers unchanged, then "Accept: */*" when none was given. Answers the
// client's description of the first header HTTP does not allow; nothing is sent then.
std::optional<std::string> add_request_headers(CurlExchange& exchange, const TextMap& headers);

// Keeps libcurl from adding a header of its own the caller did not ask for.
void suppress_default_header(CurlExchange& exchange, const TextMap& headers, const char* name);

bool has_header(const TextMap& headers, std::string_view name);

}  // namespace ruvel::http
