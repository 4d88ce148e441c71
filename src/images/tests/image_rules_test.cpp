/*
 * Checks which Content-Type values media_type_for keeps and which it replaces.
 */
#include "images/image_fetch.hpp"

#include <gtest/gtest.h>

namespace ruvel::images {
namespace {

TEST(MediaType, TakesPrintableContentTypesWhole) {
  struct Case {
    std::optional<std::string> content_type;
    std::string media_type;
  };
  // An empty value is kept, since only an absent one or a forbidden byte brings the fallback. Tab
  // is allowed; 7F is 127, just above the limit of 126.
  const Case cases[] = {
      {"image/png; charset=utf-8", "image/png; charset=utf-8"},
      {"image/png;\tq=1", "image/png;\tq=1"},
      {"", ""},
      {std::nullopt, "image/webp"},
      {"image/p\x7Fng", "image/webp"},
      {"image/\xC3\xA9", "image/webp"},
      {"image/png\x01", "image/webp"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(media_type_for(c.content_type, "image/webp"), c.media_type);
  }
}

}  // namespace
}  // namespace ruvel::images
