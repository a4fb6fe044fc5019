// Literal spellings. Numbers go through the C library's conversions in the
// "C" locale and are kept only when the new spelling reads back to the same
// value; dates are read in the forms the editor takes without doubt.
#include "vba/literals.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vba/chars.h"

namespace trevalo {

namespace {


bool IsTypeSuffix(char c) { return std::strchr("%&!#@^", c) != nullptr && c != '\0'; }

// Parses a decimal text (digits, optional point, optional exponent with E or
// D) with strtod; the text holds no type character.
bool ParseDouble(std::string_view s, double& v) {
  char buf[64];
  if (s.empty() || s.size() >= sizeof buf) return false;
  for (std::size_t i = 0; i < s.size(); ++i) buf[i] = (s[i] == 'd' || s[i] == 'D') ? 'E' : s[i];
  buf[s.size()] = '\0';
  char* end = nullptr;
  v = std::strtod(buf, &end);
  return end == buf + s.size() && std::isfinite(v);
}

// The spelling of a Double: 15 significant digits, fixed notation while the
// value needs at most 15 places either side of the point, otherwise an
// exponent of at least two digits. `integral_mark` is set when the text is
// a whole number in fixed notation (the editor then appends #).
std::string DoubleText(double v, int digits, bool& integral_mark) {
  integral_mark = false;
  if (v == 0) {
    integral_mark = true;
    return "0";
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, v);
  // buf: d.ddddde[+-]xx
  std::string_view s(buf);
  const std::size_t e = s.find('e');
  std::string mantissa;
  for (char c : s.substr(0, e)) {
    if (IsDigit(c)) mantissa += c;
  }
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  const int exponent = std::atoi(buf + e + 1);
  const int n = static_cast<int>(mantissa.size());
  const int places = n - 1 - exponent;  // digits after the point in fixed notation
  std::string out;
  if (exponent <= digits - 1 && places <= digits) {
    if (exponent < 0) {
      out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
    } else if (places <= 0) {
      out = mantissa + std::string(static_cast<std::size_t>(-places), '0');
      integral_mark = true;
    } else {
      out = mantissa.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
            mantissa.substr(static_cast<std::size_t>(exponent) + 1);
    }
    return out;
  }
  out = mantissa.substr(0, 1);
  if (n > 1) out += "." + mantissa.substr(1);
  char ex[16];
  std::snprintf(ex, sizeof ex, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return out + ex;
}

bool RenderInteger(std::string_view digits, char suffix, std::string& out) {
  // Leading zeros go; the value decides the type the literal has without a
  // type character.
  std::size_t first = 0;
  while (first + 1 < digits.size() && digits[first] == '0') ++first;
  digits.remove_prefix(first);
  if (digits.size() > 15) {
    // Read as a Double: written as one when the value survives.
    if (suffix != '\0' && suffix != '#') return false;
    double v = 0;
    if (!ParseDouble(digits, v)) return false;
    bool integral = false;
    const std::string t = DoubleText(v, 15, integral);
    double back = 0;
    if (!ParseDouble(t, back) || back != v) return false;
    out = t;
    if (integral) out += '#';
    return true;
  }
  std::uint64_t v = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), v);
  out.assign(digits);
  switch (suffix) {
    case '\0':
      if (v > 2147483647ULL) out += '#';  // a Double: the editor marks it
      return true;
    case '%':
      return v <= 32767;  // the suffix is what the value implies
    case '&':
      if (v > 2147483648ULL) return false;  // overflow: not the editor's to read
      if (v <= 32767) out += '&';
      return v != 2147483648ULL;
    case '^':
      out += '^';
      return true;
    case '#':
      if (v > 2147483647ULL) {
        bool integral = false;
        out = DoubleText(static_cast<double>(v), 15, integral);
        if (integral) out += '#';
        return true;
      }
      out += '#';
      return true;
    case '@':
    case '!':
      out += suffix;
      return v < 10000000ULL || suffix == '@';
    default:
      return false;
  }
}

bool RenderRadix(std::string_view digits, int radix, char suffix, std::string& out) {
  if (digits.empty()) return false;
  // Leading zeros are kept out of doubt: they would not change the value,
  // but the type of a long spelling is not certain.
  if (digits.size() > 1 && digits[0] == '0') return false;
  std::uint64_t v = 0;
  for (char c : digits) {
    const int d = IsDigit(c) ? c - '0' : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
    if (d >= radix) return false;
    if (v > (UINT64_MAX >> 4)) return false;
    v = v * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
  }
  // The type the digits imply: 16 bits, 32 bits, else 64.
  const int implied = v <= 0xFFFFULL ? 0 : v <= 0xFFFFFFFFULL ? 1 : 2;
  out = radix == 16 ? "&H" : "&O";
  for (char c : digits) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  switch (suffix) {
    case '\0':
      return true;
    case '%':
      return implied == 0;
    case '&':
      if (implied == 2) return false;
      if (implied == 0) out += '&';
      return true;
    case '^':
      if (implied != 2) out += '^';
      return true;
    default:
      return false;  // a float type on a hex literal: left to the editor's error
  }
}

bool RenderFloat(std::string_view text, char suffix, std::string& out) {
  double v = 0;
  if (!ParseDouble(text, v)) return false;
  bool integral = false;
  switch (suffix) {
    case '\0':
    case '#': {
      out = DoubleText(v, 15, integral);
      double back = 0;
      if (!ParseDouble(out, back) || back != v) return false;
      if (integral) out += '#';
      return true;
    }
    case '!': {
      const float f = static_cast<float>(v);
      if (!std::isfinite(f)) return false;
      out = DoubleText(f, 7, integral);
      double back = 0;
      if (!ParseDouble(out, back) || static_cast<float>(back) != f ||
          out.find('E') != std::string::npos) {
        return false;
      }
      out += '!';
      return true;
    }
    default:
      return false;  // Currency and the integer types: left as written
  }
}

}  // namespace

