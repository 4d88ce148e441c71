/*
 * Computes a window's start size and position from the work area, the scale and the window's
 * current outer and inner sizes. Outer minus inner gives the decorations, which are taken off the
 * space available. Subtractions stop at zero and the inner size is at least 1 by 1.
 */
#include "lib/window_placement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ruvel {
namespace {

constexpr double kTargetLogicalWidth = 1100.0;
constexpr double kFreeLogicalBelow = 64.0;

std::uint32_t scaled(double logical, double scale) {
  const double value = logical * scale;
  if (!(value > 0.0)) return 0;  // also catches NaN
  // Capped before the cast, because converting a double beyond the uint32 range is undefined.
  constexpr auto kMax = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
  return static_cast<std::uint32_t>(std::trunc(std::min(value, kMax)));
}

std::uint32_t minus(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }

}  // namespace

Placement place_main_window(const WorkArea& area, double scale, const WindowSizes& sizes) {
  const std::uint32_t dw = minus(sizes.outer_width, sizes.inner_width);
  const std::uint32_t dh = minus(sizes.outer_height, sizes.inner_height);
  const std::uint32_t target = std::min(area.width, scaled(kTargetLogicalWidth, scale));

  Placement placement;
  placement.inner_width = std::max<std::uint32_t>(1, minus(target, dw));
  placement.inner_height =
      std::max<std::uint32_t>(1, minus(minus(area.height, dh), scaled(kFreeLogicalBelow, scale)));
  // Widened to signed 64 bits before subtracting; target never exceeds the width, so (2400 − 1375)
  // / 2 gives 512.
  placement.x = area.x + (static_cast<std::int64_t>(area.width) - target) / 2;
  placement.y = area.y;
  return placement;
}

}  // namespace ruvel
