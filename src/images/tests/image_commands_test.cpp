/*
 * Runs both image commands against a local HTTPS server and compares the exact data URL or error
 * text. The helpers rebuild the expected answer from the same byte pattern the server sends, so
 * the comparison covers content as well as length. Other tests look at what the server recorded:
 * which headers arrived, where a redirect ended, and that refused input caused no request. The
 * thumbnail and proof commands are mostly tried side by side, because they share one fetch routine
 * and differ in their rules.
 */
#include "images/image_commands.hpp"
#include "http/base64.hpp"
#include "plain_http_recorder.hpp"
#include "server_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ruvel::images {
namespace {

using testing::HttpsServerTest;
using testing::HttpsTestServer;

// These repeat the max_body_bytes values of the two rule sets, so changing a limit there means
// changing it here.
constexpr std::size_t kTwoMiB = 2'097'152;
constexpr std::size_t kTenMiB = 10'485'760;

// The values run from 0 to 250 and start again. That period shares no factor with power-of-two
// block sizes, so a lost or swapped block changes the result. It has to match the pattern the test
// server produces.
std::string pattern_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>(i % 251);
  }
  return bytes;
}

// The expected answer for a picture of the given size, in the same form that fetch_as_data_url
// builds.
std::string data_url(const std::string& media_type, std::size_t size) {
  return "data:" + media_type + ";base64," + http::base64_encode(pattern_bytes(size));
}

bool starts_with(const std::string& text, std::string_view prefix) {
  return text.rfind(prefix, 0) == 0;
}

class ImageCommandsTest : public HttpsServerTest {
 protected:
  CommandResult thumbnail(std::string_view path) { return fetch_image(url(path)); }
  // The default token is not blank, so tests about other matters get past the token check.
  CommandResult proof(std::string_view path, const std::string& token = "tok") {
    return fetch_protected_image(url(path), token);
  }
};

// Each path goes through both commands, since the same answer can be a picture for one and an
// error for the other. HTML is accepted as a thumbnail because only the proof rules require an
// image type.
TEST_F(ImageCommandsTest, DataUrlNamesTheContentTypeOrTheDefault) {
  struct Case {
    std::string path;
    std::string thumbnail;  // expected answer of fetch_image
    std::string proof;      // expected answer of fetch_protected_image
  };
  const std::string html_type = "text/html; charset=utf-8";
  // Must equal the page served at /html byte for byte, as the expected Base64 is computed from it.
  const std::string html = "<!doctype html><title>Login</title><p>Masuk</p>";
  const Case cases[] = {
      {"/image?type=image/png%3B%20charset%3Dbinary&size=5",
       data_url("image/png; charset=binary", 5), data_url("image/png; charset=binary", 5)},
      // The test server labels every non-empty body, so the unlabelled answer is empty.
      {"/image?type=none&size=0", "data:image/webp;base64,", "data:image/jpeg;base64,"},
      {"/image?type=IMAGE/PNG&size=1", data_url("IMAGE/PNG", 1), "Berkas bukti bukan gambar."},
      {"/html", "data:" + html_type + ";base64," + http::base64_encode(html),
       "Berkas bukti bukan gambar."},
  };
  for (const auto& c : cases) {
    const CommandResult thumb = thumbnail(c.path);
    // One expected string covers both outcomes: the data URL on success, the error text on
    // failure.
    EXPECT_EQ(thumb.ok() ? thumb.value().get<std::string>() : thumb.error(), c.thumbnail) << c.path;
    const CommandResult prf = proof(c.path);
    EXPECT_EQ(prf.ok() ? prf.value().get<std::string>() : prf.error(), c.proof) << c.path;
  }
}

// Tries each limit exactly and one byte above it: 2097152 bytes pass as a thumbnail and 2097153 do
// not.
TEST_F(ImageCommandsTest, SizeLimitsAreInclusive) {
  struct Case {
    bool protected_image;
    std::size_t size;
    std::string error;  // empty when accepted
  };
  const Case cases[] = {
      {false, kTwoMiB, ""},
      {false, kTwoMiB + 1, "Thumbnail terlalu besar."},
      {true, kTenMiB, ""},
      {true, kTenMiB + 1, "Bukti pembayaran terlalu besar (maksimal 10 MB)."},
  };
  for (const auto& c : cases) {
    const std::string path = "/image?type=image/png&size=" + std::to_string(c.size);
    const CommandResult result = c.protected_image ? proof(path) : thumbnail(path);
    if (c.error.empty()) {
      // The assertion must stop the test here, because a failed result holds a null value and
      // get<std::string>() would throw on it.
      ASSERT_TRUE(result.ok()) << c.size << ": " << result.error();
      EXPECT_EQ(result.value().get<std::string>(), data_url("image/png", c.size));
    } else {
      ASSERT_FALSE(result.ok()) << c.size;
      EXPECT_EQ(result.error(), c.error);
    }
  }
}

