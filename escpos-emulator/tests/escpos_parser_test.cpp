/*
 * Feeds hand-written byte strings to parse_job() and checks the printed items and the log lines
 * that come back. The cases cover a styled text receipt, a raster image, and jobs that are cut
 * short or hold an unknown command.
 */
#include "escpos_parser.hpp"

#include <gtest/gtest.h>

#include <string>

namespace escpos_emulator {
namespace {

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(EscposParser, TextReceiptWithStylesCutAndDrawer) {
  // The explicit length of 39 is needed because the job contains zero bytes, at which a plain
  // literal would end. The three extra line feeds become empty text lines, items 2 to 4, which
  // puts the cut at 5 and the pulse at 6.
  const auto parsed =
      parse_job(bytes(std::string("\x1B@\x1B\x61\x01\x1B\x45\x01TOKO\n\x1B\x45\x00"
                                  "\x1B\x61\x00Total\xE2\x80\xA6\n\n\n\n\x1DV\x00"
                                  "\x1Bp\x00\x19\xFA",
                                  39)));
  ASSERT_EQ(parsed.items.size(), 7u);
  const auto& title = std::get<TextLine>(parsed.items[0]);
  EXPECT_EQ(title.text, "TOKO");
  EXPECT_TRUE(title.bold);
  EXPECT_EQ(title.align, Align::kCentre);
  const auto& total = std::get<TextLine>(parsed.items[1]);
  EXPECT_EQ(total.text, "Total\xE2\x80\xA6");
  EXPECT_FALSE(total.bold);
  EXPECT_EQ(total.align, Align::kLeft);
  EXPECT_FALSE(std::get<Cut>(parsed.items[5]).partial);
  const auto& pulse = std::get<DrawerPulse>(parsed.items[6]);
  EXPECT_EQ(pulse.pin, 2);
  EXPECT_EQ(pulse.on_ms, 50);
  EXPECT_EQ(pulse.off_ms, 500);
}

TEST(EscposParser, RasterImageIsTakenWhole) {
  // Mode 0, 2 bytes a row and 2 rows: 16 × 2 dots and 4 data bytes.
  std::string job("\x1B@\x1Dv0\x00\x02\x00\x02\x00", 10);
  job += std::string("\xFF\x80\x00\x01", 4);
  job += std::string("\n\n\n\x1DV\x00", 6);
  const auto parsed = parse_job(bytes(job));
  ASSERT_EQ(parsed.items.size(), 5u);
  const auto& image = std::get<RasterImage>(parsed.items[0]);
  EXPECT_EQ(image.width_dots, 16);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.rows, (std::vector<std::uint8_t>{0xFF, 0x80, 0x00, 0x01}));
  // Entry 0 belongs to the ESC @ that opens the job.
  EXPECT_EQ(parsed.log[1], "GS v 0 raster 16x2 dots (2 bytes a row, mode 0)");
}

TEST(EscposParser, DamagedJobsAreLoggedNotFatal) {
  const struct {
    std::string job;
    std::string last_log;
  } cases[] = {
      {std::string("\x1Dv0\x00\x30\x00\x10\x00\xFF", 9), "job ends inside a command"},
      {std::string("\x1Bp\x00", 3), "job ends inside a command"},
      {"\x1B", "job ends inside a command"},
      {"\x1B\x7Fx\n", "text: x"},
      {"no newline", "text: no newline"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_job(bytes(c.job));
    ASSERT_FALSE(parsed.log.empty());
    EXPECT_EQ(parsed.log.back(), c.last_log);
  }
}

}  // namespace
}  // namespace escpos_emulator
