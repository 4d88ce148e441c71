#include <gtest/gtest.h>

#include "lib/demo_start.hpp"

namespace ruvel::config {
namespace {

// Built as a release is: whatever the environment of the installed app says, a fresh
// profile starts empty.
TEST(DemoStartRelease, IgnoresTheDemoValues) {
  EXPECT_FALSE(demo_start_enabled());
  EXPECT_EQ(demo_start_script("https://127.0.0.1:8443", "ESC/POS Emulator (127.0.0.1:9100)"),
            std::nullopt);
}

}  // namespace
}  // namespace ruvel::config
