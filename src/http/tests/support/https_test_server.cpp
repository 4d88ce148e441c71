/*
 * Runs a TLS server inside the test process, with routes that echo, redirect, delay, stream or
 * break off answers on purpose. start() picks a certificate, binds a port, and launches the
 * listener thread before handing the object out. Handlers run on pool threads and, apart from a
 * few fixed or sleeping answers, record each request for the test to read. The request and
 * redirect lists are shared with the test thread under mutex_, while the stop flag and the byte
 * counter are atomic. Destruction raises the flag, stops the server and joins the listener.
 */
#include "https_test_server.hpp"

#include "self_signed_certificate.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace ruvel::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kStreamPiece = std::size_t{64} * 1024;
// A sleeping handler holds its worker until it returns, so the pool needs room for slow and quick
// requests side by side.
constexpr std::size_t kServerThreads = 32;

// Collects standard output only; a caller that wants error text adds 2>&1 to the command. Status
// is -1 when the pipe cannot be opened, otherwise the raw pclose value, where 0 means a clean
// exit.
std::string run_and_capture(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return output;
  }
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
    output += buffer.data();
  }
  status = pclose(pipe);
  return output;
}

// The cycle of 251 does not line up with power-of-two blocks: byte 256 is 5, not 0, so a shifted
// or repeated block shows up in a comparison.
std::string pattern_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>(i % 251);
  }
  return bytes;
}

// Reads the first capture group, so it only suits routes with a (\d+) pattern. Digits too large
// for unsigned long make stoul throw.
std::size_t number_in(const httplib::Request& request) {
  return static_cast<std::size_t>(std::stoul(request.matches[1].str()));
}

}  // namespace

std::optional<std::string> trusted_certificate_dir(std::string& why) {
  std::string dir;
  // A variable that is set but empty counts as unset.
  if (const char* from_env = std::getenv("RUVEL_TEST_CA_DIR"); from_env != nullptr && *from_env) {
    dir = from_env;
  } else {
    const std::string source = RUVEL_SOURCE_DIR;
    int status = 0;
    std::string output =
        run_and_capture(source + "/tools/test-ca.sh " + source + "/build/test-ca 2>&1", status);
    if (status != 0) {
      why = "RUVEL_TEST_CA_DIR is unset and tools/test-ca.sh failed: " + output;
      return std::nullopt;
    }
    // Trailing line ends go first, or the search for the last newline below would find the final
    // one and yield an empty path.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
      output.pop_back();
    }
    // The last output line is the directory: "made\n/a/b" has its newline at 4, so the path starts
    // at 5. Output without a newline is used whole.
    dir = output.substr(output.rfind('\n') == std::string::npos ? 0 : output.rfind('\n') + 1);
  }
  if (!std::filesystem::exists(dir + "/server.crt") ||
      !std::filesystem::exists(dir + "/server.key")) {
    why = "no server.crt/server.key in " + dir;
    return std::nullopt;
  }
  return dir;
}

std::unique_ptr<HttpsTestServer> HttpsTestServer::start(Certificate certificate, std::string& why,
                                                        const std::string& host) {
  std::unique_ptr<httplib::SSLServer> server;
  if (certificate == Certificate::kTrusted) {
    const auto dir = trusted_certificate_dir(why);
    if (!dir) {
      return nullptr;
    }
    const std::string cert = *dir + "/server.crt";
    const std::string key = *dir + "/server.key";
    server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
  } else {
    const KeyAndCertificate made = make_self_signed_loopback_certificate();
    server = std::make_unique<httplib::SSLServer>(made.certificate.get(), made.key.get());
  }
  if (!server->is_valid()) {
    why = "the TLS server could not load its certificate";
    return nullptr;
  }
  std::unique_ptr<HttpsTestServer> self(new HttpsTestServer(std::move(server), host));
  // Binding happens before the thread starts, so port_ is final when url() or a handler reads it.
  // On failure the destructor finds no thread to join.
  self->port_ = self->server_->bind_to_any_port(host);
  if (self->port_ <= 0) {
    why = "cannot bind a port on " + host;
    return nullptr;
  }
  // The raw pointer stays valid when the unique_ptr is moved to the caller, since the object
  // itself does not move, and the destructor joins this thread.
  self->listener_ = std::thread([raw = self.get()] { raw->server_->listen_after_bind(); });
  // Waits up to about one second, 500 rounds of 2 ms, for the listener to come up before the test
  // connects.
  for (int i = 0; i < 500 && !self->server_->is_running(); ++i) {
    std::this_thread::sleep_for(2ms);
  }
  return self;
}

