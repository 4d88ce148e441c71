/*
 * Draws a flat product picture into an in-memory RGB buffer and serializes it as a PNG.
 * product_png derives its palette from one hex colour, paints shapes back to front onto a Canvas,
 * adds a white label with initials and passes the raw bytes to encode_png. Paint order matters,
 * because a pixel write replaces what was there and nothing is blended. encode_png knows nothing
 * of the canvas: it takes packed RGB rows, compresses them with zlib and wraps them in PNG chunks.
 */
#include "image.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ruvel {

namespace {

struct Rgb {
  unsigned char r, g, b;
};

// Anything that is not '#' plus six characters gets the fixed fallback colour. The pairs are read
// at offsets 1, 3 and 5, so "#FF8000" becomes 255, 128, 0.
Rgb parse_hex(const std::string& hex) {
  auto h = [&](size_t i) {
    return static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  };
  if (hex.size() == 7 && hex[0] == '#') return {h(1), h(3), h(5)};
  return {90, 120, 160};
}

// Linear blend per channel: t = 0 gives a, t = 1 gives b. The subtraction happens in int, so a
// darker target works too. From 100 to 255 at t = 0.85 the result is 231.75, rounded to 232.
Rgb mix(Rgb a, Rgb b, double t) {
  auto m = [&](unsigned char x, unsigned char y) {
    return static_cast<unsigned char>(std::lround(x + (y - x) * t));
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// 5x7 glyphs, rows top to bottom.
const char* glyph(char c) {
  // Each glyph is 35 characters, five per row, so row r and column col sit at r * 5 + col, and '1'
  // means ink.
  static const char* letters[] = {
      "01110100011000111111100011000110001", "11110100011000111110100011000111110",
      "01110100011000010000100001000101110", "11100100101000110001100011001011100",
      "11111100001000011110100001000011111", "11111100001000011110100001000010000",
      "01110100011000010111100011000101111", "10001100011000111111100011000110001",
      "01110001000010000100001000010001110", "00111000100001000010000101001001100",
      "10001100101010011000101001001010001", "10000100001000010000100001000011111",
      "10001110111010110101100011000110001", "10001100011100110101100111000110001",
      "01110100011000110001100011000101110", "11110100011000111110100001000010000",
      "01110100011000110001101011001001101", "11110100011000111110101001001010001",
      "01111100001000001110000010000111110", "11111001000010000100001000010000100",
      "10001100011000110001100011000101110", "10001100011000110001100010101000100",
      "10001100011000110101101011010101010", "10001100010101000100010101000110001",
      "10001100010101000100001000010000100", "11111000010001000100010001000011111"};
  static const char* digits[] = {
      "01110100011001110101110011000101110", "00100011000010000100001000010001110",
      "01110100010000100010001000100011111", "11111000100010000010000011000101110",
      "00010001100101010010111110001000010", "11111100001111000001000011000101110",
      "00110010001000011110100011000101110", "11111000010001000100010000100001000",
      "01110100011000101110100011000101110", "01110100011000101111000010001001100"};
  // Only capitals and digits have a shape. Other characters give nullptr, which Canvas::text turns
  // into a blank cell.
  if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
  if (c >= '0' && c <= '9') return digits[c - '0'];
  return nullptr;
}

class Canvas {
 public:
  Canvas(int size, Rgb bg) : n_(size), px_(static_cast<size_t>(size * size * 3)) {
    for (int i = 0; i < size * size; ++i) set_index(i, bg);
  }
  // Clips to the canvas, so shapes may run over the edge without their own checks.
  void set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= n_ || y >= n_) return;
    set_index(y * n_ + x, c);
  }
  // Rounded rectangle. Each pixel centre is clamped into the rectangle shrunk by radius, and the
  // pixel is painted if it lies within radius of that point, so only the corners get cut. With
  // radius 0 the centre must lie in the rectangle itself: from x0 = 10 to x1 = 12 columns 10 and
  // 11 are painted. std::clamp needs low <= high, so radius must not exceed half of either side.
  void fill(double x0, double y0, double x1, double y1, double radius, Rgb c) {
    for (int y = static_cast<int>(y0); y < static_cast<int>(std::ceil(y1)); ++y) {
      for (int x = static_cast<int>(x0); x < static_cast<int>(std::ceil(x1)); ++x) {
        double cx = std::clamp(x + 0.5, x0 + radius, x1 - radius);
        double cy = std::clamp(y + 0.5, y0 + radius, y1 - radius);
        double dx = x + 0.5 - cx;
        double dy = y + 0.5 - cy;
        if (dx * dx + dy * dy <= radius * radius) set(x, y, c);
      }
    }
  }
  // A pixel is painted when its centre, scaled by the two radii, falls within the unit circle.
  // Both radii are divisors and must not be zero.
  void ellipse(double cx, double cy, double rx, double ry, Rgb c) {
    for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry); ++y) {
      for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx); ++x) {
        double dx = (x + 0.5 - cx) / rx;
        double dy = (y + 0.5 - cy) / ry;
        if (dx * dx + dy * dy <= 1) set(x, y, c);
      }
    }
  }
  void text(const std::string& s, double cx, double cy, double scale, Rgb c) {
    // A character cell is 6 units wide, 5 of ink and 1 of gap, and the last gap is dropped to keep
    // the text centred. Two characters at scale 4 take (12 - 1) * 4 = 44 pixels.
    double w = (static_cast<double>(s.size()) * 6 - 1) * scale;
    double x0 = cx - w / 2;
    double y0 = cy - 3.5 * scale;
    for (size_t i = 0; i < s.size(); ++i) {
      const char* g = glyph(s[i]);
      // The position comes from i, so a skipped character still takes up its cell.
      if (!g) continue;
      for (int r = 0; r < 7; ++r) {
        for (int col = 0; col < 5; ++col) {
          if (g[r * 5 + col] != '1') continue;
          double gx = x0 + (static_cast<double>(i) * 6 + col) * scale;
          double gy = y0 + r * scale;
          fill(gx, gy, gx + scale, gy + scale, 0, c);
        }
      }
    }
  }
  [[nodiscard]] const unsigned char* data() const { return px_.data(); }

 private:
  // Does no bounds check: set() has already clipped, and the constructor stays below size * size.
  void set_index(int i, Rgb c) {
    auto k = static_cast<size_t>(i) * 3;
    px_[k] = c.r;
    px_[k + 1] = c.g;
    px_[k + 2] = c.b;
  }
  int n_;
  std::vector<unsigned char> px_;
};

