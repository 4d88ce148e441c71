/*
 * Checks parse_semver and compare_semver against two tables: version pairs with the sign their
 * comparison must have, and strings that must not parse. In the first, both sides have to parse
 * before they are compared.
 */
#include "updates/semver.hpp"

#include <gtest/gtest.h>

namespace ruvel::updates {
namespace {

struct Order {
  const char* a;
  const char* b;
  int expected;  // sign of compare(a, b)
};

TEST(SemVer, ComparesByPrecedence) {
  const Order cases[] = {
      {"0.1.21", "0.1.21", 0},
      {"0.1.22", "0.1.21", 1},
      {"0.1.20", "0.1.21", -1},
      {"0.2.0", "0.1.99", 1},
      {"1.0.0", "0.99.99", 1},
      {"0.1.100", "0.1.21", 1},  // numeric, not textual
      {"v0.1.22", "0.1.21", 1},
      {"0.1.22-beta.1", "0.1.21", 1},
      {"0.1.22-beta.1", "0.1.22", -1},  // a pre-release ranks below its release
      {"0.1.22-alpha", "0.1.22-beta", -1},
      {"0.1.22-beta.2", "0.1.22-beta.11", -1},
      {"0.1.22-1", "0.1.22-alpha", -1},  // numeric identifiers rank lower
      {"0.1.22-alpha", "0.1.22-alpha.1", -1},
      {"0.1.22+build.5", "0.1.22", 0},  // build metadata has no precedence
  };
  for (const auto& c : cases) {
    auto a = parse_semver(c.a);
    auto b = parse_semver(c.b);
    // ASSERT, not EXPECT: the next step dereferences both optionals, so the test must stop here
    // when either is empty.
    ASSERT_TRUE(a && b) << c.a << " / " << c.b;
    int got = compare_semver(*a, *b);
    // Reduces the result to its sign: 7 gives 1 - 0 = 1 and -3 gives 0 - 1 = -1, so the size of
    // the returned number is free.
    EXPECT_EQ((got > 0) - (got < 0), c.expected) << c.a << " vs " << c.b;
  }
}

TEST(SemVer, RejectsMalformedVersions) {
  for (const char* bad : {"", "0.1", "0.1.21.4", "01.1.21", "0.1.x", "0.1.21-", "0.1.21-beta..1",
                          "0.1.21-01", "0.1.21+", " 0.1.21", "0.1.-1"}) {
    EXPECT_FALSE(parse_semver(bad)) << '"' << bad << '"';
  }
}

}  // namespace
}  // namespace ruvel::updates
