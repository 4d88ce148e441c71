// Runs the commands in a child process on a bus where nothing provides the Secret Service.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace ruvel::credentials {
namespace {

// With a tmpdir the daemon picks its own socket name, so the address is known only once the daemon
// prints it.
constexpr const char* kBareBusConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// A private bus with no service files, so nothing can be activated on it.
class BareBus {
 public:
  BareBus() {
    // The random number keeps test runs at the same time from sharing a configuration file.
    config_ = std::filesystem::temp_directory_path() /
              ("ruvel-bare-bus-" + std::to_string(g_random_int()) + ".conf");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the daemon reads it.
    std::ofstream(config_) << kBareBusConfig;
    GError* error = nullptr;
    // With --nofork the child process is the bus itself, which lets the destructor stop it through
    // daemon_. --print-address=1 sends the address to the piped standard output.
    daemon_ = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, "dbus-daemon",
                               ("--config-file=" + config_.string()).c_str(), "--nofork",
                               "--print-address=1", nullptr);
    if (daemon_ == nullptr) {
      why_ = error->message;
      g_clear_error(&error);
      // address_ stays empty after a failure, which is how the test notices it; why_ holds the
      // reason.
      return;
    }
    GDataInputStream* lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(daemon_));
    // Blocks until the daemon has printed its address, so no probe can start too early. A null
    // line without an error means the output ended first.
    gchar* line = g_data_input_stream_read_line(lines, nullptr, nullptr, &error);
    if (line != nullptr) {
      address_ = line;
    } else {
      why_ = error != nullptr ? error->message : "dbus-daemon printed no address";
    }
    g_free(line);
    g_clear_error(&error);
    g_object_unref(lines);
  }

  BareBus(const BareBus&) = delete;
  BareBus& operator=(const BareBus&) = delete;
  BareBus(BareBus&&) = delete;
  BareBus& operator=(BareBus&&) = delete;

  ~BareBus() {
    if (daemon_ != nullptr) {
      g_subprocess_force_exit(daemon_);
      // Waits for the killed daemon to be gone before its configuration file is removed.
      g_subprocess_wait(daemon_, nullptr, nullptr);
      g_object_unref(daemon_);
    }
    std::filesystem::remove(config_);
  }

  [[nodiscard]] const std::string& address() const { return address_; }
  [[nodiscard]] const std::string& why() const { return why_; }

 private:
  std::filesystem::path config_;
  GSubprocess* daemon_ = nullptr;
  std::string address_;
  std::string why_;
};

// The probe's one line of output, run with the given session bus address (none when empty).
std::string run_probe(const std::string& bus_address, const char* command, const char* account,
                      const char* value = nullptr) {
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE);
  // Without DISPLAY the child cannot look up or start a session bus through X11.
  g_subprocess_launcher_unsetenv(launcher, "DISPLAY");
  if (bus_address.empty()) {
    // The child would otherwise inherit the address of the bus the tests run on.
    g_subprocess_launcher_unsetenv(launcher, "DBUS_SESSION_BUS_ADDRESS");
  } else {
    g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", bus_address.c_str(), TRUE);
  }
  GError* error = nullptr;
  // The argument list ends at the first null, so a null `value` simply leaves the probe with two
  // arguments.
  GSubprocess* probe = g_subprocess_launcher_spawn(launcher, &error, RUVEL_CREDENTIAL_PROBE,
                                                   command, account, value, nullptr);
  g_object_unref(launcher);
  if (probe == nullptr) {
    std::string text = error->message;
    g_clear_error(&error);
    return "spawn failed: " + text;
  }
  gchar* out = nullptr;
  // Reads the output to its end and waits for the probe to exit. The exit status is not looked at,
  // since the probe reports failures in its text.
  g_subprocess_communicate_utf8(probe, nullptr, nullptr, &out, nullptr, &error);
  std::string text = out != nullptr ? out : "";
  g_free(out);
  g_clear_error(&error);
  g_object_unref(probe);
  while (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return text;
}

TEST(NoSecretService, EveryCommandFailsWithItsLeadIn) {
  // Must outlive the probes below, as its destructor kills the daemon.
  const BareBus bus;
  ASSERT_FALSE(bus.address().empty()) << bus.why();
  struct Case {
    std::string address;
    const char* command;
    const char* value;
    std::string lead_in;
  };
  const Case cases[] = {
      {bus.address(), "get", nullptr, "error Credential store tidak dapat dibaca: "},
      {bus.address(), "set", "v", "error Credential store tidak dapat ditulis: "},
      {bus.address(), "delete", nullptr, "error Credential store tidak dapat dihapus: "},
      {"", "get", nullptr, "error Credential store tidak dapat dibaca: "},  // no bus at all
  };
  for (const auto& c : cases) {
    const std::string line = run_probe(c.address, c.command, "session", c.value);
    EXPECT_EQ(line.rfind(c.lead_in, 0), 0U) << line;
    // A longer line proves that a reason follows the lead-in; its wording belongs to the library
    // and is not compared.
    EXPECT_GT(line.size(), c.lead_in.size()) << "the store's own text follows";
  }
  // The account is refused with its own text although no store can be reached, so that check does
  // not depend on the store.
  EXPECT_EQ(run_probe(bus.address(), "get", "token"), "error Akun credential tidak diizinkan.");
}

}  // namespace
}  // namespace ruvel::credentials
