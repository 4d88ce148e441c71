#pragma once
// Keeps every received job as job-NNNN.bin with its preview (.png) and log (.log).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace escpos_emulator {

class JobStore {
 public:
  // Numbering continues after the jobs already in `directory`, so a restart overwrites nothing.
  explicit JobStore(std::filesystem::path directory);

  // Stores one job and returns the base path of its files (without extension).
  std::filesystem::path store(std::span<const std::uint8_t> job, const std::string& peer);

 private:
  std::filesystem::path directory_;
  int next_number_ = 1;
};

}  // namespace escpos_emulator
