/*
 * Repairs raw bytes into valid UTF-8, then trims and splits such text. The trimming and splitting
 * take a character's length from its lead byte alone, so output of other programs has to pass
 * through to_valid_utf8 first. Trimming returns a view into the caller's text, which must outlive
 * it, while the lines are copies.
 */
#include "printing/utf8_text.hpp"

#include <cstddef>
#include <cstdint>

namespace ruvel::printing {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence starting at `at`, or 0 with `invalid_length` set to how
// many bytes the invalid subpart spans.
std::size_t valid_sequence_length(std::string_view bytes, std::size_t at,
                                  std::size_t& invalid_length) {
  // char may be signed, and 0xC3 would then be negative and pass as below 0x80.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(at);
  invalid_length = 1;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // Bounds for the second byte only. Narrowing them after E0 and F0 rejects overlong forms, after
  // ED surrogates, and after F4 values above U+10FFFF.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= bytes.size()) return 0;
    const std::uint8_t next = byte(at + i);
    const std::uint8_t min = i == 1 ? low : 0x80;
    const std::uint8_t max = i == 1 ? high : 0xBF;
    if (next < min || next > max) return 0;
    // Counts the bytes accepted so far and leaves out the one that fails, which is then examined
    // as a new start. E2 80 at the end gives 2, hence one replacement; E2 41 gives 1 and keeps the
    // A.
    invalid_length = i + 1;
  }
  return length;
}

// Decodes one code point of valid UTF-8 starting at `at`.
char32_t code_point_at(std::string_view text, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  if (length == 1) return byte(0);
  // The mask strips the length bits from the lead. E2 80 AF has length 3, so the mask is 0x0F:
  // 0x2, then 0x80, then 0x202F.
  char32_t value = byte(0) & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (byte(i) & 0x3F);
  return value;
}

// Right for the lead bytes of valid text only; a continuation byte would be taken for a two-byte
// lead.
std::size_t sequence_length(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t invalid_length = 0;
    const std::size_t length = valid_sequence_length(bytes, at, invalid_length);
    if (length == 0) {
      out += kReplacement;
      // This is at least 1, so the loop moves on for any input.
      at += invalid_length;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t length = sequence_length(static_cast<std::uint8_t>(text[begin]));
    // The length test must come first, since code_point_at reads without checking bounds.
    if (begin + length > text.size() || !is_white_space(code_point_at(text, begin, length))) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Steps back over continuation bytes (10xxxxxx) to the lead, so a trailing E2 80 AF is decoded
    // and dropped as one character.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    if (!is_white_space(code_point_at(text, start, end - start))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::vector<std::string> non_blank_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    if (newline != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    const std::string_view trimmed = trim_white_space(line);
    if (!trimmed.empty()) lines.emplace_back(trimmed);
    // npos + 1 wraps to 0, so without this break the last line would be processed forever.
    if (newline == std::string_view::npos) break;
    text.remove_prefix(newline + 1);
  }
  return lines;
}

}  // namespace ruvel::printing
