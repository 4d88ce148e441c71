/*
 * Runs the UTF-8 helpers over small tables of raw byte strings and compares the exact output. Each
 * table row drives two functions at once, so repair is held against validation and trimming
 * against the blank test. The last test covers line splitting, where order and mixed line endings
 * matter.
 */
#include "text/utf8_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ruvel::text {
namespace {

TEST(Utf8Text, InvalidSequencesBecomeOneReplacementPerMaximalSubpart) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string r = "\xEF\xBF\xBD";
  // Some literals are split in two because a hex escape swallows every hex digit after it: "\xFFb"
  // would read as one oversized escape, not 0xFF and 'b'.
  const Case cases[] = {
      {"kasir", "kasir"},
      {"caf\xC3\xA9 \xE2\x80\xA6", "caf\xC3\xA9 \xE2\x80\xA6"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"a\xE2\x80", "a" + r},               // cut short at the end: one replacement
      {"\xE2\x82z", r + "z"},               // cut short before ASCII
      {"\xC0\xAF", r + r},                  // overlong lead never starts a sequence
      {"\xED\xA0\x80", r + r + r},          // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_valid_utf8(c.in), c.out) << c.in;
    // A string is valid exactly when repair leaves it unchanged, so the expected flag needs no
    // column of its own.
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << c.in;
  }
}

TEST(Utf8Text, TrimsUnicodeWhiteSpaceOnly) {
  struct Case {
    std::string in;
    std::string trimmed;
  };
  const Case cases[] = {
      {" \t kasir 1 \r\n", "kasir 1"},
      {"\xC2\xA0\xE3\x80\x80"
       "dapur\xE2\x80\xAF",
       "dapur"},
      {" \n\t ", ""},
      {"", ""},
      {"\xC3\xA9", "\xC3\xA9"},
      {"\xE2\x80\x8B", "\xE2\x80\x8B"},  // zero-width space is not white space
      {" \xFF ", "\xFF"},                // an invalid byte is text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_white_space(c.in), c.trimmed) << c.in;
    EXPECT_EQ(is_blank(c.in), c.trimmed.empty()) << c.in;
  }
}

TEST(Utf8Text, NonBlankLinesKeepOrder) {
  // The final "bar\r" has no LF, so its CR goes as trimmed white space.
  EXPECT_EQ(non_blank_lines("\n  kasir-1  \r\n\n\t\ndapur\nbar\r"),
            (std::vector<std::string>{"kasir-1", "dapur", "bar"}));
  EXPECT_TRUE(non_blank_lines("").empty());
  EXPECT_TRUE(non_blank_lines(" \r\n \n").empty());
}

}  // namespace
}  // namespace ruvel::text
