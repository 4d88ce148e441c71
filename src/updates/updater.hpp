#pragma once
// The self-updater: finds a newer signed release on the update endpoint and installs
// it over the running AppImage. Free of GTK so it runs on any thread and in tests.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ruvel::updates {

struct UpdaterSettings {
  std::string endpoint;         // https URL of latest.json
  std::string public_key;       // minisign public key: base64 of the .pub file (or its key line)
  std::string current_version;  // the running version
  std::string target;           // e.g. "linux-x86_64"; "<target>-appimage" is preferred
  std::string install_path;     // the file to replace; empty: $APPIMAGE
};

// This build's settings: endpoint and key come from the build configuration.
UpdaterSettings default_updater_settings();

struct UpdateOffer {
  std::string current_version, version, date, notes, url, signature;
};

struct CheckOutcome {
  std::optional<UpdateOffer> offer;  // none: no newer release
  std::string error;                 // empty: the check worked
};

CheckOutcome check_for_update(const UpdaterSettings& settings, std::chrono::milliseconds timeout);

// The manifest's verdict for these settings; the network-free half of check_for_update.
CheckOutcome evaluate_manifest(const std::string& body, const UpdaterSettings& settings);

struct DownloadProgress {
  enum class Kind { kStarted, kProgress, kFinished } kind;
  std::optional<std::uint64_t> content_length;  // kStarted: the announced length, if any
  std::uint64_t chunk_length = 0;               // kProgress: bytes in this chunk
};

// Downloads, verifies and installs over the running AppImage atomically.
// Answers "" on success or the error text; on error the running file is untouched.
std::string download_and_install(const UpdaterSettings& settings, const UpdateOffer& offer,
                                 const std::function<void(const DownloadProgress&)>& on_progress);

}  // namespace ruvel::updates
