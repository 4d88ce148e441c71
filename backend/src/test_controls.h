// Test controls (only with --test-controls): scripted faults per path and a
// log of received requests for wire-level assertions.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace ruvel {

struct FaultRule {
  std::int64_t id = 0;
  std::string path;    // exact path, "prefix*" or a regular expression starting with "^"
  std::string method;  // empty: any method
  std::string mode;    // "slow", "fail", "fail_after", "drop", "drop_before"
  int remaining = 1;   // uses left
  int every = 1;       // applies to every n-th matching request only
  double share = 1.0;  // and then to this share of them, drawn from a seeded generator
  std::uint64_t seed = 1;
  std::int64_t seen = 0;  // matching requests so far
  std::mt19937_64 rng;
  int delay_ms = 0;
  int status = 500;
  nlohmann::json body;  // answer of "fail" (default: an Indonesian error envelope)
};

struct RecordedRequest {
  std::int64_t id = 0;
  std::string time;
  std::string method;
  std::string path;
  nlohmann::json query;
  nlohmann::json headers;
  std::string body;      // raw body text (multipart: empty)
  nlohmann::json form;   // decoded form fields
  nlohmann::json files;  // multipart files: name, filename, content_type, size, sha256
  nlohmann::json json_body;
  int status = 0;
  std::string fault;  // fault applied, if any
};

class TestControls {
 public:
  bool enabled = false;

  // Takes one use of the first rule matching the request, if any.
  std::optional<FaultRule> take(const std::string& method, const std::string& path);
  std::int64_t add(FaultRule rule);
  void clear_faults();
  nlohmann::json faults();

  std::int64_t record(RecordedRequest request);
  void finish(std::int64_t id, int status, const std::string& fault);
  nlohmann::json requests(const std::string& path_filter, const std::string& method,
                          std::int64_t since, size_t limit);
  void clear_requests();

 private:
  std::mutex mu_;
  std::vector<FaultRule> rules_;
  std::int64_t next_rule_ = 1;
  std::deque<RecordedRequest> log_;
  std::int64_t next_request_ = 1;
};

bool path_matches(const std::string& pattern, const std::string& path);

}  // namespace ruvel
