#pragma once
// A receipt picture turned into one ESC/POS raster job (GS v 0).
#include "receipt_raster/grey_image.hpp"

#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

namespace ruvel::receipt_raster {

// Grey below this counts as something drawn when deciding whether the render came out empty.
inline constexpr std::uint8_t kInkThreshold = 220;
// Fewer ink pixels than this means the render failed.
inline constexpr std::size_t kLeastInk = 32;
// Grey below this prints as a black dot.
inline constexpr std::uint8_t kDotThreshold = 180;
// Largest accepted base64 text.
inline constexpr std::size_t kMaxDataLength = std::size_t{32} * 1024 * 1024;

std::size_t count_ink_pixels(const GreyImage& image);

// ESC @, GS v 0 with the whole picture, three line feeds and a full cut:
// (width + 7) / 8 × height + 16 bytes.
std::vector<std::uint8_t> build_raster_job(const GreyImage& image);

// The job, or the cashier's error text.
using RasterJob = std::variant<std::vector<std::uint8_t>, std::string>;

// Everything before delivery: size limit, data-URL prefix, base64, decoding, checks, job.
RasterJob make_raster_receipt(std::string_view data_base64);

}  // namespace ruvel::receipt_raster
