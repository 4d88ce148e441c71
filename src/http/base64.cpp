/*
 * Converts bytes to base64 and back in groups of three bytes and four characters, each group
 * passing through one 24-bit number. The decoder looks characters up in a table computed at
 * compile time from the encoder's alphabet, so the two directions cannot drift apart.
 */
#include "http/base64.hpp"

#include <array>
#include <cstdint>

namespace ruvel::http {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kInvalid = -1;

// Has an entry for each possible byte, so a lookup needs no range check. Whatever is not in the
// alphabet, "=" included, stays kInvalid.
constexpr std::array<int, 256> make_decode_table() {
  std::array<int, 256> table{};
  for (auto& entry : table) {
    entry = kInvalid;
  }
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  }
  return table;
}

constexpr std::array<int, 256> kDecode = make_decode_table();

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the rest of
    // the group. "Man" becomes 0x4D616E, cut into 19, 22, 5 and 46, which is "TWFu".
    const std::uint32_t group =
        (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16U) |
        (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8U) |
        static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kAlphabet[(group >> 18U) & 63U]);
    out.push_back(kAlphabet[(group >> 12U) & 63U]);
    out.push_back(kAlphabet[(group >> 6U) & 63U]);
    out.push_back(kAlphabet[group & 63U]);
  }
  const std::size_t rest = bytes.size() - i;
  // One or two bytes are left over; the missing ones count as zero bits. "Ma" gives "TWE=" and "M"
  // gives "TQ==".
  if (rest > 0) {
    std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16U;
    if (rest == 2) {
      group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8U;
    }
    out.push_back(kAlphabet[(group >> 18U) & 63U]);
    out.push_back(kAlphabet[(group >> 12U) & 63U]);
    out.push_back(rest == 2 ? kAlphabet[(group >> 6U) & 63U] : '=');
    out.push_back('=');
  }
  return out;
}

std::optional<std::string> base64_decode_strict(std::string_view text) {
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  std::string out;
  out.reserve(text.size() / 4 * 3);
  // Empty text skips the loop and decodes to an empty string, not to nullopt.
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    std::size_t padding = 0;
    // Padding is recognized only at the end of the last group. An "=" elsewhere goes through the
    // table and is refused there.
    if (last && text[i + 3] == '=') {
      padding = text[i + 2] == '=' ? 2 : 1;
    }
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      int value = 0;
      if (j < 4 - padding) {
        value = kDecode[static_cast<unsigned char>(text[i + j])];
        if (value == kInvalid) {
          return std::nullopt;
        }
      }
      // Padded places add six zero bits, so the bytes sit at the same positions in each group.
      group = (group << 6U) | static_cast<std::uint32_t>(value);
    }
    // Bits below the last full byte must be zero, or two texts would decode alike.
    if ((padding == 1 && (group & 0xFFU) != 0) || (padding == 2 && (group & 0xFFFFU) != 0)) {
      return std::nullopt;
    }
    out.push_back(static_cast<char>((group >> 16U) & 0xFFU));
    // A group yields three bytes less one for each padding character.
    if (padding < 2) {
      out.push_back(static_cast<char>((group >> 8U) & 0xFFU));
    }
    if (padding < 1) {
      out.push_back(static_cast<char>(group & 0xFFU));
    }
  }
  return out;
}

}  // namespace ruvel::http
