#pragma once
// Where the main window goes at start: centred in the work area, touching its
// top, 1100 logical pixels wide at most, 64 logical pixels free below.
#include <cstdint>

namespace ruvel {

struct WorkArea {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct WindowSizes {
  std::uint32_t outer_width = 0;
  std::uint32_t outer_height = 0;
  std::uint32_t inner_width = 0;
  std::uint32_t inner_height = 0;
};

struct Placement {
  std::uint32_t inner_width = 0;  // physical pixels
  std::uint32_t inner_height = 0;
  std::int64_t x = 0;  // outer top-left corner
  std::int64_t y = 0;
};

Placement place_main_window(const WorkArea& area, double scale, const WindowSizes& sizes);

}  // namespace ruvel
