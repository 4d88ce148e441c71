#pragma once
#include <string_view>

namespace ruvel::images {

// True when the UTF-8 text is empty or holds only Unicode white space.
bool is_blank_text(std::string_view text);

}  // namespace ruvel::images
