/*
 * Gives each test its own HTTPS server, so recorded requests never carry over between tests.
 */
#pragma once
#include "https_test_server.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ruvel::testing {

// Starts a trusted loopback HTTPS server for each test.
class HttpsServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    server_ = HttpsTestServer::start(HttpsTestServer::Certificate::kTrusted, why);
    if (!server_) {
      // Skipping here keeps the test body from running, so url() and server() do not dereference
      // an empty server_.
      GTEST_SKIP() << "no trusted loopback HTTPS server: " << why;
    }
  }

  [[nodiscard]] std::string url(std::string_view path) const { return server_->url(path); }
  [[nodiscard]] HttpsTestServer& server() const { return *server_; }

 private:
  std::unique_ptr<HttpsTestServer> server_;
};

}  // namespace ruvel::testing
