/*
 * Checks the base64 helpers and the HTTP token, header value and media type checks on fixed
 * strings, with no server involved. The base64 tests pair a round trip with a list of loose
 * spellings that must be refused.
 */
#include "http/base64.hpp"
#include "http/http_syntax.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ruvel::http {
namespace {

TEST(Base64, RoundTripsEveryPaddingLength) {
  // Lengths 0 to 4 cover each padding case. The last string passes its length because a plain
  // literal would end at the leading zero byte.
  for (const std::string& bytes : {std::string(""), std::string("f"), std::string("fo"),
                                   std::string("foo"), std::string("\x00\xFF\x10\x80", 4)}) {
    const std::string text = base64_encode(bytes);
    EXPECT_EQ(text.size() % 4, 0U);
    EXPECT_EQ(base64_decode_strict(text), bytes) << text;
  }
  EXPECT_EQ(base64_encode("foob"), "Zm9vYg==");
  EXPECT_EQ(base64_encode("fooba"), "Zm9vYmE=");
}

TEST(Base64, StrictDecodeRefusesLooseForms) {
  // "Zm9vYh==" fails on leftover bits: "h" is 33, binary 100001, and its low four bits must be
  // zero, as in "g" (32).
  for (const char* text : {"Zm9vYg", "Zm9vYg=", "Zm9v\nYg==", "Zm9v Yg==", "Zm=vYg==",
                           "Zm9vYg==Zm9v", "Zm9vYh==", "Zm9vYmF=", "Zm9v-_==", "===="}) {
    EXPECT_FALSE(base64_decode_strict(text).has_value()) << text;
  }
}

TEST(HttpSyntax, TokensAndHeaderValues) {
  EXPECT_TRUE(is_token("GET"));
  EXPECT_TRUE(is_token("X-Custom_1.2~!"));
  for (const char* bad : {"", "GE T", "GET\r\n", "(GET)", "a:b", "na\"me"}) {
    EXPECT_FALSE(is_token(bad)) << bad;
  }
  EXPECT_TRUE(is_header_value(""));
  EXPECT_TRUE(is_header_value("Bearer a b\tc \xC3\xA9"));
  EXPECT_FALSE(is_header_value("a\r\nX-Injected: 1"));
  // The explicit length 3 keeps the zero byte inside the value.
  EXPECT_FALSE(is_header_value(std::string("a\0b", 3)));
}

TEST(HttpSyntax, MediaTypes) {
  for (const char* good : {"image/jpeg", "image/png; charset=binary", "text/plain;a=\"b;c\"",
                           "application/vnd.api+json"}) {
    EXPECT_TRUE(is_media_type(good)) << good;
  }
  for (const char* bad : {"", "image", "image/", "/png", "image /png", "image/png\r\nX: y",
                          "image/png; charset", "image/png; a=\"open"}) {
    EXPECT_FALSE(is_media_type(bad)) << bad;
  }
}

}  // namespace
}  // namespace ruvel::http
