/*
 * Sends multipart uploads through api_multipart_request to a live loopback HTTPS server and
 * compares what arrived with what was asked for. Each test builds a request, checks the command
 * result, then reads the server's record of requests. That record also serves the negative tests:
 * an empty one proves that a refused upload never left the client. The redirect test adds a second
 * HTTPS server and a plain HTTP one, and the last test compares the time limits of two commands.
 */
#include "http/base64.hpp"
#include "http/http_commands.hpp"
#include "plain_http_recorder.hpp"
#include "server_fixture.hpp"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace ruvel::http {
namespace {

using testing::HttpsServerTest;

constexpr std::string_view kUploadLeadIn = "Upload pembayaran gagal: ";

bool starts_with(const std::string& text, std::string_view prefix) {
  // Starting rfind at position 0 allows a match only at index 0, so the rest of the text is not
  // searched.
  return text.rfind(prefix, 0) == 0;
}

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

class MultipartRequestTest : public HttpsServerTest {
 protected:
  // The parts of the last upload, after checking it was sent as a form.
  std::vector<testing::FormPart> sent_parts() {
    const auto seen = server().requests();
    // Calling back() on an empty record is undefined, so this reports a failure and hands back no
    // parts; callers then fail on their own size check.
    if (seen.empty()) {
      ADD_FAILURE() << "nothing reached the server";
      return {};
    }
    const auto type = seen.back().headers.find("Content-Type");
    EXPECT_NE(type, seen.back().headers.end());
    EXPECT_TRUE(starts_with(type->second, "multipart/form-data; boundary="));
    return seen.back().parts;
  }
};

TEST_F(MultipartRequestTest, TextFieldsFirstThenFilesInArrayOrder) {
  // The length 8 keeps the zero byte and 0xFF, so the test shows that file content passes through
  // as raw bytes rather than as text.
  const std::string first_bytes("\x89PNG\r\n\x00\xFF", 8);
  const std::string second_bytes = "second proof";
  MultipartRequest request{
      url("/upload"),
      {{"Authorization", "Bearer abc"}, {"Idempotency-Key", "desktop-sale-1"}},
      // Not in name order: the parts must keep the page's order, not a sorted one.
      {{"note", "line one\r\nline two"}, {"amount", "12500"}},
      {{"payment_attachment_0", "first.png", "image/png", base64_encode(first_bytes)},
       {"payment_attachment_0", "second.jpg", "image/jpeg", base64_encode(second_bytes)}},
  };
  const CommandResult result = api_multipart_request(request);
  // A fatal check, because the lines below read value() and the recorded request.
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().dump(), R"({"status":200,"body":"uploaded"})");

  const auto parts = sent_parts();
  const auto seen = server().requests().back();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.headers.find("Authorization")->second, "Bearer abc");
  EXPECT_EQ(seen.headers.find("Idempotency-Key")->second, "desktop-sale-1");
  // The request sets no Accept header, so this value has to come from the sending side.
  EXPECT_EQ(seen.headers.find("Accept")->second, "*/*");

  struct Expected {
    std::string name, filename, content_type, content;
  };
  // Text fields arrive with an empty filename and content type. Both files share one field name,
  // so the expected list also shows that repeated names stay separate parts in their given order.
  const Expected expected[] = {
      {"note", "", "", "line one\r\nline two"},
      {"amount", "", "", "12500"},
      {"payment_attachment_0", "first.png", "image/png", first_bytes},
      {"payment_attachment_0", "second.jpg", "image/jpeg", second_bytes},
  };
  // Must be fatal: the loop runs over parts but also indexes expected, so a surplus part would
  // read past the array.
  ASSERT_EQ(parts.size(), std::size(expected));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(parts[i].name, expected[i].name) << i;
    EXPECT_EQ(parts[i].filename, expected[i].filename) << i;
    EXPECT_EQ(parts[i].content_type, expected[i].content_type) << i;
    EXPECT_EQ(parts[i].content, expected[i].content) << i;
  }
}

TEST_F(MultipartRequestTest, NoFilesSendsTheTextFieldsOnly) {
  const CommandResult result =
      api_multipart_request({url("/upload"), {}, {{"reference_no", "S-1"}}, {}});
  ASSERT_TRUE(result.ok()) << result.error();
  const auto parts = sent_parts();
  ASSERT_EQ(parts.size(), 1U);
  EXPECT_EQ(parts[0].content, "S-1");
}

