#pragma once
// Records that cross the bridge as arguments or results of the commands.
#include "lib/command_result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ruvel {

// A JSON object of text to text, in the order the page wrote it.
using TextMap = std::vector<std::pair<std::string, std::string>>;

struct ApiRequest {
  std::string url;
  std::string method;
  TextMap headers;
  std::optional<std::string> body;
};

struct MultipartFile {
  std::string field;
  std::string name;
  std::string mime;
  std::string dataBase64;  // NOLINT(readability-identifier-naming): wire name
};

struct MultipartRequest {
  std::string url;
  TextMap headers;
  TextMap fields;
  std::vector<MultipartFile> files;
};

struct ApiResponse {
  std::uint16_t status = 0;
  std::string body;
};

// `status` first, then `body`.
inline Json to_json(const ApiResponse& response) {
  Json out = Json::object();
  out["status"] = response.status;
  out["body"] = response.body;
  return out;
}

}  // namespace ruvel
