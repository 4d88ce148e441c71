/*
 * Creates a uniquely named file in the target's directory, lets the caller fill it through its
 * descriptor, then renames it over the target. Callers check error() after construction, write,
 * and call replace() last; the destructor closes the descriptor and cleans up.
 */
#include "updates/install_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace ruvel::updates {

TempFileBeside::TempFileBeside(const std::string& target, const std::string& tag) {
  std::filesystem::path t(target);
  std::string pattern =
      (t.parent_path() / ("." + t.filename().string() + "." + tag + "-XXXXXX")).string();
  // mkostemp overwrites the X characters in place, so it needs a writable, null-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = std::string("tidak dapat menulis di samping AppImage yang berjalan: ") +
             std::strerror(errno);
    return;
  }
  path_ = name.data();
}

TempFileBeside::~TempFileBeside() {
  if (fd_ >= 0) ::close(fd_);
  if (!moved_ && !path_.empty()) ::unlink(path_.c_str());
}

std::string TempFileBeside::replace(const std::string& target, mode_t mode) {
  // Flushing before the rename keeps a crash from leaving the target name on unwritten data.
  if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) {
    return std::string("AppImage baru tidak dapat disiapkan: ") + std::strerror(errno);
  }
  if (::rename(path_.c_str(), target.c_str()) != 0) {
    return std::string("AppImage yang berjalan tidak dapat diganti: ") + std::strerror(errno);
  }
  // path_ no longer names our file, so the destructor must not unlink it.
  moved_ = true;
  // Make the rename itself durable; a failure here no longer undoes the install.
  std::string dir = std::filesystem::path(target).parent_path().string();
  int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return {};
}

}  // namespace ruvel::updates
