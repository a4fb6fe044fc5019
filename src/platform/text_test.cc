/*
 * Tests the UTF-8 text helpers with samples where bytes and characters differ. Each table-driven
 * test pairs an input with its expected result, and the trace or streamed text names the failing
 * case.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <climits>

namespace trevalo::text {
namespace {

TEST(TextTest, CountsAndCutsByCharacter) {
  const std::string s = "日本語abc";
  EXPECT_EQ(Length(s), 6u);
  // Each of 日, 本 and 語 takes three bytes, so character 2 starts at byte 6 and character 4, 'b', at
  // byte 3 * 3 + 1 = 10.
  EXPECT_EQ(ByteOffset(s, 2), 6u);
  EXPECT_EQ(ByteOffset(s, 4), 10u);
  EXPECT_EQ(ByteOffset(s, 99), s.size());
  EXPECT_EQ(LeftChars(s, 2), "日本");
  EXPECT_EQ(MidChars(s, 2), "語abc");
  EXPECT_EQ(LeftChars(s, 99), s);
  EXPECT_EQ(MidChars(s, 99), "");
  // 😀 takes four bytes and ① three, yet each counts as one character.
  EXPECT_EQ(Length("😀①"), 2u);
}

TEST(TextTest, InvalidBytesCountOneEach) {
  struct Case {
    std::string bytes;
    std::size_t length;
  };
  // A truncated sequence breaks into single bytes: in "a\xe6\x97" the E6 lacks its third byte and
  // counts as one, then 97 alone counts as another. A leading lone 80 counts as one before a valid
  // 日.
  const Case cases[] = {
      {"\xff\xfe", 2},          // never valid
      {"\xe6\x97", 2},          // the first two bytes of 日, cut off
      {"a\xe6\x97", 3},
      {"\xc0\xaf", 2},          // overlong "/"
      {"\xed\xa0\x80", 3},      // a surrogate
      {"\xf4\x90\x80\x80", 4},  // past U+10FFFF
      {"\x80日", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_FALSE(IsValidUtf8(c.bytes));
    EXPECT_EQ(Length(c.bytes), c.length);
    // Cutting never loses or duplicates a byte.
    for (std::size_t k = 0; k <= c.length; ++k) {
      // LeftChars and MidChars cut at the same offset for the same k, so joining them gives back
      // every byte.
      EXPECT_EQ(std::string(LeftChars(c.bytes, k)) + std::string(MidChars(c.bytes, k)), c.bytes);
    }
  }
  // F4 8F BF BF is U+10FFFF, the highest value that passes.
  for (const std::string ok : {"", "abc", "日本語", "😀", "\xf4\x8f\xbf\xbf"}) {
    EXPECT_TRUE(IsValidUtf8(ok)) << ok;
  }
}

TEST(TextTest, BlanksAreSpacesOnly) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(LTrim("  a b  "), "a b  ");
  EXPECT_EQ(RTrim("  a b  "), "  a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim("\t a \t"), "\t a \t");
  // U+3000 is a full-width space, not a blank.
  EXPECT_EQ(Trim("\u3000a\u3000"), "\u3000a\u3000");
  EXPECT_EQ(Trim(" 日本 "), "日本");

  EXPECT_EQ(Indentation("    x = 1"), 4u);
  EXPECT_EQ(Indentation("\tx"), 0u);
  // A line of blanks alone is indented by its whole length.
  EXPECT_EQ(Indentation("   "), 3u);
  EXPECT_EQ(Indentation(""), 0u);

  EXPECT_EQ(Blanks(3), "   ");
  EXPECT_EQ(Blanks(0), "");
  EXPECT_EQ(Blanks(-2), "");
}

TEST(TextTest, Continues) {
  struct Case {
    const char* line;
    bool continues;
  };
  const Case cases[] = {
      {"x = a + _", true}, {" _", true},     {"日本 _", true}, {"x = a_", false},
      {"x = a _ ", false}, {"_", false},     {"", false},      {"x\t_", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Continues(c.line), c.continues) << c.line;
}

TEST(TextTest, LeadingNumber) {
  struct Case {
    const char* text;
    long value;
  };
  // "- 3" gives 0 because blanks are skipped only before the sign. Twenty nines pass the range of
  // a long, so the value stops at its end rather than wrapping.
  const Case cases[] = {
      {"12abc", 12},
      {"abc", 0},
      {" 7", 7},
      {"-3", -3},
      {"+4", 4},
      {"  -15 columns", -15},
      {"007", 7},
      {"", 0},
      {"-", 0},
      {"- 3", 0},
      {"\t7", 0},        // a tab is not a blank
      {"１２", 0},       // full-width digits are not digits
      {"99999999999999999999", LONG_MAX},
      {"-99999999999999999999", LONG_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace trevalo::text
