// Character-level text helpers over UTF-8; invalid bytes count as one
// character each so that no input can make a count or a cut go wrong.
#include "platform/text.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace trevalo::text {

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when the bytes there
// are not one (overlong forms, surrogates and values past U+10FFFF included).
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) return 1;
  std::size_t n;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return n;
}

// Bytes taken by the character at s[i]: the sequence, or one invalid byte.
std::size_t CharBytes(std::string_view s, std::size_t i) {
  const std::size_t n = SequenceLength(s, i);
  return n == 0 ? 1 : n;
}

}  // namespace

std::size_t Length(std::string_view s) {
  // Most code is ASCII, one byte a character: the run of ASCII bytes is
  // counted eight at a time, and the rest character by character.
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if (w & 0x8080808080808080ULL) break;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  std::size_t count = i;
  for (; i < s.size(); i += CharBytes(s, i)) ++count;
  return count;
}

std::size_t ByteOffset(std::string_view s, std::size_t chars) {
  std::size_t i = 0;
  for (; i < s.size() && chars > 0; --chars) i += CharBytes(s, i);
  return i < s.size() ? i : s.size();
}

std::string_view LeftChars(std::string_view s, std::size_t chars) {
  return s.substr(0, ByteOffset(s, chars));
}

std::string_view MidChars(std::string_view s, std::size_t chars) {
  return s.substr(ByteOffset(s, chars));
}

std::string LTrim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string RTrim(std::string_view s) {
  const std::size_t last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::size_t Indentation(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? s.size() : first;
}

std::string Blanks(long n) { return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : ""; }

bool StartsWith(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }

bool EndsWith(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

// " _" is ASCII, and ASCII bytes never occur inside a longer UTF-8 sequence,
// so the last two bytes are the last two characters here.
bool Continues(std::string_view s) { return s.ends_with(" _"); }

long LeadingNumber(std::string_view s) {
  std::size_t i = Indentation(s);
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    negative = s[i] == '-';
    ++i;
  }
  // Accumulated as a negative number so that LONG_MIN itself fits; values
  // beyond the range stop at its ends rather than wrap.
  long value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    const int digit = s[i] - '0';
    if (value < (LONG_MIN + digit) / 10) {
      value = LONG_MIN;
      break;
    }
    value = value * 10 - digit;
  }
  if (negative) return value;
  return value == LONG_MIN ? LONG_MAX : -value;
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = SequenceLength(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::vector<LineView> SplitKeepingEndings(std::string_view s) {
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' || (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'))) ++breaks;
  }
  std::vector<LineView> out;
  out.reserve(breaks + 1);
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '\r' || s[i] == '\n') {
      const std::size_t len = s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
      out.push_back({s.substr(start, i - start), s.substr(i, len)});
      i += len;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < s.size()) out.push_back({s.substr(start), ""});
  return out;
}

std::string_view FirstLineEnding(const std::vector<LineView>& lines, std::string_view fallback) {
  for (const LineView& l : lines) {
    if (!l.eol.empty()) return l.eol;
  }
  return fallback;
}

}  // namespace trevalo::text
