// Small product pictures drawn on the fly and written as PNG.
#pragma once

#include <string>

namespace ruvel {

// A square picture of `size` pixels: the product's shape in its category colour
// with a two-letter monogram. `shape`: 0 box, 1 bottle, 2 pouch, 3 can, 4 sachet,
// 5 card, 6 round.
std::string product_png(const std::string& name, const std::string& color_hex, int shape, int size);

// PNG of an RGB buffer (width * height * 3 bytes).
std::string encode_png(const unsigned char* rgb, int width, int height);

}  // namespace ruvel
