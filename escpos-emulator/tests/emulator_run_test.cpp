// Starts the real emulator program on a free loopback port and prints to it.
#include "printing/tcp_sender.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;

// Path of the program under test; main() sets it before any test runs.
const char* g_emulator = nullptr;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the emulator as a child process for the lifetime of the object. The child picks a free port
// and announces it on stdout, which is piped back here. If any step of the start fails, port()
// stays 0, and the tests check for that first.
class RunningEmulator {
 public:
  explicit RunningEmulator(const std::filesystem::path& out) {
    int ends[2];
    // Without a pipe nothing is started, and the default members leave the destructor nothing to
    // do.
    if (::pipe(ends) != 0) return;
    pid_ = ::fork();
    // In the child, stdout becomes the pipe before the program is replaced. When exec fails,
    // _exit() leaves at once without running the test program's exit handlers or flushing its
    // copied buffers.
    if (pid_ == 0) {
      ::dup2(ends[1], STDOUT_FILENO);
      ::execl(g_emulator, g_emulator, "--port", "0", "--out", out.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(ends[1]);
    // The parent's write end is already closed, so a child that dies early gives fgets an end of
    // file instead of an endless wait.
    output_ = ::fdopen(ends[0], "r");
    std::array<char, 256> line{};
    if (std::fgets(line.data(), line.size(), output_) != nullptr) {
      const std::string_view text(line.data());
      const std::string_view lead = "escpos-emulator listening on 127.0.0.1:";
      if (text.starts_with(lead)) {
        std::from_chars(text.data() + lead.size(), text.data() + text.size(), port_);
      }
    }
  }
  // A copy would signal the same process and close the same stream twice.
  RunningEmulator(const RunningEmulator&) = delete;
  RunningEmulator& operator=(const RunningEmulator&) = delete;
  // Waiting for the child makes sure it no longer uses the output directory when the next emulator
  // starts or the directory is removed.
  ~RunningEmulator() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (output_ != nullptr) std::fclose(output_);
  }
  [[nodiscard]] int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
  int port_ = 0;
};

// Polls up to 200 times at 50 ms, about ten seconds, and returns as soon as possible after the
// file appears. The result tells whether it exists.
bool wait_for(const std::filesystem::path& path) {
  for (int i = 0; i < 200 && !std::filesystem::exists(path); ++i) std::this_thread::sleep_for(50ms);
  std::this_thread::sleep_for(100ms);  // the log is written last; let it finish
  return std::filesystem::exists(path);
}

TEST(EmulatorRun, StoresRendersAndLogsEachJob) {
  // mkdtemp() replaces the X characters in place, so it needs a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "ruvel-emu-XXXXXX").string();
  const std::filesystem::path out = ::mkdtemp(pattern.data());
  {
    RunningEmulator emulator(out);
    ASSERT_GT(emulator.port(), 0);
    const auto port = static_cast<std::uint16_t>(emulator.port());

    // A 10-byte head: ESC @, then GS v 0 with mode 0, 48 bytes a row and 2 rows, each count low
    // byte first. The image data is 48 × 2 = 96 bytes, and index 10 is its first byte. Six more
    // bytes for three line feeds and a cut bring the job to the 112 bytes expected in the log.
    std::vector<std::uint8_t> raster{0x1B, 0x40, 0x1D, 0x76, 0x30, 0x00, 48, 0x00, 2, 0x00};
    raster.resize(raster.size() + 96, 0x00);
    raster[10] = 0xFF;
    raster.insert(raster.end(), {0x0A, 0x0A, 0x0A, 0x1D, 0x56, 0x00});
    ASSERT_TRUE(ruvel::printing::send_over_tcp("127.0.0.1", port, raster, 3000ms).ok());
    ASSERT_TRUE(wait_for(out / "job-0001.log"));
    // The pulse times count in units of 2 ms: 0x19 is 25, so 50 ms on, and 0xFA is 250, so 500 ms
    // off.
    const std::vector<std::uint8_t> drawer{0x1B, 0x70, 0x00, 0x19, 0xFA};
    ASSERT_TRUE(ruvel::printing::send_over_tcp("127.0.0.1", port, drawer, 3000ms).ok());
    ASSERT_TRUE(wait_for(out / "job-0002.log"));

    const std::string stored = read_file(out / "job-0001.bin");
    EXPECT_EQ(std::vector<std::uint8_t>(stored.begin(), stored.end()), raster);
    const std::string log = read_file(out / "job-0001.log");
    EXPECT_NE(log.find("received 112 bytes from 127.0.0.1:"), std::string::npos) << log;
    EXPECT_NE(log.find("GS v 0 raster 384x2 dots"), std::string::npos) << log;
    EXPECT_NE(log.find("GS V full cut"), std::string::npos) << log;
    EXPECT_NE(
        read_file(out / "job-0002.log").find("ESC p drawer pulse pin 2, on 50 ms, off 500 ms"),
        std::string::npos);

    // 58 mm paper (384 dots) inside an 8-pixel margin; the raster's first row starts with
    // eight black dots, the rest of the image is white.
    cairo_surface_t* preview = cairo_image_surface_create_from_png((out / "job-0001.png").c_str());
    ASSERT_EQ(cairo_surface_status(preview), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(preview), 384 + 2 * 8);
    // The top byte of an RGB24 pixel is unused and is masked away; only pure black counts as dark.
    const auto dark = [preview](int x, int y) {
      const unsigned char* row =
          cairo_image_surface_get_data(preview) +
          static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(preview);
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof pixel);
      return (pixel & 0x00FFFFFFU) == 0;
    };
    for (int x = 8; x < 16; ++x) EXPECT_TRUE(dark(x, 8)) << "dot " << x - 8 << " of row 0";
    // The white neighbours of the black run: the left margin, the ninth dot, the last dot of the
    // row (8 + 383 = 391), the second row and the top margin.
    for (const auto [x, y] : {std::pair{7, 8}, {16, 8}, {391, 8}, {8, 9}, {8, 7}}) {
      EXPECT_FALSE(dark(x, y)) << x << "," << y;
    }
    cairo_surface_destroy(preview);
  }
  {
    // A restart keeps numbering after the jobs already there.
    RunningEmulator again(out);
    // The first emulator ended with its block, so this one knows the earlier jobs only from the
    // directory: 1 and 2 are there, and the new job must become 3.
    ASSERT_GT(again.port(), 0);
    const std::vector<std::uint8_t> text{'H', 'a', 'l', 'o', '\n'};
    ASSERT_TRUE(ruvel::printing::send_over_tcp(
                    "127.0.0.1", static_cast<std::uint16_t>(again.port()), text, 3000ms)
                    .ok());
    EXPECT_TRUE(wait_for(out / "job-0003.png"));
  }
  std::filesystem::remove_all(out);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest() has removed its own flags from argv by now, so the first argument left is the
  // emulator's path.
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PATH-TO-escpos-emulator\n", argv[0]);
    return 2;
  }
  g_emulator = argv[1];
  return RUN_ALL_TESTS();
}
