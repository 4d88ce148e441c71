// escpos-emulator: a receipt printer on 127.0.0.1 that keeps and draws every job it gets.
#include "job_store.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>
#include <string_view>
#include <vector>

namespace {

// Checked before each read, not after, so a job can end up to 65535 bytes above this limit.
constexpr std::size_t kLargestJob = std::size_t{64} * 1024 * 1024;
// A sender that goes quiet this long has finished or died; its job ends there.
constexpr timeval kIdleLimit{30, 0};

struct Options {
  int port = 9100;
  std::string out = "escpos-jobs";
};

void print_usage() {
  std::cout << "Usage: escpos-emulator [--port PORT] [--out DIR]\n"
               "  --port PORT  TCP port on 127.0.0.1 (default 9100; 0 picks a free one)\n"
               "  --out DIR    where jobs, previews and logs go (default ./escpos-jobs)\n";
}

// Returns false for anything that should lead to the usage text and exit code 2. Help is tested
// first because it is the one option without a value, and it ends the program right here with code
// 0.
bool parse_options(int argc, char** argv, Options& options) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      print_usage();
      std::exit(0);
    }
    // Every remaining option needs a value, so this check is what keeps args[++i] below within the
    // vector.
    if (i + 1 >= args.size()) return false;
    if (args[i] == "--port") {
      const auto value = args[++i];
      // The parse must consume the whole value: "9100x" stops at the "x" and is refused, and 70000
      // parses but fails the range check.
      const auto [end, error] =
          std::from_chars(value.data(), value.data() + value.size(), options.port);
      if (error != std::errc() || end != value.data() + value.size() || options.port < 0 ||
          options.port > 65535) {
        return false;
      }
    } else if (args[i] == "--out") {
      options.out = std::string(args[++i]);
    } else {
      return false;
    }
  }
  return true;
}

// Returns the listening socket, which the caller owns, or -1 with errno telling why. `bound_port`
// receives the port really in use, which differs from `port` when that is 0 and the system picks
// one.
int listen_on_loopback(int port, int& bound_port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  socklen_t length = sizeof(address);
  if (::bind(fd, generic, sizeof(address)) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, generic, &length) != 0) {
    // close() may change errno, so the cause of the failure is kept for the message in main().
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  bound_port = ntohs(address.sin_port);
  return fd;
}

// A job has no end marker here: it ends when the sender closes, when the idle limit makes recv
// fail, or at the size cap. Bytes received before a timeout or error are kept and returned.
std::vector<std::uint8_t> read_job(int connection) {
  ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &kIdleLimit, sizeof(kIdleLimit));
  std::vector<std::uint8_t> job;
  std::array<std::uint8_t, 65536> buffer{};
  while (job.size() < kLargestJob) {
    const ssize_t got = ::recv(connection, buffer.data(), buffer.size(), 0);
    // A signal interrupted the wait; the connection itself is still good.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    job.insert(job.end(), buffer.begin(), buffer.begin() + got);
  }
  return job;
}

std::string peer_name(const sockaddr_in& peer) {
  std::array<char, INET_ADDRSTRLEN> host{};
  ::inet_ntop(AF_INET, &peer.sin_addr, host.data(), host.size());
  return std::string(host.data()) + ":" + std::to_string(ntohs(peer.sin_port));
}

}  // namespace

// Serves one connection at a time; further senders wait in the listen backlog until the current
// job is read and stored. Exit code 2 means bad arguments, 1 a socket failure.
int main(int argc, char** argv) {
  Options options;
  if (!parse_options(argc, argv, options)) {
    print_usage();
    return 2;
  }
  escpos_emulator::JobStore store(options.out);
  int port = 0;
  const int listener = listen_on_loopback(options.port, port);
  if (listener < 0) {
    std::cerr << "escpos-emulator: cannot listen on 127.0.0.1:" << options.port << ": "
              << std::strerror(errno) << "\n";
    return 1;
  }
  // The run test reads the port from this line through a pipe, so its wording matters, and
  // std::endl is needed to push it out at once.
  std::cout << "escpos-emulator listening on 127.0.0.1:" << port << ", jobs go to "
            << std::filesystem::absolute(options.out).string() << std::endl;

  for (;;) {
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    const int connection =
        ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (connection < 0) {
      // These two concern a single attempt, so the loop goes on; other accept errors end the
      // program.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      std::cerr << "escpos-emulator: accept failed: " << std::strerror(errno) << "\n";
      return 1;
    }
    const auto job = read_job(connection);
    ::close(connection);
    if (job.empty()) continue;  // a port check, not a job
    const auto base = store.store(job, peer_name(peer));
    std::cout << "job of " << job.size() << " bytes -> " << base.string() << ".{bin,png,log}"
              << std::endl;
  }
}
