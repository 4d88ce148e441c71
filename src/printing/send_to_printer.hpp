#pragma once
// The one road every printing command takes to a printer.
#include "lib/command_result.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ruvel::printing {

// The pseudo-printer that sends raw jobs to TCP 127.0.0.1:9100.
inline constexpr std::string_view kEmulatorPrinterName = "ESC/POS Emulator (127.0.0.1:9100)";

// Hands `job` unchanged to the named CUPS queue (raw) or to the emulator entry.
// Answers null, or the cashier's error text.
CommandResult send_to_printer(const std::string& printer, std::span<const std::uint8_t> job);

}  // namespace ruvel::printing
