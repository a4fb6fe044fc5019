// Text in a VBA project's code page: the names of the code pages the project
// may declare, and conversions that either round-trip exactly or report that
// they cannot.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trevalo::office {

// The converter's name of a Windows code page number ("CP1252", Mac Roman
// 10000 as "MACINTOSH", 65001 as "UTF-8").
std::string ConverterName(int codepage);

// The UTF-8 text of `bytes` in `codepage`, or nullopt when the bytes do not
// decode or would not encode back to the same bytes.
std::optional<std::string> DecodeCodepage(std::string_view bytes, int codepage);
// The bytes of `utf8` in `codepage`, or nullopt when a character does not fit
// (or would come back as another one).
std::optional<std::string> EncodeCodepage(std::string_view utf8, int codepage);

// UTF-16LE to UTF-8 and back (names in the dir stream and PROJECTwm).
std::string Utf16LeToUtf8(std::string_view utf16);
std::string Utf8ToUtf16Le(std::string_view utf8);

}  // namespace trevalo::office
