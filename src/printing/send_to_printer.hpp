#pragma once
// The one road every printing command takes to a printer.
#include "lib/command_result.hpp"

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ruvel::printing {

// The pseudo-printer that sends raw jobs to TCP 127.0.0.1:9100.
inline constexpr std::string_view kEmulatorPrinterName = "ESC/POS Emulator (127.0.0.1:9100)";

// How long `lp` may take to accept a job. It answers once the job is spooled, not printed:
// a local cupsd takes milliseconds even for a large raster receipt, so half a minute means
// the spooler is stuck, and the cashier gets a failure to act on instead of a dead till.
inline constexpr std::chrono::seconds kLpTimeLimit{30};

// Hands `job` unchanged to the named CUPS queue (raw) or to the emulator entry.
// Answers null, or the cashier's error text.
CommandResult send_to_printer(const std::string& printer, std::span<const std::uint8_t> job,
                              std::chrono::milliseconds lp_limit = kLpTimeLimit);

}  // namespace ruvel::printing