HttpsTestServer::HttpsTestServer(std::unique_ptr<httplib::SSLServer> server, std::string host)
    : server_(std::move(server)), host_(std::move(host)) {
  // httplib takes ownership of the pool returned here.
  server_->new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  // Like real backends: no Nagle delay between the head and the body.
  server_->set_tcp_nodelay(true);
  add_routes();
}

HttpsTestServer::~HttpsTestServer() {
  // Set before stop() so that sleeping handlers notice within about 50 ms. Otherwise the join
  // would last until a pending /sleep/31 had run out.
  stopping_ = true;
  server_->stop();
  if (listener_.joinable()) {
    listener_.join();
  }
}

std::string HttpsTestServer::url(std::string_view path) const { return url_by_name(host_, path); }

std::string HttpsTestServer::url_by_name(std::string_view host_name, std::string_view path) const {
  return "https://" + std::string(host_name) + ":" + std::to_string(port_) + std::string(path);
}

// Returns a copy made under the lock, so the test can inspect it while handlers go on recording.
std::vector<RecordedRequest> HttpsTestServer::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

std::string HttpsTestServer::redirect_to(std::string target, int status) {
  const std::lock_guard lock(mutex_);
  // Appending and numbering share one lock, so each URL matches its own entry; the first is
  // /moved/0. Entries are never removed, which keeps earlier URLs valid.
  redirects_.emplace_back(status, std::move(target));
  return url("/moved/" + std::to_string(redirects_.size() - 1));
}

// Takes mutex_ itself, and the mutex is not recursive, so a handler must not hold it when calling
// this.
void HttpsTestServer::record(const httplib::Request& request, std::string body,
                             std::vector<FormPart> parts) {
  const std::lock_guard lock(mutex_);
  requests_.push_back(
      {request.method, request.path, request.headers, std::move(body), std::move(parts)});
}

