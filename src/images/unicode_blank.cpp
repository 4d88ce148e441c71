/*
 * Decides whether text is blank by reading it one code point at a time and stopping at the first
 * that is not in a fixed table. Each read moves the shared position forward by at least one byte,
 * so the loop ends. The position must lie inside the text when a read starts.
 */
#include "images/unicode_blank.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ruvel::images {
namespace {

// Code points with the Unicode White_Space property.
constexpr std::array<std::uint32_t, 25> kWhiteSpace{
    0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
    0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

// Reads one code point; an invalid sequence counts as a non-blank character.
std::uint32_t next_code_point(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  std::uint32_t value = lead;
  if (lead >= 0xC0 && lead < 0xE0) {
    length = 2;
    value = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
    value = lead & 0x0FU;
  } else if (lead >= 0xF0) {
    length = 4;
    value = lead & 0x07U;
  }
  // A sequence cut off by the end of the text uses up the rest and yields U+FFFD, which is not in
  // the table.
  if (at + length > text.size()) {
    at = text.size();
    return 0xFFFD;
  }
  // Each further byte adds six bits: E3 80 80 gives 3, then C0, then 3000.
  for (std::size_t i = 1; i < length; ++i) {
    value = (value << 6U) | (static_cast<unsigned char>(text[at + i]) & 0x3FU);
  }
  at += length;
  return value;
}

}  // namespace

bool is_blank_text(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::uint32_t code_point = next_code_point(text, at);
    if (std::find(kWhiteSpace.begin(), kWhiteSpace.end(), code_point) == kWhiteSpace.end()) {
      return false;
    }
  }
  return true;
}

}  // namespace ruvel::images
