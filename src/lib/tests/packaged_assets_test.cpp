/*
 * Builds a small table of assets compressed on the spot and sends paths through lookup and through
 * the full answer. The checks cover which entry a path reaches, the headers on each answer, the
 * exact policy text, and what happens when the compressed bytes are broken.
 */
#include "lib/packaged_assets.hpp"
#include "lib/content_policy.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ruvel {
namespace {

std::vector<unsigned char> compress(const std::string& text) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(
      BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_DEFAULT_MODE, text.size(),
      reinterpret_cast<const uint8_t*>(text.data()), &size, out.data()));
  // The size went in as the buffer's capacity and came back as the number of bytes written;
  // without the trim, unused bytes would follow the stream.
  out.resize(size);
  return out;
}

// The table holds only views into the three buffers. They are declared first so that they are
// filled before assets_ refers to them, and they must not be resized afterwards.
class PackagedAssetsTest : public ::testing::Test {
 protected:
  std::vector<unsigned char> index_ = compress("<!doctype html><html lang=\"id\"></html>");
  std::vector<unsigned char> script_ = compress("console.log(1)");
  std::vector<unsigned char> about_ = compress("about page");
  std::vector<PackagedAsset> assets_{
      {"/index.html", "text/html", index_},
      {"/main.js", "text/javascript", script_},
      {"/about.html", "text/html", about_},
  };
};

// Lookup compares text and touches no file system, so "/../etc/passwd" is just another unknown
// path that falls back to the index.
TEST_F(PackagedAssetsTest, ResolvesPaths) {
  const struct {
    const char* request;
    const char* served;
  } cases[] = {
      {"/main.js", "/main.js"},          {"/", "/index.html"}, {"", "/index.html"},
      {"/about", "/about.html"},          // packaged .html twin
      {"/about?x=1#top", "/about.html"},  // query and fragment ignored
      {"/sales/history", "/index.html"},  // not packaged: the client page
      {"/MAIN.JS", "/index.html"},        // paths are case-sensitive
      {"/../etc/passwd", "/index.html"},
  };
  for (const auto& c : cases) {
    const PackagedAsset* asset = find_asset(assets_, c.request);
    ASSERT_NE(asset, nullptr) << c.request;
    EXPECT_EQ(asset->path, c.served) << c.request;
  }
}

// "/missing" expects 200 and text/html because the fallback answers with the index page, not with
// an error.
TEST_F(PackagedAssetsTest, EveryResponseCarriesThePolicyAndType) {
  const struct {
    const char* path;
    const char* type;
  } cases[] = {{"/", "text/html"}, {"/main.js", "text/javascript"}, {"/missing", "text/html"}};
  for (const auto& c : cases) {
    const AssetResponse response = serve_asset(assets_, c.path);
    EXPECT_EQ(response.status, 200) << c.path;
    EXPECT_EQ(response.mime_type, c.type) << c.path;
    // Both start empty, so a header that is absent fails the comparison below.
    std::string policy;
    std::string type;
    for (const auto& [name, value] : response.headers) {
      if (name == "Content-Security-Policy") policy = value;
      if (name == "Content-Type") type = value;
    }
    EXPECT_EQ(policy, kContentSecurityPolicy) << c.path;
    EXPECT_EQ(type, c.type) << c.path;
  }
  EXPECT_EQ(serve_asset(assets_, "/main.js").body, "console.log(1)");
}

TEST(ContentPolicy, AllowsNoNetworkOrigin) {
  const std::string policy(kContentSecurityPolicy);
  EXPECT_EQ(policy,
            "default-src 'self'; connect-src 'self'; img-src 'self' data:; "
            "media-src 'self' blob: mediastream:; style-src 'self' 'unsafe-inline'; "
            "font-src 'self' data:");
  EXPECT_EQ(policy.find("http"), std::string::npos);
  EXPECT_EQ(policy.find('*'), std::string::npos);
}

// The entry itself is found here; the 404 comes from the decompression that fails.
TEST(PackagedAssetsCorrupt, BrokenDataIsNotServedAsContent) {
  const std::vector<unsigned char> junk{1, 2, 3, 4};
  const std::vector<PackagedAsset> assets{{"/index.html", "text/html", junk}};
  EXPECT_EQ(serve_asset(assets, "/").status, 404);
}

}  // namespace
}  // namespace ruvel
