#pragma once
#include "lib/command_result.hpp"

#include <string>

namespace ruvel::credentials {

// Main-thread commands on the desktop's credential store.
CommandResult secure_get(const std::string& account);
CommandResult secure_set(const std::string& account, const std::string& value);
CommandResult secure_delete(const std::string& account);

}  // namespace ruvel::credentials
