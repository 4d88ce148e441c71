/*
 * Feeds a table of work areas, scales and window sizes to place_main_window and compares the four
 * fields of each result with literal numbers. Every row becomes a test of its own, named after the
 * row, so a failure points straight at the situation that broke.
 */
#include "lib/window_placement.hpp"

#include <gtest/gtest.h>

namespace ruvel {
namespace {

struct PlacementCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  WorkArea area;
  double scale;
  // Order is outer width, outer height, inner width, inner height: {1100, 837, 1100, 800} means 0
  // pixels of side decoration and 837 − 800 = 37 on top.
  WindowSizes sizes;
  Placement expected;
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, PlacesTheWindow) {
  const auto& c = GetParam();
  const Placement got = place_main_window(c.area, c.scale, c.sizes);
  // EXPECT rather than ASSERT, so one run reports all the fields that differ.
  EXPECT_EQ(got.inner_width, c.expected.inner_width);
  EXPECT_EQ(got.inner_height, c.expected.inner_height);
  EXPECT_EQ(got.x, c.expected.x);
  EXPECT_EQ(got.y, c.expected.y);
}

// With scale 0 the target width is 0, so the inner width rises to 1 and x is 1920 / 2 = 960.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementTest,
    ::testing::Values(
        // 37-pixel title bar, no side decoration.
        PlacementCase{
            "full_hd", {0, 0, 1920, 1040}, 1.0, {1100, 837, 1100, 800}, {1100, 939, 410, 0}},
        // outer width 2200 = 1100·2; height 2160 − dh − 128.
        PlacementCase{
            "scale_two", {0, 0, 3840, 2160}, 2.0, {2200, 1674, 2200, 1600}, {2200, 1958, 820, 0}},
        PlacementCase{"offset_monitor",
                      {1920, 24, 1920, 1056},
                      1.0,
                      {1110, 837, 1100, 800},
                      {1090, 955, 1920 + 410, 24}},
        // Narrower than 1100·S: full width at the left edge.
        PlacementCase{
            "narrow", {100, 0, 1000, 700}, 1.0, {1104, 840, 1100, 800}, {996, 596, 100, 0}},
        PlacementCase{
            "narrow_hidpi", {0, 0, 2000, 1400}, 2.0, {2200, 1674, 2200, 1600}, {2000, 1198, 0, 0}},
        // Smaller than the decorations: never 0, never negative.
        PlacementCase{"tiny", {0, 0, 10, 20}, 1.0, {1200, 900, 1100, 800}, {1, 1, 0, 0}},
        // Inner larger than outer counts as no decoration.
        PlacementCase{
            "odd_sizes", {0, 0, 1920, 1080}, 1.0, {1000, 700, 1100, 800}, {1100, 1016, 410, 0}},
        // Fractional scale truncates 1100·1.25 = 1375 and 64·1.25 = 80.
        PlacementCase{
            "fractional", {0, 0, 2400, 1500}, 1.25, {1375, 1046, 1375, 1000}, {1375, 1374, 512, 0}},
        PlacementCase{
            "zero_scale", {0, 0, 1920, 1080}, 0.0, {1100, 837, 1100, 800}, {1, 1043, 960, 0}},
        PlacementCase{
            "huge_scale", {0, 0, 1920, 1080}, 1e12, {1100, 837, 1100, 800}, {1920, 1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ruvel
