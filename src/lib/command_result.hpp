#pragma once
// What every native command answers: one JSON value or one error text.
#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace ruvel {

// Ordered, so records keep the field order their writer gave them.
using Json = nlohmann::ordered_json;

class CommandResult {
 public:
  static CommandResult success(Json value) { return CommandResult(true, std::move(value), {}); }
  static CommandResult failure(std::string message) {
    return CommandResult(false, nullptr, std::move(message));
  }

  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] const Json& value() const { return value_; }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  CommandResult(bool ok, Json value, std::string error)
      : ok_(ok), value_(std::move(value)), error_(std::move(error)) {}
  bool ok_;
  Json value_;
  std::string error_;
};

}  // namespace ruvel
