#pragma once
// Standard base64 (RFC 4648) as browsers write it: "+" and "/", "=" padding, nothing else.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ruvel::receipt_raster {

// Nothing when the text is not canonical padded base64 (white space, stray characters, a
// missing or misplaced "=", or bits left over in the last character).
std::optional<std::vector<std::uint8_t>> decode_base64_strict(std::string_view text);

}  // namespace ruvel::receipt_raster
