#include "platform/encoding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "testing/scoped_env.h"

namespace trevalo {
namespace {

using EnvVar = testing::ScopedEnv;

// "Sub 日本語()" CR LF "' ①" CR LF in CP932; ① (87 40) is a vendor
// character that strict Shift_JIS lacks.
const std::string kCp932Module =
    "Sub \x93\xfa\x96\x7b\x8c\xea()\r\n' \x87\x40\r\n";

TEST(EncodingTest, DecodesEachKindAndWritesTheSameBytesBack) {
  EnvVar cp("TREVALO_CODEPAGE", nullptr);
  std::string all_bytes;
  for (int b = 255; b >= 0; --b) all_bytes += static_cast<char>(b);
  struct Case {
    std::string name, bytes;
    Encoding::Kind kind;
    bool bom;
    std::string utf8;  // checked when not empty
  };
  const Case cases[] = {
      {"empty", "", Encoding::Kind::kUtf8, false, ""},
      {"utf8", "Sub 日本語()\r\n", Encoding::Kind::kUtf8, false, "Sub 日本語()\r\n"},
      {"utf8 bom", "\xEF\xBB\xBFx = 1\n", Encoding::Kind::kUtf8, true, "x = 1\n"},
      {"cp932", kCp932Module, Encoding::Kind::kLegacy, false, "Sub 日本語()\r\n' ①\r\n"},
      {"latin1", "caf\xe9 cr\xe8me\r\n", Encoding::Kind::kBytes, false, "café crème\r\n"},
      {"every byte", all_bytes, Encoding::Kind::kBytes, false, ""},
      // A lead byte with nothing after it.
      {"cut cp932", "\x93\xfa\x93", Encoding::Kind::kBytes, false, ""},
      // ED 40 reads as the same character as FA 5C, which is what it would be
      // written back as: not a faithful CP932 file.
      {"nec duplicate", "\xed\x40", Encoding::Kind::kBytes, false, "\u00ed@"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedText d = Decode(c.bytes);
    EXPECT_EQ(d.encoding.kind, c.kind);
    EXPECT_EQ(d.encoding.bom, c.bom);
    if (c.kind == Encoding::Kind::kLegacy) {
      EXPECT_EQ(d.encoding.codepage, 932);
    }
    if (!c.utf8.empty()) {
      EXPECT_EQ(d.utf8, c.utf8);
    }
    EXPECT_EQ(Encode(d.utf8, d.encoding), c.bytes);
  }
}

TEST(EncodingTest, CodepageComesFromTheEnvironment) {
  {
    EnvVar cp("TREVALO_CODEPAGE", "1252");
    EXPECT_EQ(LegacyCodepage(), 1252);
    const DecodedText d = Decode("caf\xe9 \x80");
    EXPECT_EQ(d.encoding.kind, Encoding::Kind::kLegacy);
    EXPECT_EQ(d.encoding.Describe(), "CP1252");
    EXPECT_EQ(d.utf8, "café €");
    // Read in the wrong code page, CP932 text is garbled but still comes back
    // byte for byte.
    const DecodedText misread = Decode(kCp932Module);
    EXPECT_EQ(misread.encoding.codepage, 1252);
    EXPECT_EQ(Encode(misread.utf8, misread.encoding), kCp932Module);
  }
  {
    // A converter that holds the last letter back, waiting for a tone mark.
    EnvVar cp("TREVALO_CODEPAGE", "1258");
    const DecodedText d = Decode("Vi\xea");
    EXPECT_EQ(d.encoding.Describe(), "CP1258");
    EXPECT_EQ(d.utf8, "Viê");
    EXPECT_EQ(Encode(d.utf8, d.encoding), "Vi\xea");
  }
  for (const char* bad : {"", "abc", "12x", "-1", "0"}) {
    EnvVar cp("TREVALO_CODEPAGE", bad);
    EXPECT_EQ(LegacyCodepage(), 932) << bad;
  }
  EnvVar unset("TREVALO_CODEPAGE", nullptr);
  EXPECT_EQ(LegacyCodepage(), 932);
}

// Module files: ASCII without a mark is the legacy code page, when that
// code page holds ASCII as it is; everything else decodes as Decode does.
TEST(EncodingTest, EditorFilesOfAsciiAreTheLegacyCodePage) {
  const Encoding utf8{};
  const Encoding utf8_bom{Encoding::Kind::kUtf8, 0, true};
  const struct {
    const char* label;
    const char* codepage;
    std::string bytes;
    Encoding expected;
  } cases[] = {
      {"ascii", nullptr, "Sub A()\r\n", {Encoding::Kind::kLegacy, 932, false}},
      {"empty", nullptr, "", {Encoding::Kind::kLegacy, 932, false}},
      {"ascii, CP1252", "1252", "x = \"~\\\"\n", {Encoding::Kind::kLegacy, 1252, false}},
      {"a code page that is not ASCII", "37", "Sub A()\r\n", utf8},
      {"an unknown code page", "12345", "Sub A()\r\n", utf8},
      {"ascii with a mark", nullptr, "\xEF\xBB\xBFSub A()\r\n", utf8_bom},
      {"UTF-8 text", nullptr, "' 日本\r\n", utf8},
      {"CP932 text", nullptr, kCp932Module, {Encoding::Kind::kLegacy, 932, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EnvVar cp("TREVALO_CODEPAGE", c.codepage);
    const DecodedText d = DecodeEditorFile(c.bytes);
    EXPECT_EQ(d.encoding, c.expected);
    EXPECT_EQ(d.utf8, Decode(c.bytes).utf8);
    EXPECT_EQ(Encode(d.utf8, d.encoding), c.bytes);
  }
}

TEST(EncodingTest, RefusesWhatTheTargetCannotHold) {
  const Encoding cp932{Encoding::Kind::kLegacy, 932, false};
  const Encoding bytes{Encoding::Kind::kBytes, 0, false};
  const Encoding utf8{};
  struct Case {
    std::string text;
    Encoding enc;
    std::string bad;  // empty when it fits
  };
  const Case cases[] = {
      {"' 日本語 ① ～", cp932, ""},
      {"' 日本語 😀 ok", cp932, "😀"},
      // WAVE DASH would be written as the bytes of FULLWIDTH TILDE and read
      // back as that: a changed character, so it is refused.
      {"a〜b", cp932, "〜"},
      {"café ÿ", bytes, ""},
      {"café 日本", bytes, "日"},
      {"😀 日本", utf8, ""},
      {"ok \xff", utf8, "\xff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string bad;
    EXPECT_EQ(CanEncode(c.text, c.enc, &bad), c.bad.empty());
    if (c.bad.empty()) {
      EXPECT_NO_THROW(Encode(c.text, c.enc));
      continue;
    }
    EXPECT_EQ(bad, c.bad);
    EXPECT_THROW(Encode(c.text, c.enc), EncodingError);
  }

  try {
    Encode("x = \"😀\"", cp932);
    FAIL() << "no error";
  } catch (const EncodingError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("😀"), std::string::npos) << message;
    EXPECT_NE(message.find("U+1F600"), std::string::npos) << message;
    EXPECT_NE(message.find("CP932"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace trevalo
