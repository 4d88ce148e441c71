#pragma once
#include "lib/command_result.hpp"

namespace ruvel::updates {

// True exactly when the process runs from an AppImage (APPIMAGE set, even empty).
CommandResult automatic_updates_supported();

}  // namespace ruvel::updates
