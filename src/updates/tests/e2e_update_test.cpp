// Release, serve, update and restart, with real AppImages made by the release command.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "test_support.hpp"

namespace ruvel::updates {
namespace {

namespace fs = std::filesystem;

// Returns the command's standard output, with a marker appended on a non-zero status. Comparing
// the result with "" therefore checks both that the command succeeded and that it printed nothing.
// Standard error is captured only if the command redirects it.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  int status = ::pclose(pipe);
  // This is the wait status from pclose and not the bare exit code: a command that exits with 1
  // shows up as 256.
  if (status != 0) out += "\n[exit status " + std::to_string(status) + "]";
  return out;
}

// Asks the shell to look the tool up without running it.
bool have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(EndToEnd, AppImageUpdatesItselfAndRestartsIntoTheNewVersion) {
  auto ca = testing::test_ca_dir();
  if (!ca) GTEST_SKIP() << "no test CA: set RUVEL_TEST_CA_DIR or run tools/test-ca.sh as root";
  if (!have("minisign") || !have("mksquashfs")) GTEST_SKIP() << "minisign and mksquashfs needed";

  const fs::path dir = fs::temp_directory_path() / ("ruvel-e2e-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string d = dir.string();
  // With -W the secret key has no password, so signing later does not stop to prompt.
  ASSERT_EQ(run("minisign -G -W -f -p '" + d + "/k.pub' -s '" + d + "/k.key' >/dev/null"), "");

  // The new release is a script that reports who runs it.
  testing::write_file(
      d + "/new-app",
      "#!/bin/sh\n"
      "[ \"$1\" = --version ] && printf 'ruvel-pos-desktop 0.1.22\\nupdate key: none\\n' "
      "&& exit 0\n"
      "echo \"ruvel 0.1.22 running as APPIMAGE=$APPIMAGE from APPDIR=$APPDIR\"\n",
      0755);
  // Has to be running before the new release is built, because its address is passed on as the
  // base URL.
  testing::UpdateServer server(*ca);
  const std::string release = "RUVEL_APPIMAGE_RUNTIME='" RUVEL_APPIMAGE_RUNTIME_PATH
                              "' '" RUVEL_SOURCE_DIR
                              "/tools/release/make-release.sh' --no-update-key --key '" +
                              d + "/k.key' ";
  ASSERT_EQ(run(release + "--version 0.1.22 --binary '" + d + "/new-app' --out '" + d +
                "/new' --base-url '" + server.url("/desktop-updates") + "' >/dev/null"),
            "");
  // The old release wraps the probe program, which does the updating. It is copied into place and
  // not served, so it needs no base URL.
  ASSERT_EQ(run(release + "--version 0.1.21 --binary '" RUVEL_UPDATE_PROBE_PATH "' --out '" + d +
                "/old' >/dev/null"),
            "");
  const std::string new_image =
      testing::read_file(d + "/new/ruvel-pos-desktop_0.1.22_x86_64.AppImage");
  // Manifest and image come from the same release run and are served byte for byte, so the
  // signature belongs to the file that is downloaded.
  server.serve("/desktop-updates/latest.json", 200, testing::read_file(d + "/new/latest.json"));
  server.serve("/desktop-updates/ruvel-pos-desktop_0.1.22_x86_64.AppImage", 200, new_image);

  // The installed copy of the old release, started the way a user starts it.
  const std::string installed = d + "/Ruvel_POS.AppImage";
  fs::copy_file(d + "/old/ruvel-pos-desktop_0.1.21_x86_64.AppImage", installed);
  const std::string pubkey = testing::base64(testing::read_file(d + "/k.pub"));
  for (const char* mode : {"APPIMAGE_EXTRACT_AND_RUN=1", "APPIMAGE_EXTRACT_AND_RUN=0"}) {
    // Each pass has to start from 0.1.21 again, as the pass before replaced this file with 0.1.22.
    fs::copy_file(d + "/old/ruvel-pos-desktop_0.1.21_x86_64.AppImage", installed,
                  fs::copy_options::overwrite_existing);
    // Drops an APPIMAGE value inherited from the test's own environment, so the one reported below
    // was set during this run.
    std::string command = "env -u APPIMAGE ";
    command += mode;
    command += " RUVEL_PROBE_ENDPOINT='" + server.url("/desktop-updates/latest.json") + "'";
    command += " RUVEL_PROBE_PUBKEY='";
    command += pubkey;
    command += "' '";
    command += installed;
    command += "' 2>&1";
    // Reading goes on until no process holds the pipe open, so the output also includes what the
    // restarted program prints into it.
    std::string out = run(command);
    const std::string size = std::to_string(new_image.size());
    // Both numbers are the image size, so the line matches only if the whole file was counted as
    // received.
    std::string installed_line = "probe: installed 0.1.22 from 0.1.21, ";
    installed_line += size;
    installed_line += " of ";
    installed_line += size;
    installed_line += " bytes";
    EXPECT_NE(out.find(installed_line), std::string::npos) << mode << "\n" << out;
    EXPECT_NE(out.find("ruvel 0.1.22 running as APPIMAGE=" + installed), std::string::npos)
        << mode << "\n"
        << out;
    EXPECT_EQ(testing::read_file(installed), new_image) << mode;
    // Which way the runtime really ran, told by the mount or extraction directory it used.
    const bool fuse = out.find("/.mount_ruvel_") != std::string::npos;
    const bool extracted = out.find("/appimage_extracted_ruvel_") != std::string::npos;
    // Exactly one of the two directories must appear; both or neither is a failure.
    EXPECT_NE(fuse, extracted) << mode << "\n" << out;
    // Only the forced mode has a fixed outcome. The other depends on whether the machine can mount
    // FUSE, so its result is printed and recorded instead.
    if (std::string(mode) == "APPIMAGE_EXTRACT_AND_RUN=1") EXPECT_TRUE(extracted) << out;
    std::printf("%s: the restarted AppImage ran %s\n", mode,
                fuse ? "from a FUSE mount" : "extracted (extract-and-run)");
    RecordProperty(
        std::string(mode) == "APPIMAGE_EXTRACT_AND_RUN=1" ? "forced_extract_mode" : "default_mode",
        fuse ? "fuse" : "extract-and-run");
    // The new file must still be executable by its owner, or the user could not start it again.
    EXPECT_NE(fs::status(installed).permissions() & fs::perms::owner_exec, fs::perms::none);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ruvel::updates
