#pragma once
#include "lib/command_result.hpp"

#include <string>

namespace ruvel::images {

// Task commands: answer a data URL.
CommandResult fetch_image(const std::string& url);
CommandResult fetch_protected_image(const std::string& url, const std::string& token);

}  // namespace ruvel::images
