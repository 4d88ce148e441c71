// The updater end to end against a loopback HTTPS update server.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "plain_http_recorder.hpp"
#include "test_support.hpp"
#include "updates/updater.hpp"

namespace ruvel::updates {
namespace {

using testing::base64;
using testing::fake_appimage;
using testing::TestKey;
using testing::trusted_comment_for;

constexpr auto kTimeout = std::chrono::milliseconds(5000);
const std::string kManifestPath = "/desktop-updates/latest.json";

// Builds the JSON by joining text. Nothing is escaped, and platforms must already be a complete
// JSON object.
std::string manifest(const std::string& version, const std::string& platforms) {
  return R"({"version":")" + version +
         R"(","notes":"Catatan rilis","pub_date":"2026-12-01T10:00:00Z","platforms":)" + platforms +
         "}";
}

// A platforms object with a single target, ready to pass to manifest.
std::string entry(const std::string& target, const std::string& url, const std::string& sig) {
  return R"({")" + target + R"(":{"url":")" + url + R"(","signature":")" + sig + R"("}})";
}

// Gives each test a loopback server, a fresh signing key and a directory that holds only the
// installed file. Tests shape the settings or the server's answers, then run the check and the
// download against them.
class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    auto ca = testing::test_ca_dir();
    // Skipping returns from SetUp at once, with server_ still null and dir_ still empty.
    if (!ca) GTEST_SKIP() << "no test CA: set RUVEL_TEST_CA_DIR or run tools/test-ca.sh as root";
    server_ = std::make_unique<testing::UpdateServer>(*ca);
    dir_ = std::filesystem::temp_directory_path() /
           ("ruvel-install-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    running_ = (dir_ / "Ruvel_POS-x86_64.AppImage").string();
    testing::write_file(running_, old_image_, 0755);
    // The install path is given outright, so the APPIMAGE variable plays no part unless a test
    // clears the path.
    settings_ = {server_->url(kManifestPath), key_.public_key_setting(), "0.1.21", "linux-x86_64",
                 running_};
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when there is no directory to remove.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Publishes `file` as release `version`, signed as given, and answers the manifest.
  void publish(const std::string& version, const std::string& file, const std::string& signature,
               const std::string& target = "linux-x86_64-appimage") {
    // Calling publish again puts a new file and manifest at the same two paths, which lets one
    // test go through several releases.
    server_->serve("/files/update.bin", 200, file);
    server_->serve(kManifestPath, 200,
                   manifest(version, entry(target, server_->url("/files/update.bin"), signature)));
  }

  // Check, then download and install; the first error, or "".
  std::string update(std::vector<DownloadProgress>* events = nullptr) {
    auto checked = check_for_update(settings_, kTimeout);
    if (!checked.error.empty()) return checked.error;
    // A separate text, so that a test expecting "" fails when nothing was offered instead of
    // passing without an install.
    if (!checked.offer) return "no offer";
    // The callback keeps a copy of the pointer, and a null one means the caller does not want the
    // events.
    return download_and_install(settings_, *checked.offer, [events](const DownloadProgress& p) {
      if (events != nullptr) events->push_back(p);
    });
  }

  // For tests that leave the mode at the 0755 set in SetUp. Content, mode and the absence of extra
  // files are checked together, since a refused update must change none of them.
  void expect_running_file_untouched(const std::string& why) {
    EXPECT_EQ(testing::read_file(running_), old_image_) << why;
    struct stat st {};
    ::stat(running_.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0755U) << why;
    expect_no_leftovers(why);
  }

  void expect_no_leftovers(const std::string& why) {
    // Expects the running file to be the sole entry, so a test that uses this must not put files
    // of its own in dir_.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 1U) << why << ": temporary files left beside the AppImage";
  }

  // A new fixture object is made for each test, so key and old image exist before SetUp writes the
  // file and fills in the settings.
  TestKey key_ = TestKey::generate();
  std::string old_image_ = fake_appimage("version 0.1.21");
  // A pointer, because the server can be made only once the test CA directory is known.
  std::unique_ptr<testing::UpdateServer> server_;
  std::filesystem::path dir_;
  std::string running_;
  UpdaterSettings settings_;
};

TEST_F(Install, SameVersionIsNotOffered) {
  // The signature covers other bytes than the published file. That does not matter here, as an
  // equal version ends the check without an offer.
  publish("0.1.21", fake_appimage("x"), base64(key_.sign("x", trusted_comment_for("0.1.21"))));
  auto out = check_for_update(settings_, kTimeout);
  EXPECT_EQ(out.error, "");
  EXPECT_FALSE(out.offer);
}

