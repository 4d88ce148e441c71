#pragma once
// The one guard between our code and the code that calls it: GLib's main loop, its thread
// pool, libcurl, WebKit's signals. An exception must never unwind through C frames, so every
// command and every callback runs inside one of these.
#include "lib/command_result.hpp"

#include <cstdio>
#include <exception>

namespace ruvel {

// Runs a command body; an exception becomes its failure text.
template <typename Work>
CommandResult never_throwing(Work&& work) noexcept {
  try {
    return work();
  } catch (const std::exception& e) {
    return CommandResult::failure(e.what());
  } catch (...) {
    return CommandResult::failure("kesalahan tak terduga");
  }
}

// Runs a callback that answers nothing; an exception is reported on standard error.
template <typename Work>
void guarded_callback(const char* where, Work&& work) noexcept {
  try {
    work();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ruvel-pos-desktop: %s: %s\n", where, e.what());
  } catch (...) {
    std::fprintf(stderr, "ruvel-pos-desktop: %s: unexpected error\n", where);
  }
}

}  // namespace ruvel
