/*
 * Picks the route for a print job by printer name: a blank name is refused, the emulator's name
 * goes to a local TCP port, and any other name goes to lp as a queue. Failures of either route
 * come back as text for the cashier.
 */
#include "printing/send_to_printer.hpp"

#include "printing/child_process.hpp"
#include "printing/tcp_sender.hpp"
#include "text/utf8_text.hpp"

#include <chrono>

namespace ruvel::printing {
namespace {

constexpr std::string_view kNoPrinter = "Printer belum dipilih.";
constexpr std::string_view kCupsUnavailable = "Gagal membuka CUPS: ";
constexpr const char* kEmulatorHost = "127.0.0.1";
constexpr std::uint16_t kEmulatorPort = 9100;
constexpr std::chrono::milliseconds kEmulatorConnectLimit{3000};

// Whole seconds, as the cashier reads them.
std::string lp_timeout_text(std::chrono::milliseconds limit) {
  // The cast drops fractions: 30000 ms reads as 30, 1500 ms as 1.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
  return "CUPS tidak menjawab: lp tidak selesai dalam " + std::to_string(seconds) + " detik.";
}

CommandResult send_to_cups(const std::string& printer, std::span<const std::uint8_t> job,
                           std::chrono::milliseconds limit) {
  // The name goes to lp as one argument, untrimmed; no shell sees it.
  const FeedResult fed = run_feeding_input({"lp", "-d", printer, "-o", "raw"}, job, limit);
  switch (fed.failure) {
    case FeedResult::Failure::kNone:
      return CommandResult::success(nullptr);
    case FeedResult::Failure::kStart:
      return CommandResult::failure(std::string(kCupsUnavailable) + fed.system_text);
    case FeedResult::Failure::kWrite:
    case FeedResult::Failure::kWait:
      // Plain system error text, without the lead-in about opening CUPS, since lp had already
      // started.
      return CommandResult::failure(fed.system_text);
    case FeedResult::Failure::kTimeout:
      return CommandResult::failure(lp_timeout_text(limit));
    case FeedResult::Failure::kExit:
      break;
  }
  // lp ran and refused the job, so its own message is the answer, made valid UTF-8 first because
  // it arrives as raw bytes.
  return CommandResult::failure(
      std::string(text::trim_white_space(text::to_valid_utf8(fed.error_output))));
}

}  // namespace

CommandResult send_to_printer(const std::string& printer, std::span<const std::uint8_t> job,
                              std::chrono::milliseconds lp_limit) {
  // The converted copy serves this check only; the name is passed on unchanged.
  if (text::is_blank(text::to_valid_utf8(printer))) {
    return CommandResult::failure(std::string(kNoPrinter));
  }
  if (printer == kEmulatorPrinterName) {
    // lp_limit has no part on this route, which has its own connect limit.
    return send_over_tcp(kEmulatorHost, kEmulatorPort, job, kEmulatorConnectLimit);
  }
  return send_to_cups(printer, job, lp_limit);
}

}  // namespace ruvel::printing
