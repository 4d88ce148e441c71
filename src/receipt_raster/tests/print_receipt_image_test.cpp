// The whole command: a refused picture never reaches the spooler, a good one does, unchanged.
#include "png_fixture.hpp"
#include "receipt_raster/receipt_image_command.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <stdlib.h>

namespace ruvel::receipt_raster {
namespace {

// Puts a fake lp first on PATH that writes its standard input to a file, so the tests can see
// which bytes were delivered, or that none were. Each test gets a fresh directory, and TearDown
// restores PATH before deleting it.
class PrintReceiptImage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "ruvel-raster-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    const auto lp = dir_ / "lp";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it can be run.
    std::ofstream(lp) << "#!/bin/sh\ncat > '" << (dir_ / "job").string() << "'\n";
    std::filesystem::permissions(lp, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    saved_path_ = path == nullptr ? "" : path;
    ::setenv("PATH", (dir_.string() + ":/usr/bin:/bin").c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", saved_path_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  // The shell creates the file when the script starts, even for empty input, so its absence means
  // the fake lp never ran.
  [[nodiscard]] bool job_sent() const { return std::filesystem::exists(dir_ / "job"); }
  [[nodiscard]] std::string job() const {
    std::ifstream in(dir_ / "job", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path dir_;
  std::string saved_path_;
};

TEST_F(PrintReceiptImage, GoodPictureReachesTheQueue) {
  const auto result = print_receipt_image(
      "kasir-1", testing::base64(testing::png_bytes(384, 1, testing::first_row(32))));
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), nullptr);
  // 384 pixels are 0x30 bytes a row; 32 black ones fill four of them and 44 stay zero. The lengths
  // are given because the text contains zero bytes.
  std::string expected("\x1B\x40\x1D\x76\x30\x00\x30\x00\x01\x00\xFF\xFF\xFF\xFF", 14);
  expected += std::string(44, '\0') + std::string("\n\n\n\x1D\x56\0", 6);
  EXPECT_EQ(job(), expected);
}

TEST_F(PrintReceiptImage, RefusedPicturesSendNothing) {
  // One picture for each stage that can refuse: base64, picture decoding, the ink count and the
  // size limit.
  for (const std::string& data : {std::string("bukan base64!"), testing::base64("GIF89a"),
                                  testing::base64(testing::png_bytes(384, 600, {})),
                                  testing::base64(testing::png_bytes(1200, 800, {}))}) {
    const auto result = print_receipt_image("kasir-1", data);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(job_sent()) << result.error();
  }
  EXPECT_EQ(
      print_receipt_image("kasir-1", testing::base64(testing::png_bytes(1200, 800, {}))).error(),
      "Ukuran gambar struk tidak didukung: 1200x800.");
}

TEST_F(PrintReceiptImage, PrinterErrorsComeFromDelivery) {
  const auto data = testing::base64(testing::png_bytes(384, 1, testing::first_row(32)));
  // The picture itself is good, so the error can only come from the blank printer name.
  EXPECT_EQ(print_receipt_image(" ", data).error(), "Printer belum dipilih.");
  EXPECT_FALSE(job_sent());
}

}  // namespace
}  // namespace ruvel::receipt_raster
