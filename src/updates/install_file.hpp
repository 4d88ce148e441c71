#pragma once
// A temporary file beside the file it will replace, moved over it in one rename.
#include <sys/types.h>

#include <string>

namespace ruvel::updates {

class TempFileBeside {
 public:
  // Creates "<dir of target>/.<name of target>.<tag>-XXXXXX", readable by the owner only.
  TempFileBeside(const std::string& target, const std::string& tag);
  ~TempFileBeside();  // removes the file unless it was moved into place
  TempFileBeside(const TempFileBeside&) = delete;
  TempFileBeside& operator=(const TempFileBeside&) = delete;

  [[nodiscard]] int fd() const { return fd_; }
  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] const std::string& error() const { return error_; }  // creation failure

  // Sets `mode`, flushes to disk and renames over `target`. Answers "" or the reason.
  std::string replace(const std::string& target, mode_t mode);

 private:
  std::string path_;
  std::string error_;
  int fd_ = -1;
  bool moved_ = false;
};

}  // namespace ruvel::updates
