#pragma once
// Semantic versions (MAJOR.MINOR.PATCH[-pre][+build]) and their precedence.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ruvel::updates {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers; empty for a release
};

// Accepts an optional leading "v"; build metadata is ignored, as precedence ignores it.
std::optional<SemVer> parse_semver(std::string_view text);

// <0, 0, >0 like strcmp, by semantic-version precedence.
int compare_semver(const SemVer& a, const SemVer& b);

}  // namespace ruvel::updates
