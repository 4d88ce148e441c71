#pragma once
// `make run` starts a fresh profile on the demo shop with the emulator as printer. Only
// development builds (CMake option RUVEL_DEMO_START) take these values; release builds are
// configured without it and ignore whatever the environment says.
#include <optional>
#include <string>

namespace ruvel::config {

bool demo_start_enabled();

// A page script that hands the demo shop address and printer to the client before its own
// scripts run, or nothing when this build takes no demo values or neither is given.
std::optional<std::string> demo_start_script(const char* shop, const char* printer);

}  // namespace ruvel::config
