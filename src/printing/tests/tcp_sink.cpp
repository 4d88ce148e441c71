// `tcp_sink FILE`: listens on a free loopback port, prints the port, takes one connection and
// writes everything it receives to FILE once the sender closes.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  socklen_t length = sizeof(address);
  // The port was left at 0, so bind picks a free one and getsockname writes it back into `address`
  // for printing.
  if (::bind(fd, generic, sizeof(address)) != 0 || ::listen(fd, 1) != 0 ||
      ::getsockname(fd, generic, &length) != 0) {
    std::perror("tcp_sink");
    return 1;
  }
  std::printf("%d\n", ntohs(address.sin_port));
  // Output to a pipe is buffered in full, so without the flush a waiting parent would not see the
  // port while accept blocks.
  std::fflush(stdout);

  const int connection = ::accept(fd, nullptr, nullptr);
  if (connection < 0) return 1;
  std::string bytes;
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t got = ::recv(connection, buffer.data(), buffer.size(), 0);
    // End-of-stream and receive errors both stop the loop, and whatever arrived until then is
    // still written.
    if (got <= 0) break;
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
  // The bytes go to a side file that is renamed once complete, so whoever polls for FILE never
  // finds it half written. The unnamed stream closes at the end of its statement, before the
  // rename.
  const std::string partial = std::string(argv[1]) + ".part";
  std::ofstream(partial, std::ios::binary) << bytes;
  std::rename(partial.c_str(), argv[1]);
  return 0;
}
