#pragma once
#include <webkit2/webkit2.h>

namespace ruvel::shell {

// Serves the packaged client on its own scheme, as a secure origin.
void register_asset_scheme(WebKitWebContext* context);

}  // namespace ruvel::shell
