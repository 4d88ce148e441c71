// The printing commands against fake lpstat/lp programs on PATH.
#include "printing/printer_commands.hpp"
#include "printing/send_to_printer.hpp"
#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <thread>

namespace ruvel::printing {
namespace {

using testing::TempDir;

// PATH holds nothing but the scratch directory for the length of a test, so a tool that the test
// has not written there counts as not installed. setenv changes the whole process, so these tests
// must not run side by side in threads.
class FakeCupsTools : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text is copied into saved_path_ before setenv runs, because getenv's pointer refers to
    // the environment that setenv then changes. The null check is needed since a std::string
    // cannot be assigned from null.
    const char* path = std::getenv("PATH");
    saved_path_ = path == nullptr ? "" : path;
    ::setenv("PATH", tools_.path().c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

  // A fake lp that records its arguments and the job, then ends as `ending` says.
  void install_lp(const std::string& ending = "exit 0\n") const {
    // printf repeats its format for each argument, giving one line per argument. cat then drains
    // standard input to its end before `ending` runs, so even a fake that fails or kills itself
    // has taken the complete job.
    const std::string dir = tools_.path().string();
    tools_.write_script("lp", "printf '%s\\n' \"$@\" > '" + dir + "/lp-args'\ncat > '" + dir +
                                  "/lp-job'\n" + ending);
  }
  [[nodiscard]] std::string lp_args() const { return tools_.read("lp-args"); }
  [[nodiscard]] std::string lp_job() const { return tools_.read("lp-job"); }
  // The redirection creates lp-args as the script's first act, so the file proves that lp was
  // started, however it ended.
  [[nodiscard]] bool lp_ran() const { return std::filesystem::exists(tools_.path() / "lp-args"); }

  TempDir tools_;

 private:
  std::string saved_path_;
};

// The expected listing: the emulator entry first, then the queues in the given order. names({}) is
// therefore a list of one entry, not an empty one.
Json names(std::initializer_list<std::string> queues) {
  Json list = Json::array({std::string(kEmulatorPrinterName)});
  for (const auto& queue : queues) list.push_back(queue);
  return list;
}

TEST_F(FakeCupsTools, ListsCleanQueueNamesAfterTheEmulator) {
  // The fake exits with 9 unless -e is its sole argument, so a changed call loses the queues and
  // fails the comparison. Blank lines, padding, a CR and text on standard error surround the three
  // names that must remain.
  tools_.write_script("lpstat",
                      "[ \"$*\" = -e ] || exit 9\n"
                      "printf '\\n  kasir-1  \\r\\n\\n\\tdapur\\t\\n   \\nBar_2\\n'\n"
                      "echo 'noise' >&2\n");
  const auto result = list_printers();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), names({"kasir-1", "dapur", "Bar_2"}));
}

// A broken lpstat still gives a successful answer with the emulator alone. The non-zero and killed
// cases print kasir-1 first, to show that output from a failed run is dropped rather than listed.
TEST_F(FakeCupsTools, ListingNeverFails) {
  struct Case {
    const char* what;
    const char* lpstat;  // nullptr: not installed
  };
  const Case cases[] = {
      {"not installed", nullptr},
      {"non-zero exit", "echo kasir-1\nexit 1\n"},
      {"killed", "echo kasir-1\nkill -9 $$\n"},
      {"no queues", "exit 0\n"},
  };
  for (const auto& c : cases) {
    // Clears the script left by the case before, so a nullptr case stays uninstalled wherever it
    // stands in the table. Removing a missing file returns false and does not throw.
    std::filesystem::remove(tools_.path() / "lpstat");
    if (c.lpstat != nullptr) tools_.write_script("lpstat", c.lpstat);
    const auto result = list_printers();
    ASSERT_TRUE(result.ok()) << c.what;
    EXPECT_EQ(result.value(), names({})) << c.what;
  }
}

TEST_F(FakeCupsTools, ListingRepairsInvalidUtf8) {
  // Octal 351 is the byte 0xE9, which opens a three-byte sequence that never follows, so this one
  // byte becomes one U+FFFD.
  tools_.write_script("lpstat", "printf 'caf\\351\\n'\n");
  const auto result = list_printers();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), names({"caf\xEF\xBF\xBD"}));
  EXPECT_NO_THROW((void)result.value().dump());
}

