// From base64 text to the exact raster job bytes.
#include "receipt_raster/raster_receipt.hpp"
#include "png_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ruvel::receipt_raster {
namespace {

using testing::base64;
using testing::first_row;
using testing::Paint;
using testing::png_bytes;

using Bytes = std::vector<std::uint8_t>;

// Builds the ten leading bytes: the initialise command, the raster command, then width in bytes
// and height in dots, each low byte first. The high width byte is fixed at 0, so row_bytes must
// stay below 256.
Bytes header(int row_bytes, int height) {
  return {0x1B,
          0x40,
          0x1D,
          0x76,
          0x30,
          0x00,
          static_cast<std::uint8_t>(row_bytes),
          0x00,
          static_cast<std::uint8_t>(height % 256),
          static_cast<std::uint8_t>(height / 256)};
}

// Written out here rather than taken from printing::kReceiptEnd, so a change to that constant
// shows up as a failing test.
const Bytes kEnd{0x0A, 0x0A, 0x0A, 0x1D, 0x56, 0x00};

// The job for rows given as their bytes.
Bytes job(int row_bytes, const std::vector<Bytes>& rows) {
  Bytes out = header(row_bytes, static_cast<int>(rows.size()));
  for (const auto& row : rows) out.insert(out.end(), row.begin(), row.end());
  out.insert(out.end(), kEnd.begin(), kEnd.end());
  return out;
}

// A blank row with single bytes replaced: row(4, {{0, 0xFF}}) prints eight dots at the left edge
// and nothing else.
Bytes row(int row_bytes, std::initializer_list<std::pair<int, std::uint8_t>> set) {
  Bytes out(static_cast<std::size_t>(row_bytes), 0x00);
  for (const auto& [index, value] : set) out[static_cast<std::size_t>(index)] = value;
  return out;
}

// Keeps failure messages readable: the error text, or only the size of a job instead of its bytes.
std::string outcome(const RasterJob& result) {
  if (const auto* error = std::get_if<std::string>(&result)) return *error;
  return "job of " + std::to_string(std::get<Bytes>(result).size()) + " bytes";
}

// Compares whole jobs, so a wrong header, bit order, row order or ending fails. Every picture here
// has at least 32 ink pixels, since fewer would be refused before a job is built.
TEST(RasterReceipt, JobsAreExactToTheByte) {
  struct Case {
    const char* what;
    std::string data;
    Bytes job;
  };
  const std::string png_384x1 = png_bytes(384, 1, first_row(32));
  std::vector<Paint> threshold_rows;
  for (int x = 0; x < 16; ++x) {
    // Either side of kDotThreshold: even x print black and odd x white, giving 10101010, or 0xAA,
    // per byte. Both greys are still below kInkThreshold.
    threshold_rows.push_back({x, 0, static_cast<std::uint8_t>(x % 2 == 0 ? 179 : 180)});
    // The second row brings the ink count from 16 to the required 32.
    threshold_rows.push_back({x, 1, 0});
  }
  std::vector<Paint> dot_at_385th = first_row(32);
  // x = 384 is the first pixel of byte 48, so it sets 0x80 there and the other seven bits are
  // padding.
  dot_at_385th.push_back({384, 0, 0});
  std::vector<Paint> second_row = first_row(32);
  // Leaves the first row blank, so rows sent bottom first would not match.
  for (auto& p : second_row) p.y = 1;

  const Case cases[] = {
      {"384x1 with 32 black pixels", base64(png_384x1),
       job(48, {row(48, {{0, 0xFF}, {1, 0xFF}, {2, 0xFF}, {3, 0xFF}})})},
      {"same picture behind a data-URL prefix", "data:image/png;base64," + base64(png_384x1),
       job(48, {row(48, {{0, 0xFF}, {1, 0xFF}, {2, 0xFF}, {3, 0xFF}})})},
      {"grey 179 prints black, 180 white", base64(png_bytes(16, 2, threshold_rows)),
       job(2, {row(2, {{0, 0xAA}, {1, 0xAA}}), row(2, {{0, 0xFF}, {1, 0xFF}})})},
      {"grey 200 counts as ink but prints white", base64(png_bytes(64, 1, first_row(32, 200))),
       job(8, {row(8, {})})},
      {"width 385: 49 bytes a row, last dot in bit 7", base64(png_bytes(385, 1, dot_at_385th)),
       job(49, {row(49, {{0, 0xFF}, {1, 0xFF}, {2, 0xFF}, {3, 0xFF}, {48, 0x80}})})},
      {"format is recognised from the content",
       base64(testing::image_bytes("bmp", 32, 1, first_row(32))),
       job(4, {row(4, {{0, 0xFF}, {1, 0xFF}, {2, 0xFF}, {3, 0xFF}})})},
      {"rows top first", base64(png_bytes(32, 2, second_row)),
       job(4, {row(4, {}), row(4, {{0, 0xFF}, {1, 0xFF}, {2, 0xFF}, {3, 0xFF}})})},
  };
  for (const auto& c : cases) {
    const auto result = make_raster_receipt(c.data);
    ASSERT_TRUE(std::holds_alternative<Bytes>(result)) << c.what << ": " << outcome(result);
    EXPECT_EQ(std::get<Bytes>(result), c.job) << c.what;
  }
}

// Checks the text of each refusal, with values one step outside the limits: 31 ink pixels, grey
// 220, width 1025, height 30001 and one character above kMaxDataLength.
TEST(RasterReceipt, RefusalsCarryTheirTexts) {
  struct Case {
    const char* what;
    std::string data;
    std::string error;  // a text ending in ": " is a lead-in
  };
  const std::string png = base64(png_bytes(384, 1, first_row(32)));
  std::string truncated_png = png_bytes(64, 64, first_row(64));
  // Half the file keeps the PNG signature, so the format is recognised but the file ends early.
  truncated_png.resize(truncated_png.size() / 2);
  // The size limit comes before the ink count: the blank 1x30001 picture gets the size text, not
  // the empty-render one. The last case is valid base64, as its length is a multiple of four, so
  // it fails only when its zero bytes are read as a picture.
  const Case cases[] = {
      {"white 384x600", base64(png_bytes(384, 600, {})), "Hasil render gambar struk kosong."},
      {"31 ink pixels", base64(png_bytes(384, 1, first_row(31))),
       "Hasil render gambar struk kosong."},
      {"31 of grey 219", base64(png_bytes(64, 1, first_row(31, 219))),
       "Hasil render gambar struk kosong."},
      {"32 of grey 220 are not ink", base64(png_bytes(64, 1, first_row(32, 220))),
       "Hasil render gambar struk kosong."},
      {"width 1025", base64(png_bytes(1025, 3, first_row(32))),
       "Ukuran gambar struk tidak didukung: 1025x3."},
      {"other formats keep the size limit", base64(testing::image_bytes("bmp", 1200, 800, {})),
       "Ukuran gambar struk tidak didukung: 1200x800."},
      {"height 30001", base64(png_bytes(1, 30001, {})),
       "Ukuran gambar struk tidak didukung: 1x30001."},
      {"line break inside base64", png.substr(0, 40) + "\n" + png.substr(40),
       "Data gambar struk tidak valid."},
      {"line break at the end", png + "\r\n", "Data gambar struk tidak valid."},
      {"prefix without base64 body", "data:image/png;base64,", "Gagal membaca gambar struk: "},
      {"text instead of a picture", base64("Struk penjualan\n"), "Gagal membaca gambar struk: "},
      {"PNG cut in half", base64(truncated_png), "Gagal membaca gambar struk: "},
      {"one byte too long", std::string(kMaxDataLength + 1, 'A'),
       "Data gambar struk terlalu besar."},
      {"exactly the limit is decoded", std::string(kMaxDataLength, 'A'),
       "Gagal membaca gambar struk: "},
  };
  for (const auto& c : cases) {
    const auto result = make_raster_receipt(c.data);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.what;
    const auto& error = std::get<std::string>(result);
    // For a lead-in the rest of the text is left open, but something must follow it.
    if (c.error.ends_with(": ")) {
      EXPECT_TRUE(error.starts_with(c.error) && error.size() > c.error.size())
          << c.what << ": " << error;
    } else {
      EXPECT_EQ(error, c.error) << c.what;
    }
  }
}

// The accepting side of the limits: 32 ink pixels, width 1024 and height 30000 must each give a
// job. Only the total size and the width and height bytes are compared, not the dots.
TEST(RasterReceipt, InkCountingAndSizeLimitsAtTheEdges) {
  struct Case {
    const char* what;
    int width;
    int height;
    std::vector<Paint> paint;
    std::size_t job_size;
    std::uint8_t row_bytes;
    std::uint8_t y_low;
    std::uint8_t y_high;
  };
  // The size is row bytes times height plus 16, so 384x1 gives 48 + 16 = 64. Height 300 is 0x012C
  // and 30000 is 0x7530, which shows that the low byte goes first.
  const Case cases[] = {
      {"32 ink pixels are enough", 384, 1, first_row(32), 64, 48, 1, 0},
      {"width 1024", 1024, 1, first_row(32), 128 + 16, 128, 1, 0},
      {"height 300",
       8,
       300,
       {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0},
        {5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 1, 0},
        {6, 1, 0}, {7, 1, 0}, {1, 2, 0}, {2, 2, 0}, {3, 2, 0}, {4, 2, 0}, {5, 2, 0}, {6, 2, 0},
        {7, 2, 0}, {1, 3, 0}, {2, 3, 0}, {3, 3, 0}, {4, 3, 0}, {5, 3, 0}, {6, 3, 0}, {7, 3, 0}},
       300 + 16,
       1,
       0x2C,
       0x01},
      {"width 1 height 30000", 1, 30000, {}, 30000 + 16, 1, 0x30, 0x75},
  };
  for (const auto& c : cases) {
    std::vector<Paint> paint = c.paint;
    // No paint listed means 32 black pixels down the left column, the only way to reach the ink
    // minimum in a picture one pixel wide.
    if (paint.empty()) {
      for (int y = 0; y < 32; ++y) paint.push_back({0, y, 0});
    }
    const auto result = make_raster_receipt(base64(png_bytes(c.width, c.height, paint)));
    ASSERT_TRUE(std::holds_alternative<Bytes>(result)) << c.what << ": " << outcome(result);
    const auto& bytes = std::get<Bytes>(result);
    ASSERT_EQ(bytes.size(), c.job_size) << c.what;
    EXPECT_EQ(bytes[6], c.row_bytes) << c.what;
    EXPECT_EQ(bytes[8], c.y_low) << c.what;
    EXPECT_EQ(bytes[9], c.y_high) << c.what;
  }
}

