#pragma once
// The shared steps of both image commands: one GET, a head check, a bounded body,
// and the answer as a data URL.
#include "lib/command_result.hpp"
#include "lib/records.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace ruvel::images {

struct ImageFetchRules {
  std::string_view no_answer_lead_in;  // before the answer's head
  std::string_view status_lead_in;     // followed by a blank and the status
  std::string_view default_media_type;
  bool require_image_type = false;
  std::string_view not_image_text;
  std::size_t max_body_bytes = 0;
  std::string_view too_large_text;
};

// The answer's Content-Type taken whole when it is printable ASCII, else the default.
std::string media_type_for(const std::optional<std::string>& content_type,
                           std::string_view fallback);

CommandResult fetch_as_data_url(const std::string& url, const TextMap& headers,
                                const ImageFetchRules& rules);

}  // namespace ruvel::images
