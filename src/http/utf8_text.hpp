#pragma once
#include <string>
#include <string_view>

namespace ruvel::http {

// Decodes bytes as UTF-8, putting U+FFFD in place of each maximal invalid subpart.
std::string utf8_lossy(std::string_view bytes);

}  // namespace ruvel::http
