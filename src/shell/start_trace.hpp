#pragma once
// Where start-up time goes: with RUVEL_START_TRACE set (development builds only), each step
// is written to standard error with a CLOCK_MONOTONIC time in milliseconds.
#include <string_view>

namespace ruvel::shell {

// `detail` (an asset path, a command name) follows the step; never an argument or a value.
void trace_start_step(std::string_view step, std::string_view detail = {});

}  // namespace ruvel::shell
