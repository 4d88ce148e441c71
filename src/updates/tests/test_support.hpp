#pragma once
// Fixtures for the updater tests: throwaway minisign keys, fake AppImages, archives and a
// loopback HTTPS server using the test CA's server certificate.
#include <httplib.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "updates/minisign.hpp"

namespace ruvel::updates::testing {

std::string base64(std::string_view bytes);
std::string unbase64(std::string_view text);
std::span<const std::uint8_t> as_bytes(const std::string& s);

// An Ed25519 key pair in minisign's shape, made fresh for each test run.
struct TestKey {
  KeyId id{};
  std::array<std::uint8_t, 32> pk{};
  std::array<std::uint8_t, 64> sk{};

  static TestKey generate();
  // Base64 of the two-line public-key file, as the build setting holds it.
  [[nodiscard]] std::string public_key_setting() const;
  // The text of a .minisig file; `claimed_id` replaces the key id written into it.
  [[nodiscard]] std::string sign(const std::string& message, const std::string& trusted_comment,
                                 bool prehashed = true,
                                 std::optional<KeyId> claimed_id = std::nullopt) const;
};

std::string trusted_comment_for(const std::string& version);

// Bytes that pass as an x86-64 AppImage, tagged with `marker`.
std::string fake_appimage(const std::string& marker, std::size_t payload_size = 4096);

// An archive (libarchive format/filter names, e.g. "pax"+"gzip", "zip"+"none", "raw"+"xz").
std::string make_archive(const std::string& format, const std::string& filter,
                         const std::vector<std::pair<std::string, std::string>>& files);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content, unsigned mode);

// The test CA directory ($RUVEL_TEST_CA_DIR, else build/test-ca made with tools/test-ca.sh);
// none if impossible.
std::optional<std::string> test_ca_dir();

// Serves fixed answers on 127.0.0.1 over HTTPS.
class UpdateServer {
 public:
  explicit UpdateServer(const std::string& ca_dir);
  ~UpdateServer();
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  // Answers GET `path` with `status` and `body`; for a 3xx status `body` is the Location.
  void serve(const std::string& path, int status, std::string body);
  [[nodiscard]] std::string url(const std::string& path) const;

 private:
  struct Answer {
    int status;
    std::string body;
  };
  httplib::SSLServer server_;
  int port_ = 0;
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::thread thread_;
};

}  // namespace ruvel::updates::testing
