#include "receipt_raster/base64_strict.hpp"

#include <gtest/gtest.h>

namespace ruvel::receipt_raster {
namespace {

TEST(Base64Strict, DecodesCanonicalText) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  const Case cases[] = {
      {"", ""}, {"QQ==", "A"}, {"QUI=", "AB"}, {"QUJD", "ABC"}, {"+/+/", "\xFB\xFF\xBF"},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_base64_strict(c.text);
    ASSERT_TRUE(decoded.has_value()) << c.text;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.bytes) << c.text;
  }
}

TEST(Base64Strict, RefusesAnythingElse) {
  for (const std::string text : {
           "QQ",           // padding missing
           "QQ=",          // padding short
           "Q===",         // too much padding
           "QQ==QQ==",     // padding in the middle
           "QUJ=QUJD",     // padding in the middle
           "QR==",         // bits left over
           "QUJD\n",       // line break
           "QU\nJD",       // line break inside
           " QUJD",        // blank
           "QU-D",         // URL-safe alphabet
           "QU_D",         // URL-safe alphabet
           "QUJ\xC3\xA9",  // not ASCII
           "====",
       }) {
    EXPECT_FALSE(decode_base64_strict(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace ruvel::receipt_raster
