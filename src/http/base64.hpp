#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ruvel::http {

// Standard alphabet with "=" padding, no line breaks.
std::string base64_encode(std::string_view bytes);

// Strict: length a multiple of four, padding required, no white space, no stray bits.
std::optional<std::string> base64_decode_strict(std::string_view text);

}  // namespace ruvel::http
