// A stand-in application for the end-to-end update test: packed into an AppImage, it checks
// the update server, installs the newer release over $APPIMAGE and restarts into it.
// The endpoint and public key come from the environment, since the test makes both.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "updates/updater.hpp"

int main(int argc, char** argv) {
  using ruvel::updates::DownloadProgress;
  auto settings = ruvel::updates::default_updater_settings();
  // What the release command asks of every executable it packs; the key comes later.
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("ruvel-pos-desktop %s\nupdate key: none\n", settings.current_version.c_str());
    return 0;
  }
  const char* endpoint = std::getenv("RUVEL_PROBE_ENDPOINT");
  const char* key = std::getenv("RUVEL_PROBE_PUBKEY");
  const char* appimage = std::getenv("APPIMAGE");
  if (endpoint == nullptr || key == nullptr || appimage == nullptr) {
    std::puts("probe: RUVEL_PROBE_ENDPOINT, RUVEL_PROBE_PUBKEY and APPIMAGE are needed");
    return 2;
  }
  settings.endpoint = endpoint;
  settings.public_key = key;
  auto checked = ruvel::updates::check_for_update(settings, std::chrono::seconds(20));
  if (!checked.error.empty()) {
    std::printf("probe: check failed: %s\n", checked.error.c_str());
    return 1;
  }
  if (!checked.offer) {
    std::puts("probe: no update");
    return 0;
  }
  std::uint64_t announced = 0;
  std::uint64_t received = 0;
  auto error = ruvel::updates::download_and_install(
      settings, *checked.offer, [&](const DownloadProgress& p) {
        if (p.kind == DownloadProgress::Kind::kStarted) announced = p.content_length.value_or(0);
        received += p.chunk_length;
      });
  if (!error.empty()) {
    std::printf("probe: install failed: %s\n", error.c_str());
    return 1;
  }
  std::printf("probe: installed %s from %s, %llu of %llu bytes\n", checked.offer->version.c_str(),
              settings.current_version.c_str(), static_cast<unsigned long long>(received),
              static_cast<unsigned long long>(announced));
  std::fflush(stdout);
  ::execl(appimage, appimage, static_cast<char*>(nullptr));
  std::perror("probe: restart");
  return 1;
}