TEST_F(Install, SignedReleaseReplacesTheRunningFileWithProgress) {
  // Made large so that the content has to be counted over the progress events and not just
  // compared at the end.
  const std::string image = fake_appimage("version 0.1.22", 3'000'000);
  publish("0.1.22", image, base64(key_.sign(image, trusted_comment_for("0.1.22"))));
  ::chmod(running_.c_str(), 0750);

  std::vector<DownloadProgress> events;
  ASSERT_EQ(update(&events), "");
  EXPECT_EQ(testing::read_file(running_), image);
  struct stat st {};
  ::stat(running_.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0750U);  // run bit and permissions kept

  // Stops the test here if start, progress and finish are not all there, since the lines below
  // index into the list.
  ASSERT_GE(events.size(), 3U);
  EXPECT_EQ(events.front().kind, DownloadProgress::Kind::kStarted);
  EXPECT_EQ(events.front().content_length, image.size());
  EXPECT_EQ(events.back().kind, DownloadProgress::Kind::kFinished);
  std::uint64_t total = 0;
  // Skips the first and last event: with 5 events, i runs from 1 to 3. The lengths are those of
  // single chunks and not running totals, so their sum must equal the file size.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, DownloadProgress::Kind::kProgress);
    total += events[i].chunk_length;
  }
  EXPECT_EQ(total, image.size());
  expect_no_leftovers("after the update");
}

