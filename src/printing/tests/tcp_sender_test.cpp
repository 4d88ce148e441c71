// Raw jobs over real loopback TCP connections.
#include "printing/tcp_sender.hpp"
#include "printing/printer_commands.hpp"
#include "printing/send_to_printer.hpp"
#include "tcp_listener.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

namespace ruvel::printing {
namespace {

using namespace std::chrono_literals;
using testing::RecordingListener;

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// The empty job must still connect and close: received() then gives "", whereas a missing
// connection would give its marker text.
TEST(TcpSender, ListenerReceivesExactlyTheJobThenEndOfStream) {
  std::string large(std::size_t{4} * 1024 * 1024, '\0');
  // The pattern repeats every 251 bytes, a prime, so it never lines up with power-of-two buffers
  // and a lost or repeated block shows. Byte 1 is 7, and byte 36 is 252 % 251 = 1.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
  for (const std::string& job : {std::string("\x1B\x70\x00\x19\xFA", 5), std::string(), large}) {
    RecordingListener listener;
    ASSERT_TRUE(listener.bound());
    const auto result = send_over_tcp("127.0.0.1", listener.port(), bytes_of(job), 3000ms);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), nullptr);
    EXPECT_EQ(listener.received(), job) << "job of " << job.size() << " bytes";
  }
}

TEST(TcpSender, NothingListeningIsReportedAsEmulatorNotRunning) {
  std::uint16_t port = 0;
  {
    // Binding to port 0 finds a free port, and leaving the scope closes it again, so the number is
    // known but nobody listens there.
    const RecordingListener closed_again(0, RecordingListener::Mode::kNeverAccept);
    port = closed_again.port();
  }
  const auto result = send_over_tcp("127.0.0.1", port, bytes_of("x"), 3000ms);
  EXPECT_EQ(result.error(), "Emulator ESC/POS belum berjalan: Connection refused");
}

TEST(TcpSender, ConnectionThatNeverCompletesGivesUpAtTheLimit) {
  // Nobody accepts; once the accept queue is full the kernel drops further handshakes.
  const RecordingListener stuck(0, RecordingListener::Mode::kNeverAccept);
  // Starts as a success so that the loop is entered. Each empty job that connects stays in the
  // accept queue after closing; with a backlog of 4, sixteen attempts are ample to fill it, and
  // the first failure ends the loop.
  CommandResult result = CommandResult::success(nullptr);
  for (int attempt = 0; attempt < 16 && result.ok(); ++attempt) {
    result = send_over_tcp("127.0.0.1", stuck.port(), {}, 300ms);
  }
  EXPECT_EQ(result.error(), "Emulator ESC/POS belum berjalan: Connection timed out");
}

TEST(TcpSender, BadAddressIsNamed) {
  // The address has three parts instead of four. rfind with position 0 matches only at the start,
  // so the test fixes the prefix and leaves the detail after it open.
  const auto result = send_over_tcp("127.0.0", 9100, bytes_of("x"), 3000ms);
  EXPECT_EQ(result.error().rfind("Alamat emulator tidak valid: ", 0), 0u) << result.error();
}

// The product's own fixed address: only runs when port 9100 is free on this machine.
TEST(EmulatorPort, EmulatorEntryDeliversToLoopback9100) {
  RecordingListener listener(9100);
  if (!listener.bound()) GTEST_SKIP() << "127.0.0.1:9100 is in use here; fixed-port check skipped";
  const auto result = print_receipt(std::string(kEmulatorPrinterName), "Halo\n");
  ASSERT_TRUE(result.ok()) << result.error();
  // Two bytes, the five of "Halo\n", three line feeds and three closing bytes make 13; the
  // explicit length keeps the final zero.
  EXPECT_EQ(listener.received(), std::string("\x1B\x40Halo\n\n\n\n\x1D\x56\0", 13));
}

}  // namespace
}  // namespace ruvel::printing