// Takes the first letter or digit of up to two words, in upper case because glyph() has no small
// letters. "kopi susu botol" gives "KS", a single word gives one character, and a name without
// letters or digits gives "P".
std::string monogram(const std::string& name) {
  std::string out;
  bool start = true;
  for (char ch : name) {
    // std::isalnum and std::toupper are undefined for negative values, which a plain char may hold
    // for non-ASCII bytes.
    auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c)) {
      if (start) out.push_back(static_cast<char>(std::toupper(c)));
      start = false;
    } else {
      start = true;
    }
    if (out.size() == 2) break;
  }
  return out.empty() ? "P" : out;
}

// PNG stores integers with the high byte first: 256 is written as 00 00 01 00.
void put_u32(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

// The length field counts only the data, while the checksum covers the type and the data, hence
// the joined body. type must point to at least four characters.
void chunk(std::string& out, const char* type, const std::string& data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  put_u32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                static_cast<uInt>(body.size()))));
}

}  // namespace

std::string encode_png(const unsigned char* rgb, int width, int height) {
  std::string raw;
  raw.reserve((static_cast<size_t>(width) * 3 + 1) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Every PNG row starts with a filter byte, and 0 means the row is stored unfiltered. This is
    // the extra byte per row in the reserve above.
    raw.push_back('\0');
    raw.append(reinterpret_cast<const char*>(rgb + static_cast<size_t>(y) * width * 3),
               static_cast<size_t>(width) * 3);
  }
  // compressBound gives the worst-case size. compress2 then overwrites len with the size really
  // used, and the resize cuts off the rest.
  uLongf len = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(len, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &len,
            reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 6);
  packed.resize(len);

  std::string out = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  put_u32(ihdr, static_cast<std::uint32_t>(width));
  put_u32(ihdr, static_cast<std::uint32_t>(height));
  // The explicit length of 5 keeps the zero bytes, at which a plain C string would end. The values
  // are 8 bits per channel, colour type RGB, and the standard compression and filter methods
  // without interlacing.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", "");
  return out;
}

