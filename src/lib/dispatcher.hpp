#pragma once
// The command table: name → argument conversion → where the body runs.
#include "lib/command_result.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <variant>

namespace ruvel {

// kTask: the worker pool, any number at once. kPrintQueue: one worker, one job at a time in
// the order they came, so two jobs never interleave at a printer; the window never waits.
enum class RunsOn { kMainThread, kTask, kPrintQueue };

struct PreparedCall {
  RunsOn runs_on;
  std::function<CommandResult()> run;  // owns its converted arguments
};

struct UnknownCommand {};

struct ArgumentError {
  std::string message;
};

using Dispatch = std::variant<UnknownCommand, ArgumentError, PreparedCall>;

// Matches the name exactly and converts every argument before anything runs.
Dispatch prepare_command(std::string_view name, const Json& args);

}  // namespace ruvel
