#pragma once
#include "shell/app_state.hpp"
#include "shell/command_bridge.hpp"

#include <string>

namespace ruvel::shell {

// check / download_and_install (with progress events) / release.
void run_updater(AppState& state, const std::string& operation, const Json& args,
                 const ReplyHandle& reply);

}  // namespace ruvel::shell