TEST(RasterReceipt, TransparentPixelsAreWhitePaperAndColourIsLuma) {
  // RGBA: every pixel transparent black except the painted ones, which are opaque.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 40, 1);
  // Alpha 0 over black: if transparency were ignored, pixels 33 to 39 would print and the last
  // byte would be 0x7F instead of 0.
  gdk_pixbuf_fill(pixbuf, 0x00000000);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (int x = 0; x < 32; ++x) {
    guchar* at = pixels + static_cast<std::ptrdiff_t>(x) * 4;
    at[0] = 255;  // pure red: luma 76, prints black
    at[3] = 255;
  }
  guchar* yellow = pixels + std::ptrdiff_t{32} * 4;  // pure yellow: luma 226, not even ink
  yellow[0] = yellow[1] = yellow[3] = 255;
  gchar* buffer = nullptr;
  gsize length = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, "png", nullptr, nullptr);
  const std::string png(buffer, length);
  g_free(buffer);
  g_object_unref(pixbuf);

  const auto result = make_raster_receipt(base64(png));
  ASSERT_TRUE(std::holds_alternative<Bytes>(result)) << outcome(result);
  // Forty pixels make five bytes: four of red and a blank one for the yellow pixel and the seven
  // transparent ones.
  EXPECT_EQ(std::get<Bytes>(result),
            job(5, {row(5, {{0, 0xFF}, {1, 0xFF}, {2, 0xFF}, {3, 0xFF}})}));
}

}  // namespace
}  // namespace ruvel::receipt_raster