void HttpsTestServer::add_routes() {
  auto& s = *server_;
  const auto echo = [this](const httplib::Request& req, httplib::Response& res) {
    record(req, req.body);
    res.set_content("ok", "text/plain");
  };
  s.Get("/echo", echo);
  s.Post("/echo", echo);
  s.Put("/echo", echo);
  s.Patch("/echo", echo);
  s.Delete("/echo", echo);
  s.Options("/echo", echo);

  const auto status = [this](const httplib::Request& req, httplib::Response& res) {
    record(req, req.body);
    res.status = static_cast<int>(number_in(req));
    if (res.status != 204) {
      res.set_content("status " + std::to_string(res.status), "text/plain");
    }
  };
  s.Get(R"(/status/(\d+))", status);
  s.Post(R"(/status/(\d+))", status);

  s.Get("/invalid-utf8", [](const httplib::Request&, httplib::Response& res) {
    // The literal is split because a hex escape takes in every hex digit that follows: "\xFF"
    // joined to "b" would be one oversized escape. The pieces hold a lone 0xFF, a three-byte
    // sequence cut after two, a valid four-byte character and an encoded surrogate.
    res.set_content(
        "a\xFF"
        "b\xE2\x82"
        "c\xF0\x9F\x98\x80"
        "d\xED\xA0\x80",
        "text/plain");
  });

  s.Get(R"(/sleep/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(number_in(req));
    while (!stopping_ && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(50ms);
    }
    res.set_content("slept", "text/plain");
  });
  s.Post(R"(/sleep/(\d+))", [this](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& reader) {
    // With a content reader the handler must consume the body itself; both callbacks accept and
    // discard it before the wait begins.
    reader([](const httplib::MultipartFormData&) { return true; },
           [](const char*, std::size_t) { return true; });
    record(req, {});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(number_in(req));
    while (!stopping_ && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(50ms);
    }
    res.set_content("slept", "text/plain");
  });

  s.Get(R"(/redirect/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
    record(req, req.body);
    const std::size_t left = number_in(req);
    if (left == 0) {
      res.set_content("arrived", "text/plain");
      return;
    }
    // /redirect/2 leads to /redirect/1 and then /redirect/0, which makes two hops and three
    // recorded requests.
    res.set_redirect(url("/redirect/" + std::to_string(left - 1)), 302);
  });

  s.Get("/to-plain-http", [this](const httplib::Request& req, httplib::Response& res) {
    record(req, req.body);
    // Dropping the five characters of "https" leaves "://" and the rest, so only the scheme
    // changes and the port stays the same.
    res.set_redirect("http" + url("/echo").substr(5), 302);
  });

  const auto moved = [this](const httplib::Request& req, httplib::Response& res) {
    record(req, req.body);
    const std::size_t index = number_in(req);
    // Locked only after record() has released the same mutex; the other order would deadlock.
    const std::lock_guard lock(mutex_);
    if (index >= redirects_.size()) {
      res.status = 404;
      return;
    }
    res.status = redirects_[index].first;
    res.set_header("Location", redirects_[index].second);
  };
  s.Get(R"(/moved/(\d+))", moved);
  s.Post(R"(/moved/(\d+))", moved);
  s.Put(R"(/moved/(\d+))", moved);
  s.Patch(R"(/moved/(\d+))", moved);
  s.Delete(R"(/moved/(\d+))", moved);

  // Promises 100 bytes, sends 10, then drops the connection.
  s.Get("/truncated", [this](const httplib::Request& req, httplib::Response& res) {
    record(req, req.body);
    res.set_content_provider(100, "image/png",
                             [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               // The first call has offset 0 and writes 10 bytes. The next has
                               // offset 10, and returning false ends the transfer 90 bytes short.
                               if (offset > 0) {
                                 return false;
                               }
                               return sink.write("0123456789", 10);
                             });
  });

  s.Get("/to-localhost", [this](const httplib::Request& req, httplib::Response& res) {
    record(req, req.body);
    res.set_redirect(url_by_name("localhost", "/image?type=image/png&size=3"), 302);
  });

  s.Get("/image", [this](const httplib::Request& req, httplib::Response& res) {
    record(req, req.body);
    const std::size_t size =
        req.has_param("size") ? std::stoul(req.get_param_value("size")) : std::size_t{4};
    // The body is assigned directly because set_content would also set a Content-Type, which
    // "none" has to leave out.
    res.body = pattern_bytes(size);
    const std::string type = req.has_param("type") ? req.get_param_value("type") : "image/png";
    if (type != "none") {
      res.set_header("Content-Type", type);
    }
  });

  s.Get(R"(/stream/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
    record(req, req.body);
    const std::size_t total = number_in(req);
    res.set_content_provider(
        total, "image/png",
        [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          // Length is what remains: /stream/100000 goes out as 65536 and then 34464 bytes. The
          // pattern restarts at zero in each piece, whatever the offset.
          const std::string piece = pattern_bytes(std::min(length, kStreamPiece));
          static_cast<void>(offset);
          if (!sink.write(piece.data(), piece.size())) {
            return false;
          }
          // Counted only after a successful write, so a client that hangs up early leaves the
          // total below the announced size.
          streamed_bytes_ += piece.size();
          return true;
        });
  });

  s.Get("/html", [this](const httplib::Request& req, httplib::Response& res) {
    record(req, req.body);
    res.set_content("<!doctype html><title>Login</title><p>Masuk</p>", "text/html; charset=utf-8");
  });

  s.Post("/upload", [this](const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& reader) {
    std::vector<FormPart> parts;
    reader(
        [&](const httplib::MultipartFormData& part) {
          parts.push_back({part.name, part.filename, part.content_type, {}});
          return true;
        },
        [&](const char* data, std::size_t length) {
          // Content may come in several chunks per part, so each is appended to the part that the
          // callback above opened last.
          parts.back().content.append(data, length);
          return true;
        });
    record(req, {}, std::move(parts));
    res.set_content("uploaded", "text/plain");
  });
}

}  // namespace ruvel::testing
