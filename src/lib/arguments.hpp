#pragma once
// Takes a command's named arguments out of the call's argument object.
// A missing key or a wrong type throws ArgumentProblem naming the command
// and the argument; unknown extra keys are ignored.
#include "lib/command_result.hpp"
#include "lib/records.hpp"

#include <stdexcept>
#include <string>
#include <string_view>

namespace ruvel::arguments {

class ArgumentProblem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string take_text(std::string_view command, const Json& args, std::string_view key);
ApiRequest take_api_request(std::string_view command, const Json& args, std::string_view key);
MultipartRequest take_multipart_request(std::string_view command, const Json& args,
                                        std::string_view key);

}  // namespace ruvel::arguments
