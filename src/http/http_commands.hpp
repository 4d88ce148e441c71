#pragma once
#include "lib/command_result.hpp"
#include "lib/records.hpp"

namespace ruvel::http {

// Task commands: run on a worker thread, may overlap.
CommandResult api_request(const ApiRequest& request);
CommandResult api_multipart_request(const MultipartRequest& request);

}  // namespace ruvel::http
