#pragma once
// A loopback listener that takes one connection and records everything until end-of-stream.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <future>
#include <string>
#include <thread>

namespace ruvel::printing::testing {

class RecordingListener {
 public:
  enum class Mode {
    kRecord,       // accept one connection and record it
    kNeverAccept,  // listen only; the accept queue fills up
  };

  // Port 0 picks a free port.
  explicit RecordingListener(std::uint16_t port = 0, Mode mode = Mode::kRecord) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): sockets API
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    // If socket() failed, fd_ is -1 and bind fails too, so bound_ covers that case as well.
    bound_ = ::bind(fd_, generic, sizeof(address)) == 0 && ::listen(fd_, 4) == 0;
    // For port 0 the kernel chooses during bind, so the real number has to be read back.
    socklen_t length = sizeof(address);
    ::getsockname(fd_, generic, &length);
    port_ = ntohs(address.sin_port);
    if (bound_ && mode != Mode::kNeverAccept) {
      // A deferred task would read nothing before received() is called, and a job larger than the
      // socket buffers would block its sender first.
      received_ = std::async(std::launch::async, [this] { return record_one(); });
    }
  }
  // The running task holds `this` and the object owns fd_, so neither may be duplicated.
  RecordingListener(const RecordingListener&) = delete;
  RecordingListener& operator=(const RecordingListener&) = delete;
  ~RecordingListener() {
    ::shutdown(fd_, SHUT_RDWR);
    // The shutdown above wakes a pending accept4 on Linux, so this wait ends even if nobody
    // connected. fd_ is closed only after the task has stopped using it.
    if (received_.valid()) received_.wait();
    ::close(fd_);
  }

  [[nodiscard]] bool bound() const { return bound_; }
  [[nodiscard]] std::uint16_t port() const { return port_; }

  // Everything the one connection sent, once the peer closed it.
  std::string received() { return received_.get(); }

 private:
  std::string record_one() const {
    const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return "<no connection>";
    // A peer silent for ten seconds ends the recording instead of hanging the test.
    timeval limit{10, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    std::string bytes;
    std::array<char, 65536> buffer{};
    for (;;) {
      const ssize_t got = ::recv(connection, buffer.data(), buffer.size(), 0);
      if (got == 0) break;
      if (got < 0) {
        // The marker makes a comparison fail even when all the job's bytes arrived but the
        // connection was not closed in order.
        bytes += "<no end-of-stream>";
        break;
      }
      bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(connection);
    return bytes;
  }

  int fd_ = -1;
  bool bound_ = false;
  std::uint16_t port_ = 0;
  std::future<std::string> received_;
};

}  // namespace ruvel::printing::testing
