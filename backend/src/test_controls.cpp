/*
 * Injects faults into chosen requests and keeps a log of requests for tests to inspect. Rules
 * enter through add, and take picks the one that applies to a request and counts it down. A
 * request is logged by record, whose id is later passed to finish to fill in the status and fault.
 * One mutex guards both the rules and the log.
 */
#include "test_controls.h"

#include <regex>

namespace ruvel {

bool path_matches(const std::string& pattern, const std::string& path) {
  if (pattern.empty()) return false;
  // Tested before the trailing "*", so "^/a.*" is a regex, not a prefix. The search may stop
  // early: "^/a" also matches "/a/b". A malformed regex matches nothing.
  if (pattern[0] == '^') {
    try {
      return std::regex_search(path, std::regex(pattern));
    } catch (const std::regex_error&) {
      return false;
    }
  }
  if (pattern.back() == '*') return path.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
  return pattern == path;
}

// The first rule that passes every test wins, and later rules do not count that request as seen.
std::optional<FaultRule> TestControls::take(const std::string& method, const std::string& path) {
  if (!enabled) return std::nullopt;
  std::lock_guard<std::mutex> lock(mu_);
  for (auto it = rules_.begin(); it != rules_.end(); ++it) {
    if (!it->method.empty() && it->method != method) continue;
    if (!path_matches(it->path, path)) continue;
    it->seen += 1;
    // With every = 3 the rule fires on matches 3, 6 and 9. The value must not be 0, since it is a
    // divisor.
    if (it->seen % it->every != 0) continue;
    // A share of 0.25 fires when the draw is below 0.25. A skipped match still counts in seen but
    // does not use up remaining.
    if (it->share < 1.0 && std::uniform_real_distribution<double>(0.0, 1.0)(it->rng) >= it->share)
      continue;
    // Copied first because the rule may be erased on the next line; the copy holds remaining as it
    // was before the countdown.
    FaultRule copy = *it;
    if (--it->remaining <= 0) rules_.erase(it);
    return copy;
  }
  return std::nullopt;
}

std::int64_t TestControls::add(FaultRule rule) {
  std::lock_guard<std::mutex> lock(mu_);
  rule.id = next_rule_++;
  // Seeding per rule makes the share draws repeat for the same seed and the same order of
  // requests.
  rule.rng.seed(rule.seed);
  rules_.push_back(rule);
  return rule.id;
}

void TestControls::clear_faults() {
  std::lock_guard<std::mutex> lock(mu_);
  rules_.clear();
}

nlohmann::json TestControls::faults() {
  std::lock_guard<std::mutex> lock(mu_);
  auto out = nlohmann::json::array();
  for (const auto& r : rules_) {
    out.push_back({{"id", r.id},
                   {"path", r.path},
                   {"method", r.method},
                   {"mode", r.mode},
                   {"remaining", r.remaining},
                   {"every", r.every},
                   {"share", r.share},
                   {"seed", r.seed},
                   {"seen", r.seen},
                   {"delay_ms", r.delay_ms},
                   {"status", r.status}});
  }
  return out;
}

std::int64_t TestControls::record(RecordedRequest request) {
  std::lock_guard<std::mutex> lock(mu_);
  request.id = next_request_++;
  log_.push_back(std::move(request));
  while (log_.size() > 1000) log_.pop_front();
  // Still the new entry, since trimming drops the oldest from the front.
  return log_.back().id;
}

void TestControls::finish(std::int64_t id, int status, const std::string& fault) {
  std::lock_guard<std::mutex> lock(mu_);
  // Searches from the newest entry, where a request just handled is likely to be. An id already
  // dropped or cleared is ignored.
  for (auto it = log_.rbegin(); it != log_.rend(); ++it) {
    if (it->id == id) {
      it->status = status;
      it->fault = fault;
      return;
    }
  }
}

nlohmann::json TestControls::requests(const std::string& path_filter, const std::string& method,
                                      std::int64_t since, size_t limit) {
  std::lock_guard<std::mutex> lock(mu_);
  auto out = nlohmann::json::array();
  for (const auto& r : log_) {
    // The bound is exclusive: since = 5 starts at id 6, so a caller can pass the last id it saw.
    if (r.id <= since) continue;
    if (!path_filter.empty() && !path_matches(path_filter, r.path)) continue;
    if (!method.empty() && method != r.method) continue;
    out.push_back({{"id", r.id},
                   {"time", r.time},
                   {"method", r.method},
                   {"path", r.path},
                   {"query", r.query},
                   {"headers", r.headers},
                   {"body", r.body},
                   {"form", r.form},
                   {"files", r.files},
                   {"json", r.json_body},
                   {"status", r.status},
                   {"fault", r.fault}});
  }
  if (out.size() > limit) {
    auto trimmed = nlohmann::json::array();
    // Keeps the newest matches in their order: 10 matches with limit 3 give indexes 7 to 9.
    for (size_t i = out.size() - limit; i < out.size(); ++i) trimmed.push_back(out[i]);
    return trimmed;
  }
  return out;
}

void TestControls::clear_requests() {
  std::lock_guard<std::mutex> lock(mu_);
  // The id counter is not reset, so a since value from before the clearing still works.
  log_.clear();
}

}  // namespace ruvel