// Shows that the transfer is cut off while it runs, not measured after a full download.
TEST_F(ImageCommandsTest, StopsReadingOnceTheLimitIsPassed) {
  constexpr std::size_t kHuge = std::size_t{256} * 1024 * 1024;
  const CommandResult result = thumbnail("/stream/" + std::to_string(kHuge));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Thumbnail terlalu besar.");
  // Socket buffers hold a few MiB at most; the rest is never produced.
  EXPECT_LT(server().streamed_bytes(), kHuge / 4);
}

TEST_F(ImageCommandsTest, StatusOutside2xxNamesTheStatus) {
  for (const int status : {404, 500, 401, 204}) {
    const std::string path = "/status/" + std::to_string(status);
    const CommandResult thumb = thumbnail(path);
    const CommandResult prf = proof(path);
    // 204 lies within 200 to 299, so the head check lets it through and the thumbnail succeeds.
    if (status == 204) {
      EXPECT_TRUE(thumb.ok()) << thumb.error();
      continue;
    }
    EXPECT_EQ(thumb.error(), "Gambar HTTP " + std::to_string(status));
    EXPECT_EQ(prf.error(), "Bukti pembayaran HTTP " + std::to_string(status));
  }
}

// The server's request list is checked once at the end, so it covers every call in this test.
TEST_F(ImageCommandsTest, RefusedUrlsAndBlankTokensMakeNoNetworkAccess) {
  // Dropping the five characters of "https" leaves "://" and the rest, which then gets another
  // scheme in front.
  const std::string plain = "http" + url("/image").substr(5);
  EXPECT_EQ(fetch_image(plain).error(), "URL gambar tidak valid.");
  // The scheme is compared with case, so upper-case HTTPS is refused as well.
  EXPECT_EQ(fetch_image("HTTPS" + url("/image").substr(5)).error(), "URL gambar tidak valid.");
  EXPECT_EQ(fetch_protected_image(plain, "tok").error(), "URL bukti pembayaran tidak valid.");
  // Both arguments are bad here, and the URL's message is the one expected because it is checked
  // first.
  EXPECT_EQ(fetch_protected_image(plain, " ").error(), "URL bukti pembayaran tidak valid.");
  // The last token is the UTF-8 form of U+3000, a blank outside ASCII.
  for (const char* token : {"", " ", "\t\n ", "\xE3\x80\x80"}) {
    EXPECT_EQ(proof("/image", token).error(), "Sesi login tidak tersedia.") << token;
  }
  // This token is not blank, so it passes the command's own check and fails at the header check in
  // fetch_as_data_url. That happens before perform(), yet the error already carries the lead-in.
  const CommandResult injected = proof("/image", "tok\r\nX-Evil: 1");
  EXPECT_TRUE(starts_with(injected.error(), "Gagal mengambil bukti pembayaran: "))
      << injected.error();
  EXPECT_TRUE(server().requests().empty());
}

// The token starts with a blank, so "Bearer " plus " tok en" has two blanks in a row. Trimming the
// token anywhere on the way would fail this test.
TEST_F(ImageCommandsTest, ProofSendsBothBearerHeadersWithTheUntrimmedToken) {
  const CommandResult result = proof("/image?type=image/jpeg", " tok en");
  ASSERT_TRUE(result.ok()) << result.error();
  const auto seen = server().requests().back();
  for (const char* header : {"Authorization", "X-Authorization"}) {
    ASSERT_EQ(seen.headers.count(header), 1U) << header;
    EXPECT_EQ(seen.headers.find(header)->second, "Bearer  tok en") << header;
  }
  // A thumbnail fetched after the proof must not carry the bearer header along.
  ASSERT_TRUE(thumbnail("/image").ok());
  EXPECT_EQ(server().requests().back().headers.count("Authorization"), 0U);
}

// The head arrives in full and the body does not, so the error is expected without the lead-in
// that marks a missing answer.
TEST_F(ImageCommandsTest, BodyCutShortFailsWithoutTheLeadIn) {
  const CommandResult thumb = thumbnail("/truncated");
  ASSERT_FALSE(thumb.ok());
  EXPECT_FALSE(thumb.error().empty());
  EXPECT_FALSE(starts_with(thumb.error(), "Gagal mengambil gambar:")) << thumb.error();
  const CommandResult prf = proof("/truncated");
  ASSERT_FALSE(prf.ok());
  EXPECT_FALSE(starts_with(prf.error(), "Gagal mengambil bukti pembayaran:")) << prf.error();
}

