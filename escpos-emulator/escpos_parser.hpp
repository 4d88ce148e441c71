#pragma once
// Reads a raw ESC/POS job into the things a receipt printer would do with it.
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace escpos_emulator {

enum class Align { kLeft, kCentre, kRight };

struct TextLine {
  std::string text;  // bytes as received; receipts send UTF-8
  bool bold = false;
  Align align = Align::kLeft;
};

struct RasterImage {
  int width_dots = 0;
  int height = 0;
  int row_bytes = 0;
  std::vector<std::uint8_t> rows;  // row_bytes × height, bit 7 leftmost, 1 = black
};

struct Cut {
  bool partial = false;
};

struct DrawerPulse {
  int pin = 2;
  int on_ms = 0;
  int off_ms = 0;
};

using PrintedItem = std::variant<TextLine, RasterImage, Cut, DrawerPulse>;

struct ParsedJob {
  std::vector<PrintedItem> items;
  std::vector<std::string> log;  // one line per command, in order
};

ParsedJob parse_job(std::span<const std::uint8_t> job);

}  // namespace escpos_emulator
