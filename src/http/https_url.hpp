#pragma once
#include <string_view>

namespace ruvel::http {

// Only TLS URLs leave the host; the scheme must be written exactly in lower case.
inline bool is_https_url(std::string_view url) {
  constexpr std::string_view kPrefix = "https://";
  return url.size() >= kPrefix.size() && url.substr(0, kPrefix.size()) == kPrefix;
}

}  // namespace ruvel::http
