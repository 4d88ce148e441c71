#pragma once
// Text coming from other programs: make it safe to hand to JSON and trim it.
#include <string>
#include <string_view>
#include <vector>

namespace ruvel::printing {

// Invalid UTF-8 sequences become U+FFFD, one per maximal invalid subpart.
std::string to_valid_utf8(std::string_view bytes);

// Strips Unicode white space from both ends of valid UTF-8 text.
std::string_view trim_white_space(std::string_view text);

// Splits at LF (dropping a CR before it), trims each line and keeps the non-empty ones.
std::vector<std::string> non_blank_lines(std::string_view text);

}  // namespace ruvel::printing
