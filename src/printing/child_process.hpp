#pragma once
// Runs the spooler's command-line tools with an argument vector (never through a shell).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ruvel::printing {

struct CapturedOutput {
  bool exited_cleanly = false;  // ran to the end with status 0
  std::string output;
};

// Runs argv[0] from PATH with standard error discarded and returns its standard output, or
// nothing when the program could not be started.
std::optional<CapturedOutput> run_capturing_output(const std::vector<std::string>& argv);

struct FeedResult {
  enum class Failure { kNone, kStart, kWrite, kWait, kExit };
  Failure failure = Failure::kNone;
  std::string system_text;   // strerror text for kStart, kWrite and kWait
  std::string error_output;  // the program's standard error, raw bytes
};

// Runs argv[0] from PATH, writes `input` to its standard input, closes it and waits for the
// program to end while collecting its standard error. Standard output is left to ours.
FeedResult run_feeding_input(const std::vector<std::string>& argv,
                             std::span<const std::uint8_t> input);

}  // namespace ruvel::printing