std::string product_png(const std::string& name, const std::string& color_hex, int shape,
                        int size) {
  const Rgb white{255, 255, 255};
  const Rgb base = parse_hex(color_hex);
  const Rgb dark = mix(base, Rgb{20, 20, 30}, 0.45);
  Canvas c(size, mix(base, white, 0.85));
  // Shapes are laid out on a 100 by 100 grid and scaled by s, so at size 200 the point (50, 88)
  // lands on pixel (100, 176).
  const double s = size / 100.0;
  // Shadow under the product.
  c.ellipse(50 * s, 88 * s, 30 * s, 5 * s, mix(base, white, 0.65));
  switch (shape) {
    case 1:  // bottle
      // The neck reaches down to 22 and the body starts at 20, so the body painted afterwards
      // hides the neck's rounded lower corners.
      c.fill(43 * s, 8 * s, 57 * s, 22 * s, 2 * s, dark);
      c.fill(32 * s, 20 * s, 68 * s, 88 * s, 9 * s, base);
      break;
    case 2:  // pouch
      c.fill(22 * s, 14 * s, 78 * s, 88 * s, 10 * s, base);
      c.fill(22 * s, 14 * s, 78 * s, 20 * s, 2 * s, dark);
      break;
    case 3:  // can
      c.fill(28 * s, 18 * s, 72 * s, 84 * s, 2 * s, base);
      c.ellipse(50 * s, 18 * s, 22 * s, 6 * s, dark);
      c.ellipse(50 * s, 84 * s, 22 * s, 6 * s, base);
      break;
    case 4:  // sachet
      c.fill(24 * s, 20 * s, 76 * s, 82 * s, 1 * s, base);
      // Nine teeth, 3 units wide and 6 apart, make the crimped edges. The first spans 25 to 28 and
      // the last 73 to 76, flush with the body's right side.
      for (int i = 0; i < 9; ++i) {
        double x = (25 + i * 6) * s;
        c.fill(x, 17 * s, x + 3 * s, 21 * s, 0, dark);
        c.fill(x, 81 * s, x + 3 * s, 85 * s, 0, dark);
      }
      break;
    case 5:  // card
      c.fill(14 * s, 28 * s, 86 * s, 78 * s, 7 * s, base);
      c.fill(14 * s, 38 * s, 86 * s, 46 * s, 0, dark);
      break;
    case 6:  // round
      c.ellipse(50 * s, 50 * s, 34 * s, 34 * s, base);
      break;
    default:  // box
      c.fill(20 * s, 16 * s, 80 * s, 86 * s, 4 * s, base);
      c.fill(20 * s, 16 * s, 80 * s, 26 * s, 3 * s, dark);
  }
  // Label with the monogram.
  c.fill(26 * s, 44 * s, 74 * s, 66 * s, 4 * s, white);
  std::string text = monogram(name);
  // Rounding down makes a font dot a whole number of pixels wide, and the minimum of 1 keeps
  // letters visible in tiny pictures. At size 200, 4.4 becomes 4.
  double scale = std::max(1.0, std::floor(2.2 * s));
  c.text(text, 50 * s, 55 * s, scale, dark);
  return encode_png(c.data(), size, size);
}

}  // namespace ruvel
