/*
 * Parses version text into a SemVer and orders two of them by precedence. Parsing cuts from the
 * outside in: the optional v, the build metadata, then the pre-release, until three numbers are
 * left. The comparison relies on the form that parsing enforces, so a SemVer filled in by hand
 * must follow it too.
 */
#include "updates/semver.hpp"

#include <algorithm>
#include <charconv>

namespace ruvel::updates {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool valid_identifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

std::optional<std::uint64_t> parse_number(std::string_view s) {
  // Leading zeros are not allowed in a numeric part.
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Digits alone can still overflow: 18446744073709551616 is one past the 64-bit range and yields
  // nullopt.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Keeps empty pieces, so "1..2" gives "1", "" and "2", and the callers' checks can refuse them.
// The views point into the caller's text.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t pos = s.find(sep, start);
    parts.push_back(s.substr(start, pos == std::string_view::npos ? pos : pos - start));
    if (pos == std::string_view::npos) break;
    start = pos + 1;
  }
  return parts;
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  if (!text.empty() && text[0] == 'v') text.remove_prefix(1);
  // Cut before looking for a dash, because build metadata may contain one: "1.0.0+a-b" has no
  // pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    for (auto id : split(text.substr(plus + 1), '.')) {
      if (!valid_identifier(id)) return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  std::string_view pre;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    pre = text.substr(dash + 1);
    text = text.substr(0, dash);
    // Without this, "1.0.0-" would pass as a release, since the loop below skips an empty
    // pre-release.
    if (pre.empty()) return std::nullopt;
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  auto major = parse_number(core[0]);
  auto minor = parse_number(core[1]);
  auto patch = parse_number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  SemVer v{*major, *minor, *patch, {}};
  if (!pre.empty()) {
    for (auto id : split(pre, '.')) {
      // "01" is refused as a number with a leading zero, while "0a" is plain text and passes.
      if (!valid_identifier(id) || (all_digits(id) && !parse_number(id))) return std::nullopt;
      v.prerelease.emplace_back(id);
    }
  }
  return v;
}

int compare_semver(const SemVer& a, const SemVer& b) {
  auto three_way = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  if (int c = three_way(a.major, b.major)) return c;
  if (int c = three_way(a.minor, b.minor)) return c;
  if (int c = three_way(a.patch, b.patch)) return c;
  // A release ranks above any of its pre-releases.
  if (a.prerelease.empty() || b.prerelease.empty()) {
    // Compares two booleans: a release against a pre-release gives 1, two releases give 0.
    return three_way(a.prerelease.empty(), b.prerelease.empty());
  }
  std::size_t n = std::min(a.prerelease.size(), b.prerelease.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto& x = a.prerelease[i];
    const auto& y = b.prerelease[i];
    bool xn = all_digits(x);
    bool yn = all_digits(y);
    if (xn && yn) {
      // "9" against "10" is decided here by length; as text, "9" would come out larger.
      if (int c = three_way(x.size(), y.size())) return c;  // no leading zeros: longer is larger
      if (int c = three_way(x.compare(y), 0)) return c;
    } else if (xn != yn) {
      return xn ? -1 : 1;  // numeric identifiers rank lower
    } else if (int c = three_way(x.compare(y), 0)) {
      return c;
    }
  }
  // With all shared identifiers equal the longer list wins, so rc.1 ranks above rc.
  return three_way(a.prerelease.size(), b.prerelease.size());
}

}  // namespace ruvel::updates
