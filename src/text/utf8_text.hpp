#pragma once
// UTF-8 and white space for text that comes from outside: servers, other programs, the page.
#include <string>
#include <string_view>
#include <vector>

namespace ruvel::text {

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Invalid sequences become U+FFFD, one per maximal invalid subpart.
std::string to_valid_utf8(std::string_view bytes);

// Code points with the Unicode White_Space property.
bool is_white_space(char32_t code_point);

// Strips Unicode white space from both ends; an invalid byte counts as text.
std::string_view trim_white_space(std::string_view text);

// Empty, or Unicode white space only.
bool is_blank(std::string_view text);

// Splits at LF (dropping a CR before it), trims each line and keeps the non-empty ones.
std::vector<std::string> non_blank_lines(std::string_view text);

}  // namespace ruvel::text
