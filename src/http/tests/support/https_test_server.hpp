#pragma once
// A real HTTPS server on a loopback port for the network command tests and the benchmark.
#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace ruvel::testing {

// Directory holding server.crt / server.key signed by the locally trusted test authority.
// Uses RUVEL_TEST_CA_DIR, else makes and trusts one with tools/test-ca.sh. Empty with
// `why` set when neither works.
std::optional<std::string> trusted_certificate_dir(std::string& why);

struct FormPart {
  std::string name;
  std::string filename;
  std::string content_type;  // empty when the part has none
  std::string content;
};

struct RecordedRequest {
  std::string method;
  std::string path;
  httplib::Headers headers;  // names compared without case
  std::string body;
  std::vector<FormPart> parts;  // multipart bodies, in the order they arrived
};

// Routes:
//   /echo                   any method; 200 "ok"
//   /status/N               status N with body "status N" (none for 204)
//   /invalid-utf8           200 with broken UTF-8 sequences
//   /sleep/N                answers after N seconds
//   /redirect/N             302 chain of N hops ending in 200 "arrived"
//   /to-plain-http          302 to the same server with an http:// URL
//   /moved/N                the redirect registered by redirect_to()
//   /truncated              announces 100 bytes, sends 10 and closes
//   /to-localhost           302 to the same server by the name "localhost", /image
//   /image?type=T&size=N    N bytes; T is the Content-Type ("none" for no header)
//   /stream/N               N bytes, image/png, handed out in 64 KiB pieces
//   /html                   an HTML page with 200
//   /upload                 POST; records the form parts in order
class HttpsTestServer {
 public:
  enum class Certificate { kTrusted, kSelfSigned };

  // Empty with `why` set when the server could not start.
  static std::unique_ptr<HttpsTestServer> start(Certificate certificate, std::string& why,
                                                const std::string& host = "127.0.0.1");

  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;
  HttpsTestServer(HttpsTestServer&&) = delete;
  HttpsTestServer& operator=(HttpsTestServer&&) = delete;
  ~HttpsTestServer();

  [[nodiscard]] std::string url(std::string_view path) const;
  [[nodiscard]] std::string url_by_name(std::string_view host_name, std::string_view path) const;
  [[nodiscard]] std::vector<RecordedRequest> requests() const;
  // A URL on this server that answers `status` with Location `target`.
  std::string redirect_to(std::string target, int status = 302);
  [[nodiscard]] std::size_t streamed_bytes() const { return streamed_bytes_; }

 private:
  HttpsTestServer(std::unique_ptr<httplib::SSLServer> server, std::string host);
  void add_routes();
  void record(const httplib::Request& request, std::string body, std::vector<FormPart> parts = {});

  std::unique_ptr<httplib::SSLServer> server_;
  std::string host_;
  int port_ = 0;
  std::thread listener_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> streamed_bytes_{0};
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::pair<int, std::string>> redirects_;
};

}  // namespace ruvel::testing
