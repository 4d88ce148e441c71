#pragma once
// One HTTPS GET through libcurl: https only (redirects too), TLS verified against the
// system store, at most 10 redirects, connect and total time-outs.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace ruvel::updates {

struct HttpsGetOptions {
  std::chrono::milliseconds total_timeout{0};  // 0: none (large downloads use the stall limit)
  std::chrono::seconds stall_timeout{0};       // 0: none; else abort when nothing arrives this long
  bool accept_compressed = false;              // let the server gzip the body (small texts only)
};

struct HttpsGetHandlers {
  // Once, when a 2xx answer's body starts (or ends empty), with its announced length.
  std::function<void(std::optional<std::uint64_t>)> on_start;
  // For every received chunk; false aborts the transfer with `abort_reason` as the error.
  std::function<bool(std::span<const std::uint8_t>)> on_data;
};

struct HttpsGetResult {
  long status = 0;    // last HTTP status seen, 0 when none
  std::string error;  // empty on a 2xx answer read to the end
};

HttpsGetResult https_get(const std::string& url, const HttpsGetOptions& options,
                         const HttpsGetHandlers& handlers);

}  // namespace ruvel::updates
