// Code page conversions through the platform's converter, strict in both
// directions: a text converts only when it converts back to itself.
#include "office/codepage.h"

#include "platform/encoding.h"

namespace trevalo::office {

// Maps a Windows code page number to the name given to the platform converter. Two numbers have
// fixed names and every other number becomes "CP" plus its digits, so 1252 gives "CP1252" and 4242
// still gives "CP4242", leaving the converter to accept or refuse it.
std::string ConverterName(int codepage) {
  switch (codepage) {
    case 10000:
      return "MACINTOSH";
    case 65001:
      return "UTF-8";
    default:
      return "CP" + std::to_string(codepage);
  }
}

std::optional<std::string> DecodeCodepage(std::string_view bytes, int codepage) {
  const std::string name = ConverterName(codepage);
  auto text = Convert(name, "UTF-8", bytes);
  if (!text) return std::nullopt;
  auto back = Convert("UTF-8", name, *text);
  // Bytes that decode but encode back to different bytes are refused, so any text returned here
  // gives these exact bytes back through EncodeCodepage.
  if (!back || *back != bytes) return std::nullopt;
  return text;
}

std::optional<std::string> EncodeCodepage(std::string_view utf8, int codepage) {
  const std::string name = ConverterName(codepage);
  auto bytes = Convert("UTF-8", name, utf8);
  if (!bytes) return std::nullopt;
  auto back = Convert(name, "UTF-8", *bytes);
  if (!back || *back != utf8) return std::nullopt;
  return bytes;
}

std::string Utf16LeToUtf8(std::string_view utf16) {
  std::string out;
  // Reads two bytes per unit, low byte first; an odd final byte is never read.
  for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
    char32_t c = static_cast<unsigned char>(utf16[i]) |
                 (static_cast<unsigned char>(utf16[i + 1]) << 8);
    // A high surrogate followed by a low one combines: units D83D DE00 give 0x10000 + (0x3D << 10)
    // + 0x200 = U+1F600. A high surrogate with no low one after it is passed on as it is.
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < utf16.size()) {
      const char32_t low = static_cast<unsigned char>(utf16[i + 2]) |
                           (static_cast<unsigned char>(utf16[i + 3]) << 8);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        // Together with the loop's own step of two, this skips the low unit just consumed.
        i += 2;
      }
    }
    AppendUtf8(out, static_cast<char32_t>(c));
  }
  return out;
}

std::string Utf8ToUtf16Le(std::string_view utf8) {
  // A failed conversion yields an empty string, not an error.
  return Convert("UTF-8", "UTF-16LE", utf8).value_or("");
}

}  // namespace trevalo::office
