/*
 * Creates a uniquely named directory, lets a test place shell scripts in it and read files back,
 * and deletes the tree when the object is destroyed.
 */
#pragma once
// A scratch directory for one test, removed with everything in it.
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace ruvel::printing::testing {

class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the X's in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "ruvel-print-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    // The error_code overload reports failures without throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // Writes an executable shell script `name` into the directory.
  void write_script(const std::string& name, const std::string& body) const {
    const auto file = path_ / name;
    // The script sets its own PATH because the test's may hold just this directory, without cat or
    // sleep. The stream closes before the script can be run.
    std::ofstream(file) << "#!/bin/sh\nPATH=/usr/bin:/bin\n" << body;
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  }

  // A missing file reads as empty text.
  [[nodiscard]] std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path path_;
};

}  // namespace ruvel::printing::testing
