/*
 * Turns arbitrary bytes into valid UTF-8 in one pass from left to right. The lead byte selects a
 * rule with the sequence length and the range of the second byte. The loop then copies a complete
 * sequence unchanged, or writes one replacement character and resumes at the first byte that did
 * not fit.
 */
#include "http/utf8_text.hpp"

namespace ruvel::http {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct LeadRule {
  std::size_t length;       // bytes in the whole sequence, 0 when the byte cannot lead
  unsigned char second_lo;  // allowed range of the second byte
  unsigned char second_hi;
};

LeadRule rule_for(unsigned char lead) {
  if (lead < 0x80) {
    return {1, 0, 0};
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    return {2, 0x80, 0xBF};
  }
  // After E0 a second byte below A0 would be an overlong form; after ED, one above 9F would be a
  // surrogate.
  if (lead == 0xE0) {
    return {3, 0xA0, 0xBF};
  }
  if (lead == 0xED) {
    return {3, 0x80, 0x9F};
  }
  if (lead >= 0xE1 && lead <= 0xEF) {
    return {3, 0x80, 0xBF};
  }
  if (lead == 0xF0) {
    return {4, 0x90, 0xBF};
  }
  if (lead >= 0xF1 && lead <= 0xF3) {
    return {4, 0x80, 0xBF};
  }
  if (lead == 0xF4) {
    return {4, 0x80, 0x8F};
  }
  return {0, 0, 0};
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const LeadRule rule = rule_for(lead);
    if (rule.length == 1) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    if (rule.length == 0) {
      out.append(kReplacement);
      ++i;
      continue;
    }
    // Count how many bytes of the sequence are well formed.
    std::size_t good = 1;
    while (good < rule.length && i + good < bytes.size()) {
      const auto next = static_cast<unsigned char>(bytes[i + good]);
      const unsigned char lo = good == 1 ? rule.second_lo : 0x80;
      const unsigned char hi = good == 1 ? rule.second_hi : 0xBF;
      if (next < lo || next > hi) {
        break;
      }
      ++good;
    }
    if (good == rule.length) {
      out.append(bytes.substr(i, good));
    } else {
      out.append(kReplacement);
    }
    // Skips only the bytes that fitted, so E2 82 41 gives one replacement and then the letter A.
    i += good;
  }
  return out;
}

}  // namespace ruvel::http