bool RenderNumber(std::string_view in, std::string& out) {
  if (in.empty()) return false;
  char suffix = '\0';
  if (IsTypeSuffix(in.back())) {
    suffix = in.back();
    in.remove_suffix(1);
  }
  if (in.size() >= 2 && in[0] == '&') {
    const char r = static_cast<char>(std::toupper(static_cast<unsigned char>(in[1])));
    if (r == 'H') return RenderRadix(in.substr(2), 16, suffix, out);
    if (r == 'O') return RenderRadix(in.substr(2), 8, suffix, out);
    return false;
  }
  bool all_digits = !in.empty();
  for (char c : in) all_digits = all_digits && IsDigit(c);
  if (all_digits) return RenderInteger(in, suffix, out);
  if (!IsDigit(in[0]) && in[0] != '.') return false;
  return RenderFloat(in, suffix, out);
}

bool RenderBareOctal(std::string_view in, std::string& out) {
  char suffix = '\0';
  if (!in.empty() && IsTypeSuffix(in.back())) {
    suffix = in.back();
    in.remove_suffix(1);
  }
  for (char c : in) {
    if (c < '0' || c > '7') return false;
  }
  return RenderRadix(in, 8, suffix, out);
}

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};

// Pieces of a date literal: numbers, words and the separators between them.
struct Piece {
  enum Kind { kNumber, kWord, kSep } kind;
  std::string_view text;
};

