#pragma once
// What a build stamps into the executable: its version and where its updates come from.
// One small translation unit holds them, so a release (or a test build of another
// version) relinks instead of recompiling.
#include <string_view>

namespace ruvel::config {

std::string_view app_version();
// https URL of the release manifest.
std::string_view update_endpoint();
// Base64 of the two-line minisign public key file; empty when the build has none.
std::string_view update_public_key();

}  // namespace ruvel::config
