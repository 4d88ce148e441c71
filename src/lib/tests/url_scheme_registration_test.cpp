/*
 * Checks how the program makes itself the handler for its link scheme: it writes a desktop entry
 * under the data directory and adds an association to mimeapps.list under the config directory.
 * Every registration gets its directories as arguments, so the tests work in temporary folders and
 * leave the user's own settings alone. Much of the care goes to that list, which belongs to the
 * user and may be hand-edited, linked from elsewhere or malformed.
 */
#include "lib/url_scheme_registration.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ruvel {
namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// search in the caller.
std::string read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Two layers of escaping meet here. Inside the quoted Exec argument, $ and the double quote each
// need a backslash, and the desktop file's string rules then double that backslash. So ruvel$1"x
// must be written as ruvel\\$1\\"x, while the space in "My Apps" needs only the surrounding
// quotes.
TEST(UrlSchemeRegistration, DesktopEntryHandlesTheSchemeAndQuotesTheProgram) {
  const std::string entry = url_handler_desktop_entry("/opt/My Apps/ruvel$1\"x");
  EXPECT_NE(entry.find("MimeType=x-scheme-handler/ruvelpos;\n"), std::string::npos);
  EXPECT_NE(entry.find("Exec=\"/opt/My Apps/ruvel\\\\$1\\\\\"x\" %u\n"), std::string::npos)
      << entry;
}

TEST(UrlSchemeRegistration, WritesEntryAndDefaultAssociationKeepingOtherEntries) {
  const auto root = std::filesystem::temp_directory_path() /
                    ("ruvel-scheme-" + std::to_string(std::random_device{}()));
  // Only the config directory is made; data/applications does not exist yet, so registration has
  // to create it.
  std::filesystem::create_directories(root / "config");
  // The unnamed stream is closed at the end of this statement, so the text is on disk before
  // registration reads it.
  std::ofstream(root / "config" / "mimeapps.list")
      << "[Default Applications]\ntext/html=firefox.desktop\n";

  auto error = register_url_scheme((root / "data").string(), (root / "config").string(),
                                   "/tmp/Ruvel.AppImage");
  ASSERT_FALSE(error.has_value()) << *error;
  const std::string entry = read(root / "data" / "applications" / "ruvel-pos-desktop-url.desktop");
  EXPECT_NE(entry.find("Exec=\"/tmp/Ruvel.AppImage\" %u"), std::string::npos);
  const std::string list = read(root / "config" / "mimeapps.list");
  EXPECT_NE(list.find("text/html=firefox.desktop"), std::string::npos);
  EXPECT_NE(list.find("x-scheme-handler/ruvelpos=ruvel-pos-desktop-url.desktop"),
            std::string::npos);
  std::filesystem::remove_all(root);
}

// Gives each test its own root with an empty config directory, so a test can put its own
// mimeapps.list in place before registering.
class MimeAppsList : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("ruvel-mimeapps-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root_ / "config");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::optional<std::string> register_now() {
    return register_url_scheme((root_ / "data").string(), (root_ / "config").string(), "/x");
  }
  [[nodiscard]] std::filesystem::path list() const { return root_ / "config" / "mimeapps.list"; }
  // Lists the names in a directory so that a test can prove no temporary or backup file was left
  // beside the list. The order is unspecified, which does not matter for the single name expected.
  [[nodiscard]] std::vector<std::string> names_in(const std::filesystem::path& dir) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  std::filesystem::path root_;
};

// Writing back what the parser understood would drop every line after the fault.
TEST_F(MimeAppsList, AnUnparsableListIsLeftExactlyAsItIs) {
  // The third line has no "=", which makes the file malformed, and a whole section follows it that
  // must survive.
  const std::string text =
      "[Default Applications]\ntext/html=firefox.desktop\nnot a key line\n"
      "[Added Associations]\nimage/png=gimp.desktop;\n";
  std::ofstream(list()) << text;
  const auto error = register_now();
  // The unreadable list does not count as a failure: the desktop entry is still written, as the
  // last check shows.
  EXPECT_FALSE(error.has_value()) << *error;
  EXPECT_EQ(read(list()), text);
  EXPECT_EQ(names_in(root_ / "config"), std::vector<std::string>{"mimeapps.list"});
  EXPECT_TRUE(
      std::filesystem::exists(root_ / "data" / "applications" / "ruvel-pos-desktop-url.desktop"));
}

TEST_F(MimeAppsList, ALinkStaysALinkAndItsTargetGetsTheAssociation) {
  std::filesystem::create_directories(root_ / "dotfiles");
  std::ofstream(root_ / "dotfiles" / "mimeapps.list")
      << "# mine\n[Default Applications]\ntext/html=firefox.desktop\n";
  // The target is relative to the link's own directory, so it leads from config to dotfiles.
  // Renaming a new file over the link would replace the link and leave the real list unchanged.
  std::filesystem::create_symlink("../dotfiles/mimeapps.list", list());
  ASSERT_FALSE(register_now().has_value());
  ASSERT_TRUE(std::filesystem::is_symlink(list()));
  const std::string text = read(root_ / "dotfiles" / "mimeapps.list");
  EXPECT_NE(text.find("# mine"), std::string::npos) << text;
  EXPECT_NE(text.find("text/html=firefox.desktop"), std::string::npos) << text;
  EXPECT_NE(text.find("x-scheme-handler/ruvelpos=ruvel-pos-desktop-url.desktop"), std::string::npos)
      << text;
  EXPECT_EQ(names_in(root_ / "dotfiles"), std::vector<std::string>{"mimeapps.list"});
}

// A start with the association already in place writes nothing (the file is not replaced).
TEST_F(MimeAppsList, APresentAssociationIsNotRewritten) {
  ASSERT_FALSE(register_now().has_value());
  const auto entry = root_ / "data" / "applications" / "ruvel-pos-desktop-url.desktop";
  struct stat list_before {};
  struct stat entry_before {};
  ASSERT_EQ(::stat(list().c_str(), &list_before), 0);
  ASSERT_EQ(::stat(entry.c_str(), &entry_before), 0);
  ASSERT_FALSE(register_now().has_value());
  struct stat list_after {};
  struct stat entry_after {};
  ASSERT_EQ(::stat(list().c_str(), &list_after), 0);
  ASSERT_EQ(::stat(entry.c_str(), &entry_after), 0);
  // A file replaced by renaming another over it gets a different inode, so equal numbers mean that
  // both files are still the same ones.
  EXPECT_EQ(list_before.st_ino, list_after.st_ino);
  EXPECT_EQ(entry_before.st_ino, entry_after.st_ino);
}

// Under an AppImage the running executable sits in a temporary mount, so the handler must name the
// AppImage file instead. Without the variable the result is the test program's own path.
TEST(UrlSchemeRegistration, AppImageFileIsTheProgramUnderAnAppImage) {
  setenv("APPIMAGE", "/home/kasir/Ruvel.AppImage", 1);
  EXPECT_EQ(deep_link_program(), "/home/kasir/Ruvel.AppImage");
  unsetenv("APPIMAGE");
  EXPECT_NE(deep_link_program().find("ruvel_lib_tests"), std::string::npos);
}

// No directory can be created under /proc, even by root, so this fails whichever user runs the
// tests.
TEST(UrlSchemeRegistration, UnwritableDirectoryIsAnError) {
  auto error = register_url_scheme("/proc/ruvel-no", "/proc/ruvel-no", "/x");
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("ruvelpos"), std::string::npos);
}

}  // namespace
}  // namespace ruvel
