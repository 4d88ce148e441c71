#pragma once
// Which of the shell's own facility operations the page may call. The
// twelve commands are always allowed; everything else is refused before it
// reaches any code.
#include <array>
#include <string_view>

namespace ruvel {

inline constexpr std::array<std::string_view, 17> kAllowedFacilityOperations{
    "sql:load",
    "sql:recovered",
    "sql:execute",
    "sql:select",
    "sql:close",
    "window:inner_size",
    "window:scale_factor",
    "window:is_maximized",
    "window:set_fullscreen",
    "window:set_size",
    "window:set_min_size",
    "window:unmaximize",
    "app:version",
    "process:restart",
    "updater:check",
    "updater:download_and_install",
    "updater:release",
};

inline bool facility_operation_allowed(std::string_view operation) {
  for (const auto allowed : kAllowedFacilityOperations) {
    if (allowed == operation) return true;
  }
  return false;
}

}  // namespace ruvel
