/*
 * Turns a stream of ESC/POS printer bytes into an ordered list of items (text lines, raster
 * images, cuts, drawer pulses) and a readable log. One cursor moves forward through the job: the
 * main loop reads a byte and passes ESC and GS sequences to their handlers, which fetch arguments
 * through take() and so advance the same cursor. Text collects in a pending line, together with
 * its style, until a line feed. A command cut short ends the parse, but what was gathered before
 * it is kept.
 */
#include "escpos_parser.hpp"

#include <cstdio>

namespace escpos_emulator {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kGs = 0x1D;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;

std::string hex(std::uint8_t byte) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "%02X", byte);
  return text.data();
}

class Parser {
 public:
  explicit Parser(std::span<const std::uint8_t> job) : job_(job) {}

  ParsedJob run() {
    while (at_ < job_.size()) {
      const std::uint8_t byte = job_[at_++];
      if (byte == kEsc) {
        escape();
      } else if (byte == kGs) {
        group_separator();
      } else if (byte == kLineFeed) {
        end_line();
      } else if (byte == kCarriageReturn) {
        continue;
      } else if (byte < 0x20 && byte != '\t') {
        note("control byte " + hex(byte) + " ignored");
      } else {
        // Tabs and bytes from 0x80 up also land here and are stored raw, with no code page
        // conversion.
        line_.text.push_back(static_cast<char>(byte));
      }
    }
    if (!line_.text.empty()) {
      note("text without a closing line feed (a printer would keep it in its buffer)");
      end_line();
    }
    // Moves the result out, so run() can be used only once per Parser.
    return std::move(parsed_);
  }

 private:
  bool take(std::size_t count, std::span<const std::uint8_t>& out) {
    // Compares with what is left, not at_ + count, which could overflow. at_ never passes the end,
    // so the subtraction cannot wrap.
    if (job_.size() - at_ < count) {
      note("job ends inside a command");
      // Jumping to the end stops the loop in run(), so the remains of a command are not read as
      // text.
      at_ = job_.size();
      return false;
    }
    out = job_.subspan(at_, count);
    at_ += count;
    return true;
  }

  void note(std::string line) { parsed_.log.push_back(std::move(line)); }

  void end_line() {
    if (!line_.text.empty())
      note("text: " + line_.text);
    else
      note("line feed");
    parsed_.items.emplace_back(line_);
    // Only the text is cleared; bold and alignment carry over to the next line until a command
    // changes them.
    line_.text.clear();
  }

  void escape() {
    std::span<const std::uint8_t> args;
    if (!take(1, args)) return;
    switch (args[0]) {
      case '@':
        line_ = TextLine{};
        note("ESC @ initialise");
        return;
      case 'E':
        if (!take(1, args)) return;
        // Only the lowest bit counts, so both 1 and the character '1' (0x31) turn bold on.
        line_.bold = (args[0] & 1) != 0;
        note(line_.bold ? "ESC E bold on" : "ESC E bold off");
        return;
      case '!':
        if (!take(1, args)) return;
        line_.bold = (args[0] & 0x08) != 0;
        note("ESC ! print mode " + hex(args[0]));
        return;
      case 'a': {
        if (!take(1, args)) return;
        // Accepts the binary value and the digit alike: '1' is 49, and 49 - 48 gives 1. Values
        // other than 1 and 2 mean left.
        const int value = args[0] >= '0' ? args[0] - '0' : args[0];
        line_.align = value == 1 ? Align::kCentre : value == 2 ? Align::kRight : Align::kLeft;
        note(value == 1   ? "ESC a centred"
             : value == 2 ? "ESC a right aligned"
                          : "ESC a left aligned");
        return;
      }
      case 'd': {
        if (!take(1, args)) return;
        note("ESC d feed " + std::to_string(args[0]) + " lines");
        for (int i = 0; i < args[0]; ++i) parsed_.items.emplace_back(TextLine{});
        return;
      }
      case 'p': {
        if (!take(3, args)) return;
        // Times arrive in units of 2 ms, so 25 means 50 ms. Parity selects the pin, which makes 0
        // and '0' both pin 2.
        DrawerPulse pulse{args[0] % 2 == 0 ? 2 : 5, args[1] * 2, args[2] * 2};
        note("ESC p drawer pulse pin " + std::to_string(pulse.pin) + ", on " +
             std::to_string(pulse.on_ms) + " ms, off " + std::to_string(pulse.off_ms) + " ms");
        parsed_.items.emplace_back(pulse);
        return;
      }
      default:
        note("ESC " + hex(args[0]) + " not understood");
        return;
    }
  }

  void group_separator() {
    std::span<const std::uint8_t> args;
    if (!take(1, args)) return;
    switch (args[0]) {
      case 'V': {
        if (!take(1, args)) return;
        const std::uint8_t mode = args[0];
        // These two modes carry one more byte. It must be consumed here, or run() would take it
        // for text or a command.
        if (mode == 65 || mode == 66) {
          if (!take(1, args)) return;
        }
        const bool partial = mode == 1 || mode == 49 || mode == 66;
        note(partial ? "GS V partial cut" : "GS V full cut");
        parsed_.items.emplace_back(Cut{partial});
        return;
      }
      case '!':
        if (!take(1, args)) return;
        note("GS ! character size " + hex(args[0]));
        return;
      case 'v':
        raster();
        return;
      default:
        note("GS " + hex(args[0]) + " not understood");
        return;
    }
  }

  void raster() {
    std::span<const std::uint8_t> head;
    if (!take(6, head)) return;
    if (head[0] != '0') {
      note("GS v " + hex(head[0]) + " not understood");
      return;
    }
    RasterImage image;
    // Sizes are little-endian byte pairs: 80, 0 is 80 bytes or 640 dots a row, and 48, 117 is 48 +
    // 117 * 256 = 30000 rows.
    image.row_bytes = head[2] + head[3] * 256;
    image.height = head[4] + head[5] * 256;
    image.width_dots = image.row_bytes * 8;
    // Widened before multiplying, since 65535 * 65535 does not fit in a 32-bit int.
    const auto size = static_cast<std::size_t>(image.row_bytes) * image.height;
    note("GS v 0 raster " + std::to_string(image.width_dots) + "x" + std::to_string(image.height) +
         " dots (" + std::to_string(image.row_bytes) + " bytes a row, mode " +
         std::to_string(head[1]) + ")");
    std::span<const std::uint8_t> rows;
    if (!take(size, rows)) return;
    image.rows.assign(rows.begin(), rows.end());
    parsed_.items.emplace_back(std::move(image));
  }

  // A view, not a copy: the caller's bytes must outlive the Parser.
  std::span<const std::uint8_t> job_;
  std::size_t at_ = 0;
  TextLine line_;
  ParsedJob parsed_;
};

}  // namespace

ParsedJob parse_job(std::span<const std::uint8_t> job) { return Parser(job).run(); }

}  // namespace escpos_emulator
