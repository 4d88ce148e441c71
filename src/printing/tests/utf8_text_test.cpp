/*
 * Compares repair, trimming and line splitting with exact expected bytes, including malformed
 * sequences and white space beyond ASCII.
 */
#include "printing/utf8_text.hpp"

#include <gtest/gtest.h>

namespace ruvel::printing {
namespace {

TEST(Utf8Text, InvalidSequencesBecomeReplacementCharacters) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string r = "\xEF\xBF\xBD";
  // The literal with \xFF is split because a hex escape would take the following b as another
  // digit. ED admits no second byte above 9F, so ED A0 80 counts as three separate errors.
  const Case cases[] = {
      {"kasir", "kasir"},
      {"caf\xC3\xA9 \xE2\x80\xA6", "caf\xC3\xA9 \xE2\x80\xA6"},
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"a\xE2\x80", "a" + r},               // truncated at the end: one replacement
      {"\xC0\xAF", r + r},                  // overlong form
      {"\xED\xA0\x80", r + r + r},          // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(to_valid_utf8(c.in), c.out) << c.in;
}

TEST(Utf8Text, TrimsUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trim_white_space(" \t kasir 1 \r\n"), "kasir 1");
  EXPECT_EQ(trim_white_space("\xC2\xA0\xE3\x80\x80"
                             "dapur\xE2\x80\xAF"),
            "dapur");
  EXPECT_EQ(trim_white_space(" \n\t "), "");
  // The last byte alone is no character; trimming has to judge the two bytes together.
  EXPECT_EQ(trim_white_space("\xC3\xA9"), "\xC3\xA9");
}

TEST(Utf8Text, NonBlankLinesKeepOrder) {
  // "bar\r" has no LF after it, so its CR is removed by the trimming and not by the split.
  EXPECT_EQ(non_blank_lines("\n  kasir-1  \r\n\n\t\ndapur\nbar\r"),
            (std::vector<std::string>{"kasir-1", "dapur", "bar"}));
  EXPECT_TRUE(non_blank_lines("").empty());
  EXPECT_TRUE(non_blank_lines(" \r\n \n").empty());
}

}  // namespace
}  // namespace ruvel::printing
