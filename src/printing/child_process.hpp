#pragma once
// Runs the spooler's command-line tools with an argument vector (never through a shell).
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ruvel::printing {

// A program that is still running when its time is up is killed with everything it started
// (it runs in a process group of its own), so a hung spooler cannot hold a caller forever.

struct CapturedOutput {
  bool exited_cleanly = false;  // ran to the end with status 0
  bool timed_out = false;       // killed at the time limit
  std::string output;
};

// Runs argv[0] from PATH with standard error discarded and returns its standard output, or
// nothing when the program could not be started.
std::optional<CapturedOutput> run_capturing_output(const std::vector<std::string>& argv,
                                                   std::chrono::milliseconds limit);

struct FeedResult {
  enum class Failure { kNone, kStart, kWrite, kWait, kExit, kTimeout };
  Failure failure = Failure::kNone;
  std::string system_text;   // strerror text for kStart, kWrite and kWait
  std::string error_output;  // the program's standard error, raw bytes
};

// Runs argv[0] from PATH, writes `input` to its standard input, closes it and waits for the
// program to end while collecting its standard error. Standard output is left to ours.
// A program that ends with a failure status is reported as kExit with its own error output,
// even when it left before reading all of the input.
FeedResult run_feeding_input(const std::vector<std::string>& argv,
                             std::span<const std::uint8_t> input, std::chrono::milliseconds limit);

}  // namespace ruvel::printing
