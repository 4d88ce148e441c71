#include <glib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "heap/heap_release.hpp"
#include "lib/build_settings.hpp"
#include "lib/demo_start.hpp"
#include "shell/application.hpp"

namespace {

// The key line of the built-in minisign public key (what the release command compares),
// or "none" when the build has no key.
std::string update_key_line() {
  const std::string encoded(ruvel::config::update_public_key());
  if (encoded.empty()) return "none";
  gsize size = 0;
  guchar* raw = g_base64_decode(encoded.c_str(), &size);
  std::string file(reinterpret_cast<const char*>(raw), size);
  g_free(raw);
  const auto start = file.find('\n');
  if (start == std::string::npos) return "invalid";
  std::string line = file.substr(start + 1);
  line.erase(line.find_last_not_of("\r\n \t") + 1);
  return line.empty() ? "invalid" : line;
}

}  // namespace

int main(int argc, char** argv) {
  ruvel::heap::limit_heap_arenas();
  // Answered before GTK starts, so it needs no display and never reaches a running instance.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("ruvel-pos-desktop %.*s\nupdate key: %s\ndemo start: %s\n",
                  static_cast<int>(ruvel::config::app_version().size()),
                  ruvel::config::app_version().data(), update_key_line().c_str(),
                  ruvel::config::demo_start_enabled() ? "on" : "off");
      return 0;
    }
  }
  return ruvel::shell::run_application(argc, argv);
}
