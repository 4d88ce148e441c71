#pragma once
#include <string_view>

namespace ruvel::http {

// An HTTP token: method names and header field names.
bool is_token(std::string_view text);

// A header field value that cannot break the message: no control bytes except tab.
bool is_header_value(std::string_view text);

// type "/" subtype, then any number of "; name=value" parameters.
bool is_media_type(std::string_view text);

}  // namespace ruvel::http
