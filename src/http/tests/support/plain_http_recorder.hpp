#pragma once
// A plain-HTTP server on loopback that answers everything with 200 and records what reaches
// it, so a test can prove that nothing was sent without TLS.
#include "https_test_server.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ruvel::testing {

class PlainHttpRecorder {
 public:
  PlainHttpRecorder();
  PlainHttpRecorder(const PlainHttpRecorder&) = delete;
  PlainHttpRecorder& operator=(const PlainHttpRecorder&) = delete;
  PlainHttpRecorder(PlainHttpRecorder&&) = delete;
  PlainHttpRecorder& operator=(PlainHttpRecorder&&) = delete;
  ~PlainHttpRecorder();

  [[nodiscard]] bool running() const { return port_ > 0; }
  [[nodiscard]] std::string url(std::string_view path) const;
  [[nodiscard]] std::vector<RecordedRequest> requests() const;

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread listener_;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace ruvel::testing
