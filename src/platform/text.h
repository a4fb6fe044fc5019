// Character-level text helpers. Text inside the program is UTF-8; wherever the
// editor counts characters (widths, padding, wrap columns) we count code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trevalo::text {

// Number of characters (code points) in UTF-8 text. Invalid bytes count one each.
std::size_t Length(std::string_view s);

// Byte offset of character index `chars` (0-based); s.size() when past the end.
std::size_t ByteOffset(std::string_view s, std::size_t chars);

// The first `chars` characters / everything from character index `chars` on.
std::string_view LeftChars(std::string_view s, std::size_t chars);
std::string_view MidChars(std::string_view s, std::size_t chars);

// Blank means the space character only; tabs and full-width spaces are not blanks.
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);

// Number of leading blanks.
std::size_t Indentation(std::string_view s);

// n blanks; a negative n gives none.
std::string Blanks(long n);

// A line of a text and the line ending after it ("" for a last line without
// one), both pointing into the text.
struct LineView {
  std::string_view text;
  std::string_view eol;
};
// The lines of `s`, each ended by CR LF, LF or CR.
std::vector<LineView> SplitKeepingEndings(std::string_view s);
// The ending of the first line that has one; `fallback` when none has.
std::string_view FirstLineEnding(const std::vector<LineView>& lines, std::string_view fallback);

// Equal but for the letter case of A to Z (as the language compares its
// words); any other byte must match as it is.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i], y = b[i];
    if (x != y && ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z')) return false;
  }
  return true;
}

// StartsWith, letter case of A to Z aside.
inline bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);

// True when the line's last two characters are " _" (the line continues).
bool Continues(std::string_view s);

// Reads a whole number the way the settings need it: optional blanks, an
// optional sign, then the leading digits; anything else gives 0.
long LeadingNumber(std::string_view s);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view s);

}  // namespace trevalo::text