TEST_F(FakeCupsTools, JobsReachLpRawAndUnchanged) {
  install_lp();
  struct Case {
    const char* what;
    std::string printer;
    std::function<CommandResult(const std::string&)> run;
    std::string job;
  };
  // A three-byte character and a CR LF: re-encoding or newline translation on the way to lp would
  // change the recorded job.
  const std::string ellipsis = "Total\xE2\x80\xA6 Rp 12.500\r\nTerima kasih\n";
  // Receipts gain two bytes in front and six behind, so an empty one is 8 bytes long. Jobs holding
  // a zero byte are built with an explicit length, since a plain literal would end there.
  const Case cases[] = {
      {"receipt", "kasir-1", [&](const std::string& p) { return print_receipt(p, ellipsis); },
       "\x1B\x40" + ellipsis + "\n\n\n\x1D\x56" + std::string(1, '\0')},
      {"empty receipt", "kasir-1", [](const std::string& p) { return print_receipt(p, ""); },
       std::string("\x1B\x40\n\n\n\x1D\x56\0", 8)},
      {"drawer", "kasir-1", [](const std::string& p) { return open_cash_drawer(p); },
       std::string("\x1B\x70\x00\x19\xFA", 5)},
      {"emulator name with a trailing blank is a queue name",
       std::string(kEmulatorPrinterName) + " ",
       [](const std::string& p) { return open_cash_drawer(p); },
       std::string("\x1B\x70\x00\x19\xFA", 5)},
      {"name with shell characters stays one argument", " a;touch pwned $(id) ",
       [](const std::string& p) { return open_cash_drawer(p); },
       std::string("\x1B\x70\x00\x19\xFA", 5)},
  };
  for (const auto& c : cases) {
    const auto result = c.run(c.printer);
    ASSERT_TRUE(result.ok()) << c.what << ": " << result.error();
    EXPECT_EQ(result.value(), nullptr) << c.what;
    // The fake writes one argument per line, so the complete name between "-d" and "-o" shows that
    // blanks, semicolons and $(id) reached lp as a single untouched argument.
    EXPECT_EQ(lp_args(), "-d\n" + c.printer + "\n-o\nraw\n") << c.what;
    EXPECT_EQ(lp_job(), c.job) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(tools_.path() / "pwned"));
}

TEST_F(FakeCupsTools, BlankPrinterNameIsRefusedBeforeAnythingRuns) {
  // With a working lp installed, a command that missed the blank check would succeed and leave
  // lp-args behind, instead of failing merely because lp is absent.
  install_lp();
  for (const std::string printer : {"", " ", "\t \n"}) {
    const auto receipt = print_receipt(printer, "x");
    const auto drawer = open_cash_drawer(printer);
    EXPECT_EQ(receipt.error(), "Printer belum dipilih.");
    EXPECT_EQ(drawer.error(), "Printer belum dipilih.");
  }
  EXPECT_FALSE(lp_ran());
}

// The error is what lp wrote to standard error, trimmed and repaired to valid UTF-8. When lp says
// nothing the text is empty but the result is still a failure, so callers must test ok() and not
// the text.
TEST_F(FakeCupsTools, SpoolerFailuresGiveItsOwnTrimmedText) {
  struct Case {
    const char* what;
    std::string ending;
    std::string error;
  };
  const Case cases[] = {
      {"unknown queue", "printf '  lp: The printer or class does not exist.\\n\\n' >&2\nexit 1\n",
       "lp: The printer or class does not exist."},
      {"invalid UTF-8", "printf 'lp: antrian \\377 mati\\n' >&2\nexit 2\n",
       "lp: antrian \xEF\xBF\xBD mati"},
      {"killed without a word", "kill -9 $$\n", ""},
      {"non-zero exit without a word", "exit 3\n", ""},
  };
  for (const auto& c : cases) {
    install_lp(c.ending);
    const auto result = print_receipt("kasir-1", "x");
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error(), c.error) << c.what;
  }
}

TEST_F(FakeCupsTools, MissingLpIsReportedWithTheSystemText) {
  const auto result = print_receipt("kasir-1", "x");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Gagal membuka CUPS: No such file or directory");

  tools_.write_script("lp", "exit 0\n");
  // This replaces the mode set by write_script and drops its execute bit, so lp is now found but
  // cannot be started, which gives a different system text.
  std::filesystem::permissions(tools_.path() / "lp", std::filesystem::perms::owner_read);
  // Even root cannot execute a file without any x bit.
  EXPECT_EQ(open_cash_drawer("kasir-1").error(), "Gagal membuka CUPS: Permission denied");
}

