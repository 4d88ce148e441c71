/*
 * Three printer commands: listing the queues, printing text and opening the cash drawer. The first
 * builds a Json array; the other two compose or pick bytes and pass them to send_to_printer with
 * its default time limit. Each body runs inside never_throwing and ends as a CommandResult.
 */
#include "printing/printer_commands.hpp"

#include "heap/heap_release.hpp"
#include "lib/never_throwing.hpp"
#include "printing/child_process.hpp"
#include "printing/escpos_bytes.hpp"
#include "printing/send_to_printer.hpp"
#include "text/utf8_text.hpp"

#include <cstdint>
#include <vector>

namespace ruvel::printing {

CommandResult list_printers(std::chrono::milliseconds lpstat_limit) {
  return never_throwing([&] {
    Json names = Json::array();
    names.push_back(std::string(kEmulatorPrinterName));
    // Without CUPS the emulator entry alone is the answer: listing never fails.
    const auto listed = run_capturing_output({"lpstat", "-e"}, lpstat_limit);
    // A missing result or an unclean exit adds no names, so the array keeps its one entry.
    if (listed && listed->exited_cleanly) {
      for (auto& name : text::non_blank_lines(text::to_valid_utf8(listed->output))) {
        names.push_back(std::move(name));
      }
    }
    return CommandResult::success(std::move(names));
  });
}

CommandResult print_receipt(const std::string& printer, const std::string& content) {
  CommandResult result = never_throwing([&] {
    std::vector<std::uint8_t> job;
    job.reserve(kInitialise.size() + content.size() + kReceiptEnd.size());
    job.insert(job.end(), kInitialise.begin(), kInitialise.end());
    job.insert(job.end(), content.begin(), content.end());
    job.insert(job.end(), kReceiptEnd.begin(), kReceiptEnd.end());
    return send_to_printer(printer, job);
  });
  // Comes after the lambda has returned, when the job buffer is already freed and its pages can go
  // back.
  heap::release_freed_heap();
  return result;
}

CommandResult open_cash_drawer(const std::string& printer) {
  return never_throwing([&] { return send_to_printer(printer, kDrawerPulse); });
}

}  // namespace ruvel::printing
