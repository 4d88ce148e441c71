/*
 * Sends a job to an IPv4 address over a fresh TCP connection and closes it afterwards. The socket
 * starts non-blocking so that connecting can be limited by poll, then turns blocking with a send
 * time-out for the data. The helpers return errno values, with 0 for success, and the caller adds
 * the lead-in that tells a failed connection from a failed transfer.
 */
#include "printing/tcp_sender.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ruvel::printing {
namespace {

constexpr std::string_view kBadAddress = "Alamat emulator tidak valid: ";
constexpr std::string_view kNotRunning = "Emulator ESC/POS belum berjalan: ";
constexpr std::string_view kSendFailed = "Gagal mengirim ke emulator: ";

// A printer that stops taking data (paper out, stalled forward) must not freeze the till
// for good: give up when no byte moves for this long.
constexpr timeval kStallLimit{30, 0};

CommandResult fail(std::string_view lead_in, int error) {
  return CommandResult::failure(std::string(lead_in) + std::strerror(error));
}

class Socket {
 public:
  // Takes ownership of the descriptor; a negative one from a failed socket call is accepted and
  // never closed.
  explicit Socket(int fd) : fd_(fd) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

// 0 when connected, else the errno value of the failure.
int connect_within(int fd, const sockaddr_in& address, std::chrono::milliseconds limit) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): sockets API
  const auto* generic = reinterpret_cast<const sockaddr*>(&address);
  if (::connect(fd, generic, sizeof(address)) == 0) return 0;
  // EINPROGRESS is the normal answer of a non-blocking connect that is still under way.
  if (errno != EINPROGRESS) return errno;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Computed afresh in each round, so interrupting signals cannot stretch the limit. Less than
    // one millisecond left rounds down to 0 and counts as timed out.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return ETIMEDOUT;
    pollfd watch{fd, POLLOUT, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (ready == 0) return ETIMEDOUT;
    // Writable only means that the attempt is over; SO_ERROR tells how it went, for example
    // ECONNREFUSED when nobody listens.
    int error = 0;
    socklen_t length = sizeof(error);
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
  }
}

// 0 when every byte was handed to the kernel, else the errno value of the failure.
int write_all(int fd, std::span<const std::uint8_t> job) {
  std::size_t written = 0;
  while (written < job.size()) {
    // MSG_NOSIGNAL turns a connection closed by the peer into EPIPE instead of a SIGPIPE that
    // could end the process.
    const ssize_t sent = ::send(fd, job.data() + written, job.size() - written, MSG_NOSIGNAL);
    if (sent >= 0) {
      written += static_cast<std::size_t>(sent);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // On a blocking socket this means the send time-out ran out with nothing accepted, so it is
      // reported as a time-out. The limit applies to each send, not to the whole job.
      return ETIMEDOUT;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace

CommandResult send_over_tcp(const std::string& host, std::uint16_t port,
                            std::span<const std::uint8_t> job,
                            std::chrono::milliseconds connect_limit) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  // Accepts dotted IPv4 numbers only; a host name such as "localhost" fails here, as no lookup is
  // made.
  if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
    return CommandResult::failure(std::string(kBadAddress) + "invalid IPv4 address " + host);
  }

  const Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socket.get() < 0) return fail(kNotRunning, errno);
  if (const int error = connect_within(socket.get(), address, connect_limit); error != 0) {
    return fail(kNotRunning, error);
  }

  // Blocking mode has to return before write_all: on a non-blocking socket a full send buffer
  // would give EAGAIN at once and pass for a stall.
  const int flags = ::fcntl(socket.get(), F_GETFL);
  ::fcntl(socket.get(), F_SETFL, flags & ~O_NONBLOCK);
  ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &kStallLimit, sizeof(kStallLimit));
  if (const int error = write_all(socket.get(), job); error != 0) return fail(kSendFailed, error);
  // The kernel has taken all the bytes; nothing is read back from the printer.
  return CommandResult::success(nullptr);
}

}  // namespace ruvel::printing
