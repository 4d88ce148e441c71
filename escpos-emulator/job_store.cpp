/*
 * Turns each received job into three files that share one numbered base path. The constructor
 * scans the directory once for the highest number in use, and store() counts on from there in
 * memory. The raw bytes go to disk before anything is parsed, and the log is written last because
 * it also records whether the preview succeeded.
 */
#include "job_store.hpp"

#include "escpos_parser.hpp"
#include "preview_renderer.hpp"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace escpos_emulator {
namespace {

std::string utc_now() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text.data();
}

// Four digits is a minimum width, not a limit: 7 gives "job-0007" and 12345 gives "job-12345".
std::string job_name(int number) {
  std::array<char, 32> name{};
  std::snprintf(name.data(), name.size(), "job-%04d", number);
  return name.data();
}

}  // namespace

JobStore::JobStore(std::filesystem::path directory) : directory_(std::move(directory)) {
  std::filesystem::create_directories(directory_);
  for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("job-") || !name.ends_with(".bin")) continue;
    int number = 0;
    const char* digits = name.data() + 4;
    const char* end = name.data() + name.size() - 4;
    // The number must fill the whole gap between the prefix and the extension. "job-0012.bin"
    // yields 12 and makes 13 next, while "job-12a.bin" stops at the "a" and is ignored.
    const auto [stop, error] = std::from_chars(digits, end, number);
    if (error == std::errc() && stop == end && number >= next_number_) next_number_ = number + 1;
  }
}

std::filesystem::path JobStore::store(std::span<const std::uint8_t> job, const std::string& peer) {
  std::filesystem::path base = directory_ / job_name(next_number_++);
  {
    // The inner block closes the stream, so the raw job is flushed before parsing starts.
    std::ofstream raw(base.string() + ".bin", std::ios::binary);
    raw.write(reinterpret_cast<const char*>(job.data()), static_cast<std::streamsize>(job.size()));
  }
  const ParsedJob parsed = parse_job(job);
  const bool preview_written = write_preview_png(parsed, base.string() + ".png");

  std::ofstream log(base.string() + ".log");
  log << "received " << job.size() << " bytes from " << peer << " at " << utc_now() << "\n";
  for (const auto& line : parsed.log) log << line << "\n";
  if (!preview_written) log << "preview could not be written\n";
  return base;
}

}  // namespace escpos_emulator
