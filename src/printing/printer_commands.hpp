#pragma once
#include "lib/command_result.hpp"

#include <chrono>
#include <string>

namespace ruvel::printing {

// How long `lpstat -e` may take. A local cupsd lists its queues in milliseconds; past this
// the spooler is stuck and the list holds the emulator entry alone.
inline constexpr std::chrono::seconds kLpstatTimeLimit{10};

// Run off the window's thread (they wait for the spooler); each may still take up to its
// time limit.
CommandResult list_printers(std::chrono::milliseconds lpstat_limit = kLpstatTimeLimit);
CommandResult print_receipt(const std::string& printer, const std::string& content);
CommandResult open_cash_drawer(const std::string& printer);

}  // namespace ruvel::printing
