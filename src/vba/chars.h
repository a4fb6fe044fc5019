// The characters of the language's words and numbers, one place for the
// tokenizer, the renderer and the passes. Bytes above ASCII (the pieces of
// UTF-8 characters) count as letters: names may be Japanese.
#pragma once

namespace trevalo {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
inline bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }
// A letter that may begin a name.
inline bool IsWordStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
}
// A character that may go on a name.
inline bool IsWordByte(char c) { return IsWordStart(c) || IsDigit(c) || c == '_'; }
// A type character after a name or number (Name$, 10&).
inline bool IsTypeChar(char c) {
  return c == '%' || c == '&' || c == '!' || c == '#' || c == '@' || c == '$';
}

}  // namespace trevalo
