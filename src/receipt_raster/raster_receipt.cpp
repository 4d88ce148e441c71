/*
 * Turns the base64 text of a receipt picture into the bytes of a printer job. make_raster_receipt
 * decodes the text, then the picture, then checks that enough was drawn, and the first failure
 * returns its text instead of a job. Only a picture that passes reaches build_raster_job, whose
 * one-byte width and two-byte height values rely on the limits in grey_image.hpp.
 */
#include "receipt_raster/raster_receipt.hpp"

#include "printing/escpos_bytes.hpp"
#include "receipt_raster/base64_strict.hpp"

#include <algorithm>

namespace ruvel::receipt_raster {

std::size_t count_ink_pixels(const GreyImage& image) {
  return static_cast<std::size_t>(
      std::count_if(image.pixels.begin(), image.pixels.end(),
                    [](std::uint8_t grey) { return grey < kInkThreshold; }));
}

std::vector<std::uint8_t> build_raster_job(const GreyImage& image) {
  const auto width = static_cast<std::size_t>(image.width);
  const auto height = static_cast<std::size_t>(image.height);
  // Rounded up so a partial last byte still gets its room: 385 pixels take 49 bytes.
  const std::size_t row_bytes = (width + 7) / 8;
  constexpr std::array<std::uint8_t, 4> kRasterImage{0x1D, 0x76, 0x30, 0x00};

  std::vector<std::uint8_t> job;
  job.reserve(row_bytes * height + 16);
  job.insert(job.end(), printing::kInitialise.begin(), printing::kInitialise.end());
  job.insert(job.end(), kRasterImage.begin(), kRasterImage.end());
  job.push_back(static_cast<std::uint8_t>(row_bytes));
  job.push_back(0x00);
  // Low byte first: a height of 300 goes out as 0x2C, 0x01.
  job.push_back(static_cast<std::uint8_t>(height % 256));
  job.push_back(static_cast<std::uint8_t>(height / 256));

  const std::size_t rows_start = job.size();
  job.resize(rows_start + row_bytes * height, 0x00);
  std::uint8_t* out = job.data() + rows_start;
  const std::uint8_t* grey = image.pixels.data();
  for (std::size_t y = 0; y < height; ++y, out += row_bytes) {
    for (std::size_t x = 0; x < width; ++x, ++grey) {
      // The leftmost pixel is the highest bit, so x = 9 sets 0x40 in byte 1; padding bits stay 0
      // from the resize.
      if (*grey < kDotThreshold) out[x / 8] |= static_cast<std::uint8_t>(0x80U >> (x % 8));
    }
  }
  job.insert(job.end(), printing::kReceiptEnd.begin(), printing::kReceiptEnd.end());
  return job;
}

RasterJob make_raster_receipt(std::string_view data_base64) {
  if (data_base64.size() > kMaxDataLength) return std::string("Data gambar struk terlalu besar.");
  // A data-URL prefix ends at the first comma; the limit above has already counted it.
  if (const auto comma = data_base64.find(','); comma != std::string_view::npos) {
    data_base64.remove_prefix(comma + 1);
  }
  const auto file = decode_base64_strict(data_base64);
  if (!file) return std::string("Data gambar struk tidak valid.");

  auto decoded = decode_grey_image(*file);
  if (auto* error = std::get_if<std::string>(&decoded)) return std::move(*error);
  const auto& image = std::get<GreyImage>(decoded);
  if (count_ink_pixels(image) < kLeastInk) return std::string("Hasil render gambar struk kosong.");
  return build_raster_job(image);
}

}  // namespace ruvel::receipt_raster
