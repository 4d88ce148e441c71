/*
 * Walks byte strings one UTF-8 step at a time and builds validation, repair, trimming and line
 * splitting on that walk. The decoder reports how many bytes to consume, whether they were well
 * formed and which code point they gave; callers advance by that length, so they agree on where
 * sequences begin. Trimming returns a view into its input, while repair and line splitting return
 * owned strings.
 */
#include "text/utf8_text.hpp"

#include <cstddef>
#include <cstdint>

namespace ruvel::text {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// One step through the bytes: a well-formed sequence, or the maximal invalid subpart.
struct Step {
  std::size_t length;  // bytes consumed, never 0
  bool valid;
  char32_t code_point;
};

// Needs at < bytes.size(), since the lead byte is read without a check.
Step step_at(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return {1, true, lead};
  std::size_t length = 0;
  // These bounds apply to the second byte only. E0 and F0 raise the lower one to shut out overlong
  // forms, ED lowers the upper one to shut out surrogates, and F4 lowers it to stop at U+10FFFF.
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
    return {1, false, 0};
  }
  // Keeps the payload bits of the lead. For E2 80 A6 the mask is 0x0F, giving 2, then 0x80, then
  // 0x2026.
  char32_t value = lead & (0xFFU >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= bytes.size()) return {i, false, 0};
    const std::uint8_t next = byte(at + i);
    // Returns only the bytes accepted so far, so the offending one is examined again as a possible
    // lead: E2 82 7A yields a bad step of 2, then 'z'.
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return {i, false, 0};
    value = (value << 6U) | (next & 0x3FU);
  }
  return {length, true, value};
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const Step step = step_at(bytes, at);
    if (!step.valid) return false;
    at += step.length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Step step = step_at(bytes, at);
    if (step.valid) {
      out.append(bytes.substr(at, step.length));
    } else {
      out += kReplacement;
    }
    at += step.length;
  }
  return out;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  // begin == text.size() means no text seen yet. For " a b " begin settles at 1 and end at 4,
  // which keeps the inner space.
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Step step = step_at(text, at);
    if (!step.valid || !is_white_space(step.code_point)) {
      if (begin == text.size()) begin = at;
      end = at + step.length;
    }
    at += step.length;
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view{};
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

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
    if (newline == std::string_view::npos) break;
    // Input ending in LF leaves an empty view here, so no extra line follows.
    text.remove_prefix(newline + 1);
  }
  return lines;
}

}  // namespace ruvel::text
