#pragma once
#include "lib/command_result.hpp"

#include <string>

namespace ruvel::printing {

// Main-thread commands.
CommandResult list_printers();
CommandResult print_receipt(const std::string& printer, const std::string& content);
CommandResult open_cash_drawer(const std::string& printer);

}  // namespace ruvel::printing
