/*
 * Makes links of one URL scheme open a given program for the current user. It first writes a
 * desktop entry whose Exec line starts the program, then names that entry as the default handler
 * in mimeapps.list. Both files go through the same atomic writer, which does nothing when the text
 * is already there, so repeating the registration is cheap. Errors travel upwards as optional
 * strings, where an empty optional means there is nothing to report.
 */
#include "lib/url_scheme_registration.hpp"

#include "lib/app_config.hpp"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

namespace ruvel {
namespace {

// Used both as the name on disk and as the value in mimeapps.list; the association works only
// while the two agree.
std::string desktop_file_name() { return std::string(config::kExecutableName) + "-url.desktop"; }

std::string mime_type() { return "x-scheme-handler/" + std::string(config::kUrlScheme); }

// Exec quoting of desktop entries: the program as one quoted argument, then
// the string escaping of the key value doubles every backslash.
std::string quoted_exec_argument(std::string_view program) {
  // Two passes, in this order: /opt/a$b first becomes "/opt/a\$b" with its quotes, then
  // "/opt/a\\$b". Reading the entry undoes them in reverse.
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

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives nullopt, not an empty string, so callers can tell it from
  // an existing empty file.
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A link (a dotfiles checkout, say) stays a link: the file it names gets the new text.
std::filesystem::path final_target(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path target = path;
  // The hop limit ends a loop of links. Following links one by one also works when the last one
  // names a file that does not exist yet.
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(target, error); ++hops) {
    const std::filesystem::path next = std::filesystem::read_symlink(target, error);
    if (error) break;
    // A relative link counts from the directory that holds it: /h/.config/list pointing to
    // ../dots/list gives /h/.config/../dots/list.
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

// Writes a temporary file beside the target and renames it over, so a crash or a full disk
// leaves the old text whole. The mode of an existing file is kept.
std::optional<std::string> write_file_atomically(const std::filesystem::path& path,
                                                 const std::string& text) {
  const std::filesystem::path target = final_target(path);
  // An unreadable or missing file never compares equal, so it goes on to be written; equal text
  // leaves even the modification time alone.
  if (read_whole_file(target) == text) return std::nullopt;
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  if (error) return error.message();
  struct stat existing {};
  // The mask drops the file type and keeps the permission bits. The mode has to be set explicitly
  // because mkstemp creates its file readable by the owner only.
  const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
  // It must sit in the target's directory, since rename cannot cross file systems. mkstemp
  // replaces the six X characters in this string, which then holds the real name.
  std::string temp = target.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return "cannot write " + target.string() + ": " + std::strerror(errno);
  bool written = ::fchmod(fd, mode) == 0;
  // One write may take only part of the text, so the loop continues from the bytes already done.
  // An interrupted call is repeated; a result of 0 counts as failure.
  for (std::size_t done = 0; written && done < text.size();) {
    const ssize_t sent = ::write(fd, text.data() + done, text.size() - done);
    if (sent < 0 && errno == EINTR) continue;
    written = sent > 0;
    if (written) done += static_cast<std::size_t>(sent);
  }
  // Flushed before the rename, so the target's name does not come to stand for data that has not
  // reached the disk.
  written = written && ::fsync(fd) == 0;
  // close may change errno, so the reason for a failed write is kept first.
  const int saved = errno;
  ::close(fd);
  if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
    // When the write went well, the failure came from rename and errno is still its own; it is
    // read before unlink can overwrite it.
    const std::string why = std::strerror(written ? errno : saved);
    ::unlink(temp.c_str());
    return "cannot write " + target.string() + ": " + why;
  }
  return std::nullopt;
}

// The default association, written only when missing or different. A list that cannot be
// parsed is left exactly as it is: writing it back would lose what the parser skipped.
std::optional<std::string> set_default_handler(const std::string& config_home) {
  const auto path = std::filesystem::path(config_home) / "mimeapps.list";
  std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> keys(g_key_file_new(), g_key_file_free);
  GError* load_error = nullptr;
  // The flags keep comments and translated keys, which would otherwise vanish when the list is
  // written back.
  if (!g_key_file_load_from_file(
          keys.get(), path.c_str(),
          static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS),
          &load_error)) {
    const bool missing = g_error_matches(load_error, G_FILE_ERROR, G_FILE_ERROR_NOENT);
    const std::string why = load_error->message;
    g_error_free(load_error);
    // A missing file is no obstacle: the key file stays empty and becomes a new list. Any other
    // failure only logs a warning, and the caller sees no error.
    if (!missing) {
      g_warning("%s is left unchanged and the %s links are not associated: %s", path.c_str(),
                std::string(config::kUrlScheme).c_str(), why.c_str());
      return std::nullopt;
    }
  }
  const std::string group = "Default Applications";
  const std::string entry = desktop_file_name();
  gchar* current = g_key_file_get_string(keys.get(), group.c_str(), mime_type().c_str(), nullptr);
  // A missing group or key gives null, which counts as different.
  const bool already = current != nullptr && entry == current;
  g_free(current);
  if (already) return std::nullopt;
  g_key_file_set_string(keys.get(), group.c_str(), mime_type().c_str(), entry.c_str());
  gsize length = 0;
  std::unique_ptr<gchar, decltype(&g_free)> text(g_key_file_to_data(keys.get(), &length, nullptr),
                                                 g_free);
  return write_file_atomically(path, std::string(text.get(), length));
}

}  // namespace

std::string deep_link_program() {
  // Inside an AppImage, /proc/self/exe points into a mount that goes away when the program ends,
  // so the path of the image file itself has to win.
  if (const char* appimage = std::getenv("APPIMAGE"); appimage != nullptr && *appimage != '\0') {
    return appimage;
  }
  std::array<char, 4096> buffer{};
  // readlink adds no terminating zero; the returned length marks the end of the path.
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return std::string(config::kExecutableName);
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string url_handler_desktop_entry(std::string_view program) {
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Name=" + std::string(config::kProductName) + "\n";
  // The desktop replaces %u with the clicked URL. It stays outside the quotes because field codes
  // are not expanded inside a quoted argument.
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
  // The entry comes first, so a failure here cannot leave an association naming an entry that was
  // never written.
  if (auto error = write_file_atomically(entry_path, url_handler_desktop_entry(program))) {
    return "cannot register the " + std::string(config::kUrlScheme) + " URL scheme: " + *error;
  }
  if (auto error = set_default_handler(config_home)) {
    return "cannot register the " + std::string(config::kUrlScheme) + " URL scheme: " + *error;
  }
  return std::nullopt;
}

}  // namespace ruvel