TEST_F(Install, CompressedReleaseInstallsTheAppImageInside) {
  const std::string image = fake_appimage("version 0.1.22 from tar.gz", 500'000);
  const std::string archive =
      testing::make_archive("pax", "gzip", {{"Ruvel_POS-x86_64.AppImage", image}});
  // The signature covers the archive as it is downloaded, not the image inside it. The false
  // selects the legacy signature format, so that one is installed here too.
  publish("0.1.22", archive, base64(key_.sign(archive, trusted_comment_for("0.1.22"), false)));
  ASSERT_EQ(update(), "");
  EXPECT_EQ(testing::read_file(running_), image);
  expect_no_leftovers("after the update");
}

// The cases run one after another on the same fixture, so each has to leave the installed file as
// it was for the next one to mean anything.
TEST_F(Install, EveryRefusalLeavesTheRunningFileUntouched) {
  const TestKey other = TestKey::generate();
  const std::string image = fake_appimage("version 0.1.23", 100'000);
  // Valid for this image at 0.1.23, so a case that uses it fails for its own reason and not for a
  // bad signature.
  const std::string good_sig = base64(key_.sign(image, trusted_comment_for("0.1.23")));
  const std::string not_appimage = "#!/bin/sh\necho not an AppImage\n";
  struct Case {
    const char* name;
    // Run in the loop just before the update, not while the table is built; otherwise the last
    // case would decide the answers for all.
    std::function<void()> arrange;
    std::string error;  // the start of the expected text
  };
  const Case cases[] = {
      {"signed for 0.1.22, announced as 0.1.23",
       [&] { publish("0.1.23", image, base64(key_.sign(image, trusted_comment_for("0.1.22")))); },
       "tanda tangan pembaruan untuk versi 0.1.22, tetapi rilisnya versi 0.1.23"},
      {"wrong key",
       [&] { publish("0.1.23", image, base64(other.sign(image, trusted_comment_for("0.1.23")))); },
       "pembaruan ditandatangani dengan kunci lain"},
      {"tampered file", [&] { publish("0.1.23", image + "!", good_sig); },
       "tanda tangan berkas pembaruan tidak sah"},
      {"missing signature", [&] { publish("0.1.23", image, ""); },
       "entri manifest pembaruan untuk linux-x86_64 tidak memuat signature"},
      {"manifest without this target",
       [&] { publish("0.1.23", image, good_sig, "linux-aarch64-appimage"); },
       "manifest pembaruan tidak memuat entri untuk linux-x86_64"},
      {"download answers 404",
       [&] {
         // Publishes a working release first and then replaces just the file, so the check
         // succeeds and the error comes from the download.
         publish("0.1.23", image, good_sig);
         server_->serve("/files/update.bin", 404, "not here");
       },
       "gagal mengunduh pembaruan: HTTP 404"},
      {"not an AppImage",
       [&] {
         // Signed correctly, so the file passes the signature check and is refused for its
         // content.
         publish("0.1.23", not_appimage,
                 base64(key_.sign(not_appimage, trusted_comment_for("0.1.23"))));
       },
       "berkas pembaruan bukan AppImage biasa maupun AppImage terkompresi"},
      {"manifest answers 500", [&] { server_->serve(kManifestPath, 500, "oops"); },
       "server pembaruan tidak dapat dihubungi: HTTP 500"},
  };
  for (const auto& c : cases) {
    c.arrange();
    std::string error = update();
    // Only the beginning is compared, which leaves room for further detail after the expected
    // text.
    EXPECT_TRUE(error.starts_with(c.error)) << c.name << ": " << error;
    expect_running_file_untouched(c.name);
  }
}

TEST_F(Install, FollowsHttpsRedirectsOnly) {
  const std::string image = fake_appimage("version 0.1.22");
  publish("0.1.22", image, base64(key_.sign(image, trusted_comment_for("0.1.22"))));
  // With a redirect status the third argument is the address to go to, not a body.
  server_->serve("/moved.json", 301, server_->url(kManifestPath));
  settings_.endpoint = server_->url("/moved.json");
  auto out = check_for_update(settings_, kTimeout);
  // Must hold to go on, as the offer is used again for the download further down.
  ASSERT_TRUE(out.offer) << out.error;

  // A plain-HTTP server that would answer: nothing may reach it, manifest or download.
  const ruvel::testing::PlainHttpRecorder plain;
  ASSERT_TRUE(plain.running());
  server_->serve("/downgraded.json", 302, plain.url(kManifestPath));
  settings_.endpoint = server_->url("/downgraded.json");
  EXPECT_TRUE(check_for_update(settings_, kTimeout)
                  .error.starts_with("server pembaruan tidak dapat dihubungi: "));
  server_->serve("/downgraded.bin", 302, plain.url("/files/update.bin"));
  // Everything else in the offer stays valid and the new address is itself https, so only the
  // redirect can make the download fail.
  out.offer->url = server_->url("/downgraded.bin");
  EXPECT_TRUE(download_and_install(settings_, *out.offer, nullptr)
                  .starts_with("gagal mengunduh pembaruan: "));
  // An error alone would not show that nothing was sent. The recorder shows that no request went
  // out over plain HTTP.
  EXPECT_TRUE(plain.requests().empty());
  expect_running_file_untouched("redirect to http");
}

TEST_F(Install, ReplacesTheFileThatAppImageNames) {
  const std::string image = fake_appimage("version 0.1.22");
  publish("0.1.22", image, base64(key_.sign(image, trusted_comment_for("0.1.22"))));
  // The link lies outside dir_, so TearDown does not remove it and the test has to do that itself.
  const std::string link =
      (dir_.parent_path() / ("ruvel-link-" + std::to_string(::getpid()))).string();
  std::filesystem::create_symlink(running_, link);
  // With an empty install path the updater takes the file from APPIMAGE. That variable belongs to
  // the whole process, so the test unsets it again for the tests that follow.
  settings_.install_path.clear();

  ::unsetenv("APPIMAGE");
  EXPECT_EQ(update(), "aplikasi tidak berjalan dari AppImage");
  ::setenv("APPIMAGE", link.c_str(), 1);
  EXPECT_EQ(update(), "");
  ::unsetenv("APPIMAGE");

  EXPECT_TRUE(std::filesystem::is_symlink(link));  // the link is kept, its target replaced
  EXPECT_EQ(testing::read_file(running_), image);
  std::filesystem::remove(link);
}

TEST_F(Install, RefusesEndpointsThatAreNotHttpsOrDoNotAnswer) {
  // Nothing would answer at this address either, so the exact text shows that the scheme is
  // refused before a connection is tried.
  settings_.endpoint = "http://127.0.0.1:1/desktop-updates/latest.json";
  EXPECT_EQ(check_for_update(settings_, kTimeout).error, "alamat pembaruan bukan alamat https");
  // Normally nothing listens on port 1, so the connection is refused at once and the test need not
  // wait for the timeout.
  settings_.endpoint = "https://127.0.0.1:1/desktop-updates/latest.json";
  EXPECT_TRUE(check_for_update(settings_, kTimeout)
                  .error.starts_with("server pembaruan tidak dapat dihubungi: "));
  // The endpoint goes back to the working one, which leaves the empty key as the only possible
  // cause of the error.
  settings_.public_key.clear();
  settings_.endpoint = server_->url(kManifestPath);
  EXPECT_EQ(check_for_update(settings_, kTimeout).error,
            "build ini tidak memiliki kunci publik pembaruan yang valid");
}

}  // namespace
}  // namespace ruvel::updates