// lp that refuses a job without reading it: its own words, not the broken pipe it left.
TEST_F(FakeCupsTools, LpLeavingBeforeTheJobIsReadGivesItsOwnText) {
  tools_.write_script("lp",
                      "echo 'lp: Destination \"kasir-1\" is not accepting jobs.' >&2\nexit 1\n");
  // 8 MiB is far more than a pipe holds, so the sender is still writing when lp exits. Where the
  // write breaks depends on timing, hence several runs.
  const std::string big(std::size_t{8} * 1024 * 1024, 'x');
  for (int run = 0; run < 3; ++run) {
    const auto result = print_receipt("kasir-1", big);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "lp: Destination \"kasir-1\" is not accepting jobs.");
  }
}

// Whether the process named in `pid_file` still runs a second later (a zombie has ended).
bool process_exists(const TempDir& dir, const std::string& pid_file) {
  // stol stops at the newline that echo wrote after the number.
  const std::string stat_path = "/proc/" + std::to_string(std::stol(dir.read(pid_file))) + "/stat";
  for (int i = 0; i < 100; ++i) {
    std::ifstream in(stat_path);
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself contain blanks or parentheses, so the
    // search runs from the end. In "1234 (sleep) S 1" the state letter is two characters after the
    // match.
    const auto state = stat.rfind(") ");
    if (!in || state == std::string::npos || stat[state + 2] == 'Z') return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A hung spooler: the tool and what it started are killed at the limit, and the caller gets
// an answer (the emulator entry alone, or a failure the cashier can read).
TEST_F(FakeCupsTools, HungSpoolerToolsEndAtTheirTimeLimit) {
  const std::string dir = tools_.path().string();
  // The shell starts sleep as a child, records its process id through $! and waits. Killing the
  // shell alone would leave sleep running, which process_exists then detects.
  const std::string hang = "sleep 600 &\necho $! > '" + dir + "/sleeper'\nwait\n";
  tools_.write_script("lpstat", "echo kasir-1\n" + hang);
  // kasir-1 was printed before the hang, yet a listing cut off by the limit gives none of its
  // partial output.
  EXPECT_EQ(list_printers(std::chrono::milliseconds(500)).value(), names({}));
  EXPECT_FALSE(process_exists(tools_, "sleeper"));

  const std::string job = "\x1B\x40receipt";
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(job.data()),
                                            job.size());
  // One fake leaves the job unread; the other drains it, which ends only once the sender closes
  // the pipe, and hangs afterwards. The limit has to cover both.
  for (const std::string& lp : {hang, "cat > /dev/null\n" + hang}) {
    tools_.write_script("lp", lp);
    const auto result = send_to_printer("kasir-1", bytes, std::chrono::seconds(1));
    ASSERT_FALSE(result.ok()) << lp;
    EXPECT_EQ(result.error(), "CUPS tidak menjawab: lp tidak selesai dalam 1 detik.") << lp;
    EXPECT_FALSE(process_exists(tools_, "sleeper")) << lp;
  }
}

TEST_F(FakeCupsTools, ChattyLpDoesNotDeadlockTheFeed) {
  const std::string dir = tools_.path().string();
  // lp writes 200,000 bytes of errors before it reads any of the job, and both amounts exceed a
  // pipe's usual capacity. A sender that wrote the whole job before reading errors would wait on
  // lp while lp waited on it.
  tools_.write_script(
      "lp", "head -c 200000 /dev/zero | tr '\\0' e >&2\ncat > '" + dir + "/lp-job'\nexit 0\n");
  const std::string big(std::size_t{1024} * 1024, 'y');
  const auto result = print_receipt("kasir-1", big);
  // The error may be 200,000 letters long, so just its start is printed.
  ASSERT_TRUE(result.ok()) << result.error().substr(0, 80);
  // The 8 extra bytes are the two before and six after the content: 1,048,576 becomes 1,048,584.
  EXPECT_EQ(tools_.read("lp-job").size(), big.size() + 8);
}

}  // namespace
}  // namespace ruvel::printing