int MonthOfWord(std::string_view w) {
  if (w.size() < 3) return 0;
  std::string lower;
  for (char c : w) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static constexpr std::array<std::string_view, 12> kFull = {
      "january", "february", "march",     "april",   "may",      "june",
      "july",    "august",   "september", "october", "november", "december"};
  for (std::size_t m = 0; m < 12; ++m) {
    if (lower == kMonths[m] || lower == kFull[m]) return static_cast<int>(m) + 1;
  }
  return 0;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

int Number(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

}  // namespace

bool RenderDate(std::string_view in, std::string& out) {
  if (in.size() < 3 || in.front() != '#' || in.back() != '#') return false;
  std::string_view s = in.substr(1, in.size() - 2);
  // Split into the date part and the time part: the time holds the colon.
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    std::size_t j = i;
    if (IsDigit(c)) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      if (j - i > 4) return false;
      pieces.push_back({Piece::kNumber, s.substr(i, j - i)});
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
      pieces.push_back({Piece::kWord, s.substr(i, j - i)});
    } else if (c == '/' || c == '-' || c == ':') {
      j = i + 1;
      pieces.push_back({Piece::kSep, s.substr(i, 1)});
    } else {
      return false;
    }
    i = j;
  }
  // Date: three numbers or a month name between numbers, joined by one kind
  // of separator. Time: h[:mm[:ss]] [AM|PM].
  std::size_t k = 0;
  bool has_date = false;
  int year = 0, month = 0, day = 0;
  auto sep_at = [&](std::size_t i, char sep) {
    return i < pieces.size() && pieces[i].kind == Piece::kSep && pieces[i].text[0] == sep;
  };
  auto num_at = [&](std::size_t i) {
    return i < pieces.size() && pieces[i].kind == Piece::kNumber;
  };
  if (pieces.size() >= 5 && !sep_at(1, ':')) {
    const char sep = pieces[1].kind == Piece::kSep ? pieces[1].text[0] : '\0';
    if (sep != '/' && sep != '-') return false;
    if (!sep_at(3, sep) || pieces[4].kind == Piece::kSep) return false;
    const Piece& a = pieces[0];
    const Piece& b = pieces[2];
    const Piece& c = pieces[4];
    if (a.kind == Piece::kNumber && a.text.size() == 4 && b.kind == Piece::kNumber &&
        c.kind == Piece::kNumber && b.text.size() <= 2 && c.text.size() <= 2) {
      // Year first: 2021-3-4.
      year = Number(a.text);
      month = Number(b.text);
      day = Number(c.text);
    } else {
      if (c.kind != Piece::kNumber || c.text.size() < 3)
        return false;  // two-digit years: the date window
      year = Number(c.text);
      if (a.kind == Piece::kNumber && b.kind == Piece::kNumber) {
        if (a.text.size() > 2 || b.text.size() > 2) return false;
        month = Number(a.text);
        day = Number(b.text);
        if (month > 12 && day <= 12) std::swap(month, day);
      } else if (a.kind == Piece::kNumber && b.kind == Piece::kWord) {
        day = Number(a.text);
        month = MonthOfWord(b.text);
      } else if (a.kind == Piece::kWord && b.kind == Piece::kNumber) {
        month = MonthOfWord(a.text);
        day = Number(b.text);
      } else {
        return false;
      }
    }
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysIn(month, year)) {
      return false;
    }
    has_date = true;
    k = 5;
  }
  bool has_time = false;
  int hour = 0, minute = 0, second = 0;
  if (k < pieces.size()) {
    if (!num_at(k) || pieces[k].text.size() > 2) return false;
    hour = Number(pieces[k].text);
    ++k;
    int fields = 1;
    while (fields < 3 && sep_at(k, ':')) {
      if (!num_at(k + 1) || pieces[k + 1].text.size() > 2) return false;
      (fields == 1 ? minute : second) = Number(pieces[k + 1].text);
      k += 2;
      ++fields;
    }
    int half = 0;  // 1 AM, 2 PM
    if (k < pieces.size() && pieces[k].kind == Piece::kWord) {
      std::string w;
      for (char c : pieces[k].text)
        w += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (w == "AM")
        half = 1;
      else if (w == "PM")
        half = 2;
      else
        return false;
      ++k;
    }
    if (k != pieces.size()) return false;
    if (fields == 1 && half == 0) return false;  // a lone number is no time
    if (minute > 59 || second > 59) return false;
    if (half != 0) {
      if (hour < 1 || hour > 12) return false;
      hour = hour % 12 + (half == 2 ? 12 : 0);
    } else if (hour > 23) {
      return false;
    }
    has_time = true;
  }
  if (!has_date && !has_time) return false;
  char buf[64];
  out = "#";
  if (has_date) {
    std::snprintf(buf, sizeof buf, "%d/%d/%d", month, day, year);
    out += buf;
  }
  if (has_time && !(has_date && hour == 0 && minute == 0 && second == 0)) {
    if (has_date) out += ' ';
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, minute, second, hour < 12 ? "AM" : "PM");
    out += buf;
  }
  out += '#';
  return true;
}

}  // namespace trevalo
