/*
 * Checks how an AppImage is recognised by its header bytes and how one is taken out of an archive.
 * The recognition test edits single bytes of a fake image. The extraction tests share a fixture
 * whose helper writes the archive to disk, passes an open output descriptor to extract_appimage
 * and reads back what arrived, with an empty error text meaning success.
 */
#include "updates/appimage_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "test_support.hpp"

namespace ruvel::updates {
namespace {

using testing::as_bytes;
using testing::fake_appimage;
using testing::make_archive;

TEST(AppImageFile, RecognisesTheMagic) {
  std::string image = fake_appimage("x");
  EXPECT_TRUE(looks_like_appimage(as_bytes(image)));
  std::string type1 = image;
  type1[10] = 1;
  EXPECT_TRUE(looks_like_appimage(as_bytes(type1)));

  // Bytes 8 to 10 carry the AppImage mark, with the type in byte 10. Zeroed, an ordinary ELF file
  // remains.
  std::string plain_elf = image;
  plain_elf[8] = plain_elf[9] = plain_elf[10] = 0;
  std::string arm = image;
  arm[18] = static_cast<char>(183);  // aarch64
  std::string elf32 = image;
  // Byte 4 is the ELF class, and 1 means 32-bit.
  elf32[4] = 1;
  // The 12-byte cut keeps the whole mark but ends before the machine field at byte 18, so it tests
  // the length check.
  for (const auto& bad : {plain_elf, arm, elf32, image.substr(0, 12), std::string("#!/bin/sh\n")}) {
    EXPECT_FALSE(looks_like_appimage(as_bytes(bad)));
  }
}

class Extract : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run side by side out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("ruvel-extract-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Extracts from `archive`; the error, and the extracted bytes in `out`.
  std::string run(const std::string& archive, std::string& out) {
    auto in = (dir_ / "in").string();
    auto target = (dir_ / "out").string();
    testing::write_file(in, archive, 0600);
    // A test may call run several times, so O_TRUNC clears what the previous archive left in the
    // target.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string error = extract_appimage(in, fd, 1 << 20);
    ::close(fd);
    out = testing::read_file(target);
    return error;
  }

  std::filesystem::path dir_;
};

TEST_F(Extract, TakesTheOneAppImageOutOfCompressedForms) {
  const std::string image = fake_appimage("inner", 200'000);
  const std::pair<const char*, const char*> forms[] = {
      {"pax", "gzip"}, {"ustar", "xz"}, {"zip", "none"}, {"raw", "gzip"}, {"raw", "zstd"}};
  for (const auto& [format, filter] : forms) {
    std::string out;
    auto archive = make_archive(format, filter,
                                {{"README.txt", "notes"}, {"ruvel-pos-desktop.AppImage", image}});
    // The raw format is a single compressed stream without entries, so it can hold the image but
    // no README beside it.
    if (std::string(format) == "raw") archive = make_archive(format, filter, {{"data", image}});
    EXPECT_EQ(run(archive, out), "") << format << "+" << filter;
    EXPECT_EQ(out, image) << format << "+" << filter;
  }
}

TEST_F(Extract, RefusesArchivesWithoutExactlyOneAppImage) {
  const std::string image = fake_appimage("inner", 100'000);
  // Half of an uncompressed tar still begins with a valid header, so the archive opens and the
  // damage shows when its contents end early.
  auto truncated_half = [](const std::string& s) { return s.substr(0, s.size() / 2); };
  struct Case {
    const char* name;
    std::string archive;
    const char* error;
  };
  const Case cases[] = {
      {"no AppImage", make_archive("pax", "gzip", {{"a.sh", "#!/bin/sh\necho hi\n"}}),
       "berkas pembaruan bukan AppImage biasa maupun AppImage terkompresi"},
      {"two AppImages", make_archive("pax", "gzip", {{"a.AppImage", image}, {"b.AppImage", image}}),
       "arsip pembaruan berisi lebih dari satu AppImage"},
      {"plain text", "just some text that is not an archive at all",
       "berkas pembaruan bukan AppImage biasa maupun AppImage terkompresi"},
      {"truncated tar", truncated_half(make_archive("pax", "none", {{"a.AppImage", image}})),
       "arsip pembaruan rusak"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_TRUE(run(c.archive, out).starts_with(c.error)) << c.name << ": " << run(c.archive, out);
  }
}

}  // namespace
}  // namespace ruvel::updates
