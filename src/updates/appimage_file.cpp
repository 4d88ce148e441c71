/*
 * Checks the leading bytes of a file for an AppImage and streams the single AppImage in an archive
 * or compressed file to a descriptor. libarchive detects container and compression; each regular
 * entry is held back until enough bytes have arrived to judge its head, and only then written. The
 * scan goes on to the end of the archive so that a second AppImage is noticed. Failure can leave a
 * partial file behind the descriptor, so the caller must discard the output on any non-empty
 * answer.
 */
#include "updates/appimage_file.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace ruvel::updates {
namespace {

// Reaches through index 19, the last byte looks_like_appimage reads.
constexpr std::size_t kHeadSize = 20;
constexpr std::size_t kBlockSize = std::size_t{64} * 1024;
constexpr std::uint8_t kElfClass64 = 2;
constexpr std::uint16_t kMachineX8664 = 62;

// A single write may take only part of the data, so this continues from where it stopped and
// retries after a signal interrupts it.
bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool looks_like_appimage(std::span<const std::uint8_t> head) {
  if (head.size() < kHeadSize) return false;
  if (std::memcmp(head.data(),
                  "\x7f"
                  "ELF",
                  4) != 0)
    return false;
  if (head[4] != kElfClass64) return false;
  if (head[8] != 'A' || head[9] != 'I' || (head[10] != 1 && head[10] != 2)) return false;
  // The field is little-endian: bytes 3E 00 give 62.
  auto machine = static_cast<std::uint16_t>(head[18] | (head[19] << 8));
  return machine == kMachineX8664;
}

std::string extract_appimage(const std::string& archive_path, int out_fd, std::uint64_t max_size) {
  std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(),
                                                                archive_read_free);
  archive* a = reader.get();
  archive_read_support_filter_all(a);
  archive_read_support_format_all(a);
  archive_read_support_format_raw(a);  // a bare compressed AppImage (.AppImage.gz and the like)
  if (archive_read_open_filename(a, archive_path.c_str(), kBlockSize) != ARCHIVE_OK) {
    return "berkas pembaruan bukan AppImage dan bukan arsip yang dapat dibaca";
  }
  bool found = false;
  bool compressed = false;
  archive_entry* entry = nullptr;
  std::vector<std::uint8_t> buffer(kBlockSize);
  while (true) {
    int rc = archive_read_next_header(a, &entry);
    if (rc == ARCHIVE_EOF) break;
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) {
      return std::string("arsip pembaruan rusak: ") + archive_error_string(a);
    }
    // A raw read of an uncompressed file is no archive at all.
    compressed =
        compressed || archive_format(a) != ARCHIVE_FORMAT_RAW || archive_filter_count(a) > 1;
    if (!compressed) break;
    // Directories, links and the like carry no file to extract; a raw stream is exempt from the
    // type test.
    if (archive_entry_filetype(entry) != AE_IFREG && archive_format(a) != ARCHIVE_FORMAT_RAW) {
      continue;
    }
    std::uint64_t written = 0;
    bool is_appimage = false;
    bool checked = false;
    std::vector<std::uint8_t> head;
    while (true) {
      la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
      if (n < 0) return std::string("arsip pembaruan rusak: ") + archive_error_string(a);
      if (n == 0) break;
      auto chunk = std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n));
      if (!checked) {
        head.insert(head.end(), chunk.begin(), chunk.end());
        // Reads may be short: chunks of 12 and 12 bytes are joined to 24 before the check. An
        // entry that ends below 20 bytes stays unchecked and is passed over.
        if (head.size() < kHeadSize) continue;
        checked = true;
        is_appimage = looks_like_appimage(head);
        if (!is_appimage) break;
        // Must come before any write, or the second image would be appended to the first in
        // out_fd.
        if (found) return "arsip pembaruan berisi lebih dari satu AppImage";
        // Continue with all the gathered bytes, since the earlier short chunks have not been
        // written yet.
        chunk = head;
      }
      written += chunk.size();
      // Tested before writing, so out_fd receives no more than max_size bytes; exactly max_size is
      // accepted.
      if (written > max_size) return "AppImage di dalam arsip pembaruan terlalu besar";
      if (!write_all(out_fd, chunk.data(), chunk.size())) {
        return std::string("AppImage baru tidak dapat ditulis: ") + std::strerror(errno);
      }
    }
    if (is_appimage) found = true;
  }
  if (!found) return "berkas pembaruan bukan AppImage biasa maupun AppImage terkompresi";
  return {};
}

}  // namespace ruvel::updates
