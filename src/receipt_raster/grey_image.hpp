#pragma once
// A receipt picture as 8-bit grey values, one byte per pixel, rows top to bottom.
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace ruvel::receipt_raster {

struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width × height values, 0 black … 255 white
};

inline constexpr int kMaxWidth = 1024;
inline constexpr int kMaxHeight = 30000;

// The decoded picture, or the cashier's error text (unreadable image or unsupported size).
using DecodedImage = std::variant<GreyImage, std::string>;

// Recognises the format from the content. Transparent pixels are laid over white, since the
// receipt is rendered on white paper.
DecodedImage decode_grey_image(std::span<const std::uint8_t> file);

// "Ukuran gambar struk tidak didukung: WxH."
std::string unsupported_size_text(int width, int height);

}  // namespace ruvel::receipt_raster