TEST_F(ImageCommandsTest, FollowsARedirectToAnotherHttpsUrl) {
  const CommandResult thumb = thumbnail("/to-localhost");
  ASSERT_TRUE(thumb.ok()) << thumb.error();
  EXPECT_EQ(thumb.value().get<std::string>(), data_url("image/png", 3));
  const CommandResult prf = proof("/to-localhost");
  ASSERT_TRUE(prf.ok()) << prf.error();
  EXPECT_EQ(prf.value().get<std::string>(), data_url("image/png", 3));
  // The last recorded request is the redirect's target, which shows that the second hop was really
  // made.
  EXPECT_EQ(server().requests().back().path, "/image");
}

// The proof's token goes only to the origin the client asked; the picture still arrives.
TEST_F(ImageCommandsTest, TokenNeverFollowsARedirectToAnotherOrigin) {
  std::string why;
  // A second server with a trusted certificate listens on another port, so a change of origin is
  // tested without a certificate failure getting in the way.
  const auto other = HttpsTestServer::start(HttpsTestServer::Certificate::kTrusted, why);
  ASSERT_TRUE(other) << why;
  struct Case {
    std::string name;
    std::string first_hop;
    // Not owned: it points at the fixture's server or at the one held by other, and both outlive
    // the cases.
    HttpsTestServer* arrives_at;
    bool keeps_token;
  };
  const std::string image = "/image?type=image/png&size=3";
  const Case cases[] = {
      {"same origin", server().redirect_to(url(image)), &server(), true},
      {"another host name", server().redirect_to(server().url_by_name("localhost", image)),
       &server(), false},
      {"another host and port", server().redirect_to(other->url_by_name("localhost", image)),
       other.get(), false},
  };
  for (const auto& c : cases) {
    const CommandResult prf = fetch_protected_image(c.first_hop, "tok");
    ASSERT_TRUE(prf.ok()) << c.name << ": " << prf.error();
    EXPECT_EQ(prf.value().get<std::string>(), data_url("image/png", 3)) << c.name;
    const auto seen = c.arrives_at->requests().back();
    EXPECT_EQ(seen.path, "/image") << c.name;
    EXPECT_EQ(seen.headers.count("Authorization"), c.keeps_token ? 1U : 0U) << c.name;
    EXPECT_EQ(seen.headers.count("X-Authorization"), c.keeps_token ? 1U : 0U) << c.name;
  }
}

// A redirect from https to http must fail before any request reaches the plain listener. The error
// has the lead-in because no final answer was received.
TEST_F(ImageCommandsTest, RedirectToPlainHttpSendsNothing) {
  const testing::PlainHttpRecorder plain;
  ASSERT_TRUE(plain.running());
  const CommandResult prf = fetch_protected_image(server().redirect_to(plain.url("/i.png")), "tok");
  ASSERT_FALSE(prf.ok());
  EXPECT_TRUE(starts_with(prf.error(), "Gagal mengambil bukti pembayaran: ")) << prf.error();
  const CommandResult thumb = fetch_image(server().redirect_to(plain.url("/i.png")));
  ASSERT_FALSE(thumb.ok());
  EXPECT_TRUE(starts_with(thumb.error(), "Gagal mengambil gambar: ")) << thumb.error();
  EXPECT_TRUE(plain.requests().empty());
}

// Needs no fixture, as one URL is expected to have no listener and the other server is started
// here with a self-signed certificate.
TEST(ImageCommandsNoAnswer, ConnectionAndTlsFailuresCarryTheLeadIn) {
  std::string why;
  const auto untrusted = HttpsTestServer::start(HttpsTestServer::Certificate::kSelfSigned, why);
  ASSERT_TRUE(untrusted) << why;
  for (const std::string& url :
       {std::string("https://127.0.0.1:1/image"), untrusted->url("/image")}) {
    EXPECT_TRUE(starts_with(fetch_image(url).error(), "Gagal mengambil gambar: ")) << url;
    EXPECT_TRUE(starts_with(fetch_protected_image(url, "tok").error(),
                            "Gagal mengambil bukti pembayaran: "))
        << url;
  }
  // The handshake fails first, so neither the request nor the token reaches this server.
  EXPECT_TRUE(untrusted->requests().empty());
}

}  // namespace
}  // namespace ruvel::images
