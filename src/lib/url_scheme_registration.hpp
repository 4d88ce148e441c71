#pragma once
// Registers the application as the handler of its deep-link scheme for the
// current user: a desktop entry in the user's data directory and a default
// association in mimeapps.list.
#include <optional>
#include <string>
#include <string_view>

namespace ruvel {

// The program a deep link should start: the AppImage file when running from
// one (APPIMAGE), else this executable.
std::string deep_link_program();

std::string url_handler_desktop_entry(std::string_view program);

// Answers an error description, or nothing on success.
std::optional<std::string> register_url_scheme(const std::string& data_home,
                                               const std::string& config_home,
                                               std::string_view program);

}  // namespace ruvel
