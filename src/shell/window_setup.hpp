#pragma once
#include "shell/app_state.hpp"

#include <optional>
#include <string>

namespace ruvel::shell {

// Registers the deep-link scheme; answers the failure, if any.
std::optional<std::string> register_deep_links();

// Places the window on the monitor that shows it, once it is mapped.
void place_when_mapped(AppState& state);

}  // namespace ruvel::shell
