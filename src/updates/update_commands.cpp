/*
 * Reports whether APPIMAGE is present in the environment, whatever its value.
 */
#include "updates/update_commands.hpp"

#include <cstdlib>

namespace ruvel::updates {

CommandResult automatic_updates_supported() {
  return CommandResult::success(std::getenv("APPIMAGE") != nullptr);
}

}  // namespace ruvel::updates
