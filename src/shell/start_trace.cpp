#include "shell/start_trace.hpp"

#include <glib.h>

#include <cstdio>
#include <ctime>

namespace ruvel::shell {

#ifdef RUVEL_AUTOMATION
void trace_start_step(std::string_view step, std::string_view detail) {
  static const bool enabled = g_getenv("RUVEL_START_TRACE") != nullptr;
  if (!enabled) return;
  // CLOCK_MONOTONIC, the clock Node's hrtime reads: a bench can subtract its own spawn time.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const double ms =
      static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
  std::fprintf(stderr, "start %.1f ms  %.*s%s%.*s\n", ms, static_cast<int>(step.size()),
               step.data(), detail.empty() ? "" : ": ", static_cast<int>(detail.size()),
               detail.data());
}
#else
void trace_start_step(std::string_view /*step*/, std::string_view /*detail*/) {}
#endif

}  // namespace ruvel::shell
