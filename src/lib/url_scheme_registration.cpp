#include "lib/url_scheme_registration.hpp"

#include "lib/app_config.hpp"

#include <glib.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

namespace ruvel {
namespace {

std::string desktop_file_name() { return std::string(config::kExecutableName) + "-url.desktop"; }

std::string mime_type() { return "x-scheme-handler/" + std::string(config::kUrlScheme); }

// Exec quoting of desktop entries: the program as one quoted argument, then
// the string escaping of the key value doubles every backslash.
std::string quoted_exec_argument(std::string_view program) {
  std::string quoted = "\"";
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string escaped;
  for (char c : quoted) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::optional<std::string> write_file_atomically(const std::filesystem::path& path,
                                                 const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return error.message();
  const auto temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc | std::ios::binary);
    out << text;
    if (!out.flush()) return "cannot write " + temp;
  }
  std::filesystem::rename(temp, path, error);
  if (error) return error.message();
  return std::nullopt;
}

std::optional<std::string> set_default_handler(const std::string& config_home) {
  const auto path = std::filesystem::path(config_home) / "mimeapps.list";
  std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> keys(g_key_file_new(), g_key_file_free);
  // A missing or unreadable list starts empty; other entries are kept.
  g_key_file_load_from_file(keys.get(), path.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
  const std::string entry = desktop_file_name();
  g_key_file_set_string(keys.get(), "Default Applications", mime_type().c_str(), entry.c_str());
  gsize length = 0;
  std::unique_ptr<gchar, decltype(&g_free)> text(g_key_file_to_data(keys.get(), &length, nullptr),
                                                 g_free);
  return write_file_atomically(path, std::string(text.get(), length));
}

}  // namespace

std::string deep_link_program() {
  if (const char* appimage = std::getenv("APPIMAGE"); appimage != nullptr && *appimage != '\0') {
    return appimage;
  }
  std::array<char, 4096> buffer{};
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return std::string(config::kExecutableName);
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string url_handler_desktop_entry(std::string_view program) {
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Name=" + std::string(config::kProductName) + "\n";
  text += "Exec=" + quoted_exec_argument(program) + " %u\n";
  text += "Terminal=false\n";
  text += "NoDisplay=true\n";
  text += "MimeType=" + mime_type() + ";\n";
  return text;
}

std::optional<std::string> register_url_scheme(const std::string& data_home,
                                               const std::string& config_home,
                                               std::string_view program) {
  const auto entry_path = std::filesystem::path(data_home) / "applications" / desktop_file_name();
  if (auto error = write_file_atomically(entry_path, url_handler_desktop_entry(program))) {
    return "cannot register the " + std::string(config::kUrlScheme) + " URL scheme: " + *error;
  }
  if (auto error = set_default_handler(config_home)) {
    return "cannot register the " + std::string(config::kUrlScheme) + " URL scheme: " + *error;
  }
  return std::nullopt;
}

}  // namespace ruvel
