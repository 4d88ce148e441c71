/*
 * Drives api_request against a local HTTPS server that records the requests it receives. Most
 * cases check both sides: the CommandResult the caller gets and what reached the server, where an
 * empty record proves that a refusal came before sending. Error texts tell the phase of a failure,
 * since those before the final head carry the lead-in and those after it do not. The redirect
 * tests add a second server, plain or HTTPS, to see what crosses to another origin.
 */
#include "http/http_commands.hpp"
#include "plain_http_recorder.hpp"
#include "server_fixture.hpp"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace ruvel::http {
namespace {

using testing::HttpsServerTest;
using testing::HttpsTestServer;
using testing::PlainHttpRecorder;
using testing::RecordedRequest;

// Includes the blank that follows the lead-in, so a matching error has the separator as well.
constexpr std::string_view kApiLeadIn = "Koneksi API gagal: ";

ApiRequest get(const std::string& url) { return {url, "GET", {}, std::nullopt}; }

bool starts_with(const std::string& text, std::string_view prefix) {
  // With position 0 rfind can match only at the start, so it does not search the rest of the text.
  return text.rfind(prefix, 0) == 0;
}

class ApiRequestTest : public HttpsServerTest {};

TEST_F(ApiRequestTest, RefusesAnythingButLowerCaseHttpsWithoutSending) {
  // Cutting off the scheme leaves the rest of a working URL, so a refusal can only be due to how
  // the scheme is written. "https:/" is one character shorter than the required prefix.
  const std::string tail = url("/echo").substr(std::string("https").size());  // "://127..."
  for (const std::string& refused : {"http" + tail, "HTTPS" + tail, "Https" + tail,
                                     std::string("https:/"), std::string(""), " https" + tail}) {
    const CommandResult result = api_request(get(refused));
    ASSERT_FALSE(result.ok()) << refused;
    EXPECT_EQ(result.error(), "URL API harus menggunakan HTTPS.") << refused;
  }
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(ApiRequestTest, BareSchemePassesTheUrlRuleButFailsToConnect) {
  const CommandResult result = api_request(get("https://"));
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(starts_with(result.error(), kApiLeadIn)) << result.error();
  // Something must follow the lead-in, or the user would learn nothing about the cause.
  EXPECT_GT(result.error().size(), kApiLeadIn.size());
}

TEST_F(ApiRequestTest, EveryStatusIsAnAnswerWithStatusFirst) {
  struct Case {
    std::string path;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"/echo", 200, "ok"},
      {"/status/204", 204, ""},
      {"/status/401", 401, "status 401"},
      {"/status/404", 404, "status 404"},
      {"/status/500", 500, "status 500"},
  };
  for (const auto& c : cases) {
    const CommandResult result = api_request(get(url(c.path)));
    ASSERT_TRUE(result.ok()) << c.path << ": " << result.error();
    Json expected = Json::object();
    expected["status"] = c.status;
    expected["body"] = c.body;
    // Compared as text, so the order of the keys and the form of the number count as well as the
    // values.
    EXPECT_EQ(result.value().dump(), expected.dump()) << c.path;
  }
}

TEST_F(ApiRequestTest, InvalidUtf8InTheBodyBecomesReplacementCharacters) {
  const CommandResult result = api_request(get(url("/invalid-utf8")));
  ASSERT_TRUE(result.ok()) << result.error();
  const std::string fffd = "\xEF\xBF\xBD";
  // The valid four-byte character F0 9F 98 80 has to survive between the replaced bytes. The
  // literal is broken off before "d" because d is a hex digit and would be read as part of the
  // \x80 escape.
  EXPECT_EQ(result.value()["body"], "a" + fffd + "b" + fffd +
                                        "c\xF0\x9F\x98\x80"
                                        "d" +
                                        fffd + fffd + fffd);
}

TEST_F(ApiRequestTest, HeadersHttpRefusesFailBeforeAnythingIsSent) {
  // The last case puts a valid header ahead of the bad one, so the check has to look past the
  // first entry. CR and LF are control bytes, which is_header_value refuses; let through, they
  // would start a header line of their own.
  const TextMap cases[] = {
      {{"Bad Name", "x"}},
      {{"", "x"}},
      {{"X-Colon:", "x"}},
      {{"X-Fine", "ok"}, {"X-Injected", "a\r\nX-Evil: 1"}},
  };
  for (const auto& headers : cases) {
    const CommandResult result = api_request({url("/echo"), "GET", headers, std::nullopt});
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(starts_with(result.error(), kApiLeadIn)) << result.error();
  }
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(ApiRequestTest, InvalidMethodTokensAreRefusedWithoutSending) {
  for (const char* method : {"", "GE T", "GET\r\n", "(GET)"}) {
    const CommandResult result = api_request({url("/echo"), method, {}, std::nullopt});
    ASSERT_FALSE(result.ok()) << method;
    // The whole text is compared: this error is returned without the lead-in.
    EXPECT_EQ(result.error(), "invalid HTTP method");
  }
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(ApiRequestTest, SendsMethodHeadersAndBodyUnchanged) {
  struct Case {
    ApiRequest request;
    std::string accept;        // what the server must see
    std::string content_type;  // "" when none may arrive
  };
  const std::string json_body = R"({"qty":2,"note":"  spaced\n"})";
  const Case cases[] = {
      {{url("/echo"), "GET", {}, std::nullopt}, "*/*", ""},
      {{url("/echo"), "GET", {{"accept", "application/json"}}, std::nullopt},
       "application/json",
       ""},
      {{url("/echo"), "POST", {{"Content-Type", "application/json"}}, json_body},
       "*/*",
       "application/json"},
      {{url("/echo"), "PATCH", {{"ACCEPT", "text/plain"}}, json_body}, "text/plain", ""},
      {{url("/echo"), "DELETE", {{"Authorization", "Bearer t0k"}}, std::nullopt}, "*/*", ""},
  };
  for (const auto& c : cases) {
    const CommandResult result = api_request(c.request);
    ASSERT_TRUE(result.ok()) << c.request.method << ": " << result.error();
    ASSERT_EQ(result.value()["status"], 200) << c.request.method;
    // Calls run one after another, so the last recorded request belongs to the call just made.
    const auto seen = server().requests().back();
    EXPECT_EQ(seen.method, c.request.method);
    EXPECT_EQ(seen.body, c.request.body.value_or(""));
    // A count of one also rules out the default being sent next to the caller's own header.
    EXPECT_EQ(seen.headers.count("Accept"), 1U) << c.request.method;
    EXPECT_EQ(seen.headers.find("Accept")->second, c.accept);
    if (c.content_type.empty()) {
      EXPECT_EQ(seen.headers.count("Content-Type"), 0U) << c.request.method;
    } else {
      EXPECT_EQ(seen.headers.find("Content-Type")->second, c.content_type);
    }
    for (const auto& [name, value] : c.request.headers) {
      // This has to be an ASSERT, since the next line dereferences what find() returns and needs
      // an entry to be there.
      ASSERT_EQ(seen.headers.count(name), 1U) << name;
      EXPECT_EQ(seen.headers.find(name)->second, value) << name;
    }
    EXPECT_EQ(seen.headers.count("Expect"), 0U);
    EXPECT_EQ(seen.headers.count("Cookie"), 0U);
  }
}

TEST_F(ApiRequestTest, PostWithoutBodySendsNoBody) {
  const CommandResult result = api_request({url("/echo"), "POST", {}, std::nullopt});
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_EQ(result.value()["status"], 200);
  const auto seen = server().requests().back();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, "");
  // The zero-length body takes the same path as a real one, where the default Content-Type is
  // suppressed.
  EXPECT_EQ(seen.headers.count("Content-Type"), 0U);
  EXPECT_EQ(seen.headers.count("Transfer-Encoding"), 0U);
  // An empty, announced body: servers refuse a POST with neither length nor chunks.
  ASSERT_EQ(seen.headers.count("Content-Length"), 1U);
  EXPECT_EQ(seen.headers.find("Content-Length")->second, "0");
}

TEST_F(ApiRequestTest, FollowsTenRedirectsButNotEleven) {
  const CommandResult ten = api_request(get(url("/redirect/10")));
  ASSERT_TRUE(ten.ok()) << ten.error();
  EXPECT_EQ(ten.value()["status"], 200);
  EXPECT_EQ(ten.value()["body"], "arrived");

  // One hop over the limit of ten. No final head was reached, so the error carries the lead-in.
  const CommandResult eleven = api_request(get(url("/redirect/11")));
  ASSERT_FALSE(eleven.ok());
  EXPECT_TRUE(starts_with(eleven.error(), kApiLeadIn)) << eleven.error();
}

// A redirect to plain HTTP must not send anything: the plain server sees no request.
TEST_F(ApiRequestTest, RedirectToPlainHttpSendsNothing) {
  const PlainHttpRecorder plain;
  ASSERT_TRUE(plain.running());
  const TextMap token = {{"Authorization", "Bearer t0k"}, {"X-Authorization", "Bearer t0k"}};
  // The 307 would resend the POST with its body, so this pair covers a leaked body as well as
  // leaked tokens.
  const ApiRequest requests[] = {
      {server().redirect_to(plain.url("/echo")), "GET", token, std::nullopt},
      {server().redirect_to(plain.url("/echo"), 307), "POST", token, std::string("{}")},
  };
  for (const auto& request : requests) {
    const CommandResult result = api_request(request);
    ASSERT_FALSE(result.ok()) << request.method;
    EXPECT_TRUE(starts_with(result.error(), kApiLeadIn)) << result.error();
  }
  EXPECT_TRUE(plain.requests().empty());
  // One request per case: the redirect was received and then refused, not missed because the first
  // hop failed.
  EXPECT_EQ(server().requests().size(), 2U);
}

// The session tokens go only to the origin the caller named; any other header follows.
TEST_F(ApiRequestTest, SessionHeadersNeverFollowARedirectToAnotherOrigin) {
  std::string why;
  // A second server gives the tests an origin with another port; `why` tells the reason when it
  // cannot start.
  const auto other = HttpsTestServer::start(HttpsTestServer::Certificate::kTrusted, why);
  ASSERT_TRUE(other) << why;
  struct Case {
    std::string name;
    std::string first_hop;
    // Not owned; `server()` and `other` both outlive the table.
    HttpsTestServer* arrives_at;
    bool keeps_tokens;
  };
  // "localhost" reaches the same server on the same port, yet counts as another origin because the
  // host is compared as written, not by address. "Away and back" ends at the first origin without
  // tokens: once dropped, they stay dropped for the rest of the chain.
  const Case cases[] = {
      {"same origin", server().redirect_to(url("/echo")), &server(), true},
      {"another host name", server().redirect_to(server().url_by_name("localhost", "/echo")),
       &server(), false},
      {"another port", server().redirect_to(other->url("/echo")), other.get(), false},
      {"another host and port", server().redirect_to(other->url_by_name("localhost", "/echo")),
       other.get(), false},
      {"away and back", server().redirect_to(other->redirect_to(url("/echo"))), &server(), false},
  };
  for (const auto& c : cases) {
    // The lower-case name checks that tokens are recognised whatever their letter case. X-Device
    // is the control: it has to arrive in every case, so headers are not simply all dropped.
    const TextMap headers = {{"Authorization", "Bearer t0k"},
                             {"x-authorization", "Bearer t0k"},
                             {"X-Device", "kasir-1"}};
    const CommandResult result = api_request({c.first_hop, "GET", headers, std::nullopt});
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.error();
    EXPECT_EQ(result.value()["body"], "ok") << c.name;
    const RecordedRequest seen = c.arrives_at->requests().back();
    EXPECT_EQ(seen.path, "/echo") << c.name;
    EXPECT_EQ(seen.headers.count("Authorization"), c.keeps_tokens ? 1U : 0U) << c.name;
    EXPECT_EQ(seen.headers.count("X-Authorization"), c.keeps_tokens ? 1U : 0U) << c.name;
    EXPECT_EQ(seen.headers.count("X-Device"), 1U) << c.name;
  }
}

// Methods change on redirects as browsers change them; 307 and 308 resend the body.
TEST_F(ApiRequestTest, RedirectKeepsOrChangesTheMethodByStatus) {
  struct Case {
    int status;
    std::string method;
    std::string method_after;
    std::string body_after;
  };
  // A 301 or 302 turns only a POST into a GET, so the PATCH with 301 keeps its method and body. A
  // 303 turns the PATCH into a GET and the body is dropped.
  const Case cases[] = {
      {302, "POST", "GET", ""},    {303, "PATCH", "GET", ""},       {301, "PATCH", "PATCH", "{}"},
      {307, "POST", "POST", "{}"}, {308, "DELETE", "DELETE", "{}"},
  };
  for (const auto& c : cases) {
    const CommandResult result = api_request(
        {server().redirect_to(url("/echo"), c.status), c.method, {}, std::string("{}")});
    ASSERT_TRUE(result.ok()) << c.status << ": " << result.error();
    const RecordedRequest seen = server().requests().back();
    EXPECT_EQ(seen.method, c.method_after) << c.status;
    EXPECT_EQ(seen.body, c.body_after) << c.status;
  }
}

// Once the head has arrived, a broken body is the client's own text without the lead-in.
TEST_F(ApiRequestTest, BodyCutShortFailsWithoutTheLeadIn) {
  const CommandResult result = api_request(get(url("/truncated")));
  ASSERT_FALSE(result.ok());
  EXPECT_FALSE(result.error().empty());
  // The outcome here is kFailedReadingBody, which answer() passes on with the bare error text.
  EXPECT_FALSE(starts_with(result.error(), "Koneksi API gagal:")) << result.error();
}

TEST_F(ApiRequestTest, TwoCallsAtOnceBothComplete) {
  // The async policy forces a thread of its own for each call; the default policy may put the work
  // off until get(), and then the calls would not overlap.
  auto first = std::async(std::launch::async, [&] { return api_request(get(url("/sleep/1"))); });
  auto second = std::async(std::launch::async, [&] { return api_request(get(url("/echo"))); });
  const CommandResult a = first.get();
  const CommandResult b = second.get();
  ASSERT_TRUE(a.ok()) << a.error();
  ASSERT_TRUE(b.ok()) << b.error();
  EXPECT_EQ(a.value()["body"], "slept");
  EXPECT_EQ(b.value()["body"], "ok");
}

// Certificates no system authority vouches for, or issued for another name.
TEST(ApiRequestTls, UntrustedCertificatesFailBeforeAnythingIsSent) {
  struct Case {
    HttpsTestServer::Certificate certificate;
    std::string host;
  };
  const Case cases[] = {
      {HttpsTestServer::Certificate::kSelfSigned, "127.0.0.1"},
      {HttpsTestServer::Certificate::kTrusted, "127.0.0.2"},  // certificate names 127.0.0.1
  };
  for (const auto& c : cases) {
    std::string why;
    const auto server = HttpsTestServer::start(c.certificate, why, c.host);
    if (!server) {
      GTEST_SKIP() << why;
    }
    const CommandResult result = api_request(get(server->url("/echo")));
    ASSERT_FALSE(result.ok()) << c.host;
    EXPECT_TRUE(starts_with(result.error(), kApiLeadIn)) << result.error();
    // The certificate is checked during the handshake, before the request line and headers are
    // written, so the server must have recorded nothing.
    EXPECT_TRUE(server->requests().empty());
  }
}

}  // namespace
}  // namespace ruvel::http
