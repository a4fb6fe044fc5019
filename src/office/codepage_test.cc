#include "office/codepage.h"

#include <gtest/gtest.h>

namespace trevalo::office {
namespace {

// Every code page a VBA project may declare holds a letter of its script.
TEST(Codepage, EveryProjectCodePageRoundTrips) {
  const struct {
    int codepage;
    const char* text;
  } cases[] = {
      {932, "' あ漢字ｶﾅ"}, {936, "' 中文"},  {949, "' 한국어"}, {950, "' 中文"},
      {1250, "' łódź"},     {1251, "' Дом"},   {1252, "' café"},  {1253, "' Ωμέγα"},
      {1254, "' şeker"},    {1255, "' שלום"},  {1256, "' عربي"},  {1257, "' ąžuolas"},
      {1258, "' ư"},        {10000, "' café"}, {65001, "' € 😀"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codepage);
    const auto bytes = EncodeCodepage(c.text, c.codepage);
    ASSERT_TRUE(bytes.has_value());
    if (c.codepage != 65001) {
      EXPECT_NE(*bytes, c.text);  // not just UTF-8 passed through
    }
    EXPECT_EQ(DecodeCodepage(*bytes, c.codepage), c.text);
  }
}

TEST(Codepage, BytesACodePageCannotReadAreReported) {
  // 0x81 is not a character of code page 1252; a lone lead byte is not one of 932.
  EXPECT_FALSE(DecodeCodepage("a\x81" "b", 1252).has_value());
  EXPECT_FALSE(DecodeCodepage("a\x82", 932).has_value());
  EXPECT_FALSE(EncodeCodepage("漢", 1252).has_value());
  EXPECT_FALSE(DecodeCodepage("x", 4242).has_value());  // no such code page
}

TEST(Codepage, Utf16Names) {
  for (const char* name : {"Module1", "ЭтаКнига", "表1", "😀"}) {
    EXPECT_EQ(Utf16LeToUtf8(Utf8ToUtf16Le(name)), name);
  }
  EXPECT_EQ(Utf8ToUtf16Le("Ab"), std::string("A\0b\0", 4));
}

}  // namespace
}  // namespace trevalo::office
