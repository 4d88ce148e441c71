#pragma once
// The shell's own facilities the page may use (after the access list):
// SQL, window control, application version, restart, updater.
#include "shell/app_state.hpp"
#include "shell/command_bridge.hpp"

#include <string>

namespace ruvel::shell {

void run_facility(AppState& state, const std::string& operation, const Json& args,
                  const ReplyHandle& reply);

}  // namespace ruvel::shell
