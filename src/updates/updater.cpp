/*
 * Fetches an update manifest and replaces the installed AppImage with a verified download.
 * check_for_update collects the manifest in memory and passes it to evaluate_manifest; an offer
 * from there goes to download_and_install. That checks the offer's signature data before
 * downloading, streams the bytes to a temporary file, verifies the stored file and only then moves
 * or unpacks it into place. Errors come back as text, and an empty string means success.
 */
#include "updates/updater.hpp"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>

#include "lib/build_settings.hpp"
#include "updates/appimage_file.hpp"
#include "updates/https_get.hpp"
#include "updates/install_file.hpp"
#include "updates/minisign.hpp"

namespace ruvel::updates {
namespace {

constexpr std::chrono::seconds kDownloadStallTimeout{60};
// 4 GiB, applied to the received bytes and again passed as the limit for extraction. The ULL
// matters: 4 << 30 does not fit in an int.
constexpr std::uint64_t kMaxAppImageSize = 4ULL << 30;

// write may take only part of the data: if 1000 of 4096 bytes go out, the loop continues with the
// other 3096. An interrupted call is retried, and on failure errno is left for the caller's
// message.
bool write_all(int fd, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data = data.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

// A read-only view of a whole file.
class MappedFile {
 public:
  explicit MappedFile(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    size_ = static_cast<std::size_t>(st.st_size);
    // mmap refuses a length of zero, so an empty file counts as ok with a null pointer, which the
    // destructor then does not unmap.
    if (size_ == 0) {
      ok_ = true;
      return;
    }
    void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) return;
    data_ = static_cast<const std::uint8_t*>(p);
    ok_ = true;
  }
  ~MappedFile() {
    if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool ok_ = false;
};

// The regular file behind the install path (symbolic links followed), or the reason why not.
std::string resolve_install_path(const UpdaterSettings& settings, std::string& path,
                                 struct stat& st) {
  // An explicit install_path wins over APPIMAGE. The return value is the error text; path and st
  // are results, complete only when it is empty.
  std::string given = settings.install_path;
  if (given.empty()) {
    const char* env = std::getenv("APPIMAGE");
    if (env == nullptr || *env == '\0') return "aplikasi tidak berjalan dari AppImage";
    given = env;
  }
  std::error_code ec;
  // Resolving links here means the later replacement hits the real file and leaves a link to it in
  // place. It fails when the file does not exist.
  auto real = std::filesystem::canonical(given, ec);
  if (ec) return "AppImage yang berjalan tidak ditemukan: " + ec.message();
  path = real.string();
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return "AppImage yang berjalan bukan berkas biasa";
  }
  return {};
}

}  // namespace

UpdaterSettings default_updater_settings() {
  return UpdaterSettings{std::string(config::update_endpoint()),
                         std::string(config::update_public_key()),
                         std::string(config::app_version()),
                         "linux-x86_64",
                         {}};
}

CheckOutcome check_for_update(const UpdaterSettings& settings, std::chrono::milliseconds timeout) {
  CheckOutcome out;
  if (settings.endpoint.rfind("https://", 0) != 0) {
    out.error = "alamat pembaruan bukan alamat https";
    return out;
  }
  std::string key_error;
  // The parsed key is discarded: this only stops a build without a usable key before it contacts
  // the server.
  if (!parse_public_key(settings.public_key, key_error)) {
    out.error = "build ini tidak memiliki kunci publik pembaruan yang valid";
    return out;
  }
  std::string body;
  HttpsGetOptions options;
  options.total_timeout = timeout;
  options.accept_compressed = true;
  HttpsGetHandlers handlers;
  handlers.on_data = [&body](std::span<const std::uint8_t> chunk) {
    constexpr std::size_t kMaxManifest = 1 << 20;
    // Checked before appending, so body never exceeds 1 MiB; returning false tells https_get to
    // stop.
    if (body.size() + chunk.size() > kMaxManifest) return false;
    body.append(chunk.begin(), chunk.end());
    return true;
  };
  auto result = https_get(settings.endpoint, options, handlers);
  // The size limit is the handler's only reason to return false, so "aborted" can be reported as a
  // manifest that is too large. This has to come before the general error branch.
  if (result.error == "aborted") {
    out.error = "manifest pembaruan terlalu besar";
    return out;
  }
  if (!result.error.empty()) {
    out.error = "server pembaruan tidak dapat dihubungi: " + result.error;
    return out;
  }
  return evaluate_manifest(body, settings);
}

std::string download_and_install(const UpdaterSettings& settings, const UpdateOffer& offer,
                                 const std::function<void(const DownloadProgress&)>& on_progress) {
  // Calling an empty std::function throws, so this wrapper makes the progress callback optional.
  auto report = [&on_progress](const DownloadProgress& p) {
    if (on_progress) on_progress(p);
  };
  std::string target;
  struct stat target_stat {};
  if (auto failed = resolve_install_path(settings, target, target_stat); !failed.empty()) {
    return failed;
  }
  if (offer.url.rfind("https://", 0) != 0) return "url pembaruan bukan alamat https";
  std::string error;
  // A bad signature or version ends the update before a byte is downloaded. The file's own bytes
  // are checked later, with the key and signature kept in release.
  auto release =
      check_release_signature(settings.public_key, offer.signature, offer.version, error);
  if (!release) return error;

  TempFileBeside download(target, "download");
  if (!download.error().empty()) return download.error();
  std::string write_error;
  HttpsGetOptions options;
  options.stall_timeout = kDownloadStallTimeout;
  HttpsGetHandlers handlers;
  handlers.on_start = [&report](std::optional<std::uint64_t> length) {
    report({DownloadProgress::Kind::kStarted, length, 0});
  };
  std::uint64_t received = 0;
  handlers.on_data = [&](std::span<const std::uint8_t> chunk) {
    received += chunk.size();
    // Counted before writing, so the chunk that crosses the limit is not stored; exactly 4 GiB
    // still passes.
    if (received > kMaxAppImageSize) {
      write_error = "berkas pembaruan terlalu besar";
      return false;
    }
    if (!write_all(download.fd(), chunk)) {
      write_error = std::string("unduhan tidak dapat disimpan: ") + std::strerror(errno);
      return false;
    }
    report({DownloadProgress::Kind::kProgress, std::nullopt, chunk.size()});
    return true;
  };
  auto result = https_get(offer.url, options, handlers);
  // Tested first because a handler that returns false also ends the transfer, and write_error
  // holds the specific reason.
  if (!write_error.empty()) return write_error;
  if (!result.error.empty()) return "gagal mengunduh pembaruan: " + result.error;
  // Finished refers to the transfer alone: verification and installation still follow and can
  // fail.
  report({DownloadProgress::Kind::kFinished, std::nullopt, 0});

  // Maps what was stored, not what was received. fstat and mmap ignore the descriptor's offset, so
  // no seek back is needed.
  MappedFile file(download.fd());
  if (!file.ok()) return std::string("unduhan tidak dapat dibaca: ") + std::strerror(errno);
  // Must stay ahead of the format check and extraction, so the unpacker sees only bytes the
  // signature covers.
  if (auto failed = verify_message(release->key, release->signature, file.bytes()); !failed.empty())
    return failed;

  // Keeps the old file's permissions and adds owner execute: 0644 becomes 0744, 0755 stays. The
  // mask drops set-uid, set-gid and sticky bits.
  const mode_t mode = (target_stat.st_mode & 0777) | S_IXUSR;
  // first() must not ask for more than the span holds, hence the min for files under 64 bytes.
  // Anything that does not look like an AppImage is treated as an archive holding one.
  if (looks_like_appimage(file.bytes().first(std::min<std::size_t>(file.bytes().size(), 64)))) {
    return download.replace(target, mode);
  }
  TempFileBeside extracted(target, "new");
  if (!extracted.error().empty()) return extracted.error();
  if (auto failed = extract_appimage(download.path(), extracted.fd(), kMaxAppImageSize);
      !failed.empty()) {
    return failed;
  }
  return extracted.replace(target, mode);
}

}  // namespace ruvel::updates
