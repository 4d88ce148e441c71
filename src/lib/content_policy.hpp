#pragma once
#include <string_view>

namespace ruvel {

// Sent with every page response. No network origin anywhere: the page reaches
// the backend only through the host's commands.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; connect-src 'self'; img-src 'self' data:; "
    "media-src 'self' blob: mediastream:; style-src 'self' 'unsafe-inline'; "
    "font-src 'self' data:";

}  // namespace ruvel