// The first file in each request is valid and the second is not. An upload that validated files
// while sending would already have reached the server, so the final check requires validation of
// all files before the connection is used.
TEST_F(MultipartRequestTest, AnInvalidFileSendsNothing) {
  struct Case {
    std::string data_base64;
    std::string mime;
    std::string error;
  };
  // The message carries the file name "bukti 2.jpg", which tells the user which of the two files
  // was refused.
  const std::string bad_proof = "Bukti pembayaran bukti 2.jpg tidak valid";
  const Case cases[] = {
      {"YWJj\nZGVm", "image/jpeg", bad_proof},  // line break
      {"YWJj ZGVm", "image/jpeg", bad_proof},   // blank
      {"YWJjZA", "image/jpeg", bad_proof},      // padding missing
      {"data:image/jpeg;base64,YWJj", "image/jpeg", bad_proof},
      {"YWJj", "not a type", "invalid media type"},
      {"YWJj", "image/jpeg\r\nX-Evil: 1", "invalid media type"},
  };
  for (const auto& c : cases) {
    MultipartRequest request{url("/upload"),
                             {},
                             {{"amount", "1"}},
                             {{"userfile", "ok.jpg", "image/jpeg", base64_encode("fine")},
                              {"userfile", "bukti 2.jpg", c.mime, c.data_base64}}};
    const CommandResult result = api_multipart_request(request);
    ASSERT_FALSE(result.ok()) << c.data_base64;
    EXPECT_EQ(result.error(), c.error);
  }
  // Checked once after the loop, since requests accumulate: a single leak from any case is enough
  // to fail it.
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(MultipartRequestTest, RefusedUrlAndHeadersSendNothing) {
  // The exact message shows that the scheme check refused the URL, not a failed connection. The
  // fixture's server could not tell, as the URL names a different port.
  const CommandResult plain = api_multipart_request({"http://127.0.0.1:1/upload", {}, {}, {}});
  EXPECT_EQ(plain.error(), "URL API harus menggunakan HTTPS.");
  // A blank is not allowed in a header name, so this fails although the URL is good.
  const CommandResult header = api_multipart_request({url("/upload"), {{"Bad Name", "x"}}, {}, {}});
  ASSERT_FALSE(header.ok());
  EXPECT_TRUE(starts_with(header.error(), kUploadLeadIn)) << header.error();
  const CommandResult bare = api_multipart_request({"https://", {}, {}, {}});
  EXPECT_TRUE(starts_with(bare.error(), kUploadLeadIn)) << bare.error();
  EXPECT_TRUE(server().requests().empty());
}

// A 307 resends the form; another origin gets it without the session, plain HTTP not at all.
TEST_F(MultipartRequestTest, RedirectedUploadKeepsTheFormButNotTheSession) {
  std::string why;
  const auto other =
      testing::HttpsTestServer::start(testing::HttpsTestServer::Certificate::kTrusted, why);
  ASSERT_TRUE(other) << why;
  const testing::PlainHttpRecorder plain;
  ASSERT_TRUE(plain.running());
  const TextMap token = {{"Authorization", "Bearer t0k"}, {"X-Authorization", "Bearer t0k"}};
  // "AAEC" decodes to the bytes 00 01 02, compared below after the redirect.
  const std::vector<MultipartFile> files = {{"userfile", "bukti.jpg", "image/jpeg", "AAEC"}};

  const CommandResult moved = api_multipart_request(
      {server().redirect_to(other->url("/upload"), 307), token, {{"note", "x"}}, files});
  ASSERT_TRUE(moved.ok()) << moved.error();
  const auto arrived = other->requests();
  ASSERT_EQ(arrived.size(), 1U);
  EXPECT_EQ(arrived[0].headers.count("Authorization"), 0U);
  EXPECT_EQ(arrived[0].headers.count("X-Authorization"), 0U);
  ASSERT_EQ(arrived[0].parts.size(), 2U);
  EXPECT_EQ(arrived[0].parts[1].content, std::string("\x00\x01\x02", 3));

  // The first hop is HTTPS and only the Location is plain HTTP, so the check must be applied to
  // redirect targets as well as to the first URL.
  const CommandResult downgraded = api_multipart_request(
      {server().redirect_to(plain.url("/upload"), 307), token, {{"note", "x"}}, files});
  ASSERT_FALSE(downgraded.ok());
  EXPECT_TRUE(starts_with(downgraded.error(), kUploadLeadIn)) << downgraded.error();
  EXPECT_TRUE(plain.requests().empty());
}

// One slow answer: longer than the request limit, shorter than the upload limit.
TEST_F(MultipartRequestTest, ThirtyOneSecondAnswerTimesOutOnlyForPlainRequests) {
  // Runs beside the GET below, so the test takes about 31 seconds instead of the sum of both
  // waits. If an ASSERT returns early, the destructor of a std::async future still waits for the
  // upload, so the references captured here stay valid.
  auto upload = std::async(std::launch::async, [&] {
    return api_multipart_request({url("/sleep/31"), {}, {{"a", "b"}}, {}});
  });
  const CommandResult request = api_request({url("/sleep/31"), "GET", {}, std::nullopt});
  ASSERT_FALSE(request.ok());
  EXPECT_TRUE(starts_with(request.error(), "Koneksi API gagal: ")) << request.error();
  EXPECT_TRUE(contains(request.error(), "timed out")) << request.error();
  const CommandResult uploaded = upload.get();
  ASSERT_TRUE(uploaded.ok()) << uploaded.error();
  EXPECT_EQ(uploaded.value()["body"], "slept");
}

}  // namespace
}  // namespace ruvel::http
