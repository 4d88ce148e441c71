/*
 * Answers plain HTTP on a loopback port and records each request handled by its catch-all routes.
 * The constructor binds first, then starts the listener thread and waits up to about a second for
 * it. Handlers and the test share the list under a mutex.
 */
#include "plain_http_recorder.hpp"

#include <chrono>

namespace ruvel::testing {

PlainHttpRecorder::PlainHttpRecorder() {
  const auto record = [this](const httplib::Request& req, httplib::Response& res) {
    {
      const std::lock_guard lock(mutex_);
      requests_.push_back({req.method, req.path, req.headers, req.body, {}});
    }
    res.set_content("plain", "text/plain");
  };
  server_.Get(".*", record);
  server_.Post(".*", record);
  server_.Put(".*", record);
  server_.Patch(".*", record);
  server_.Delete(".*", record);
  port_ = server_.bind_to_any_port("127.0.0.1");
  // Without a port no thread starts, and running() reports false.
  if (port_ <= 0) {
    return;
  }
  listener_ = std::thread([this] { server_.listen_after_bind(); });
  for (int i = 0; i < 500 && !server_.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

PlainHttpRecorder::~PlainHttpRecorder() {
  server_.stop();
  // Not joinable when binding failed.
  if (listener_.joinable()) {
    listener_.join();
  }
}

std::string PlainHttpRecorder::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<RecordedRequest> PlainHttpRecorder::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace ruvel::testing
