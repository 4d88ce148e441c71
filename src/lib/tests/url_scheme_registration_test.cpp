#include "lib/url_scheme_registration.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace ruvel {
namespace {

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(UrlSchemeRegistration, DesktopEntryHandlesTheSchemeAndQuotesTheProgram) {
  const std::string entry = url_handler_desktop_entry("/opt/My Apps/ruvel$1\"x");
  EXPECT_NE(entry.find("MimeType=x-scheme-handler/ruvelpos;\n"), std::string::npos);
  EXPECT_NE(entry.find("Exec=\"/opt/My Apps/ruvel\\\\$1\\\\\"x\" %u\n"), std::string::npos)
      << entry;
}

TEST(UrlSchemeRegistration, WritesEntryAndDefaultAssociationKeepingOtherEntries) {
  const auto root = std::filesystem::temp_directory_path() /
                    ("ruvel-scheme-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(root / "config");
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

TEST(UrlSchemeRegistration, AppImageFileIsTheProgramUnderAnAppImage) {
  setenv("APPIMAGE", "/home/kasir/Ruvel.AppImage", 1);
  EXPECT_EQ(deep_link_program(), "/home/kasir/Ruvel.AppImage");
  unsetenv("APPIMAGE");
  EXPECT_NE(deep_link_program().find("ruvel_lib_tests"), std::string::npos);
}

TEST(UrlSchemeRegistration, UnwritableDirectoryIsAnError) {
  auto error = register_url_scheme("/proc/ruvel-no", "/proc/ruvel-no", "/x");
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("ruvelpos"), std::string::npos);
}

}  // namespace
}  // namespace ruvel
