/*
 * Hands out the version and update settings that the build passes in as macros.
 */
#include "lib/build_settings.hpp"

#ifndef RUVEL_VERSION
#error "RUVEL_VERSION must be defined by the build"
#endif
#ifndef RUVEL_UPDATE_ENDPOINT
#define RUVEL_UPDATE_ENDPOINT ""
#endif
#ifndef RUVEL_UPDATE_PUBKEY
#define RUVEL_UPDATE_PUBKEY ""
#endif

namespace ruvel::config {

// Each macro must be a string literal; its view then stays valid throughout the run.
std::string_view app_version() { return RUVEL_VERSION; }
std::string_view update_endpoint() { return RUVEL_UPDATE_ENDPOINT; }
std::string_view update_public_key() { return RUVEL_UPDATE_PUBKEY; }

}  // namespace ruvel::config
