#include "receipt_raster/base64_strict.hpp"

#include "http/base64.hpp"

namespace ruvel::receipt_raster {

// One strict decoder for every command that takes base64 from the page.
std::optional<std::vector<std::uint8_t>> decode_base64_strict(std::string_view text) {
  auto bytes = http::base64_decode_strict(text);
  if (!bytes) return std::nullopt;
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

}  // namespace ruvel::receipt_raster
