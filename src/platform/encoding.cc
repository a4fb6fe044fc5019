// Decoding and encoding of file bytes. Every path guarantees that what was
// read is written back byte for byte, and that text which cannot be held is
// refused by name rather than replaced.
#include "platform/encoding.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/env.h"
#include "platform/text.h"

namespace trevalo {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string CodepageName(int codepage) { return "CP" + std::to_string(codepage); }

#ifdef _WIN32

// One conversion between UTF-8 and a code page through the Windows calls
// (by way of UTF-16), usable for many texts. As with the Linux side, a text
// with any byte or character that does not convert gives nothing: the calls
// are asked to refuse invalid input and to report a default character put in
// for one the code page lacks.
class Converter {
 public:
  Converter(const std::string& from, const std::string& to)
      : from_(CodepageNumber(from)), to_(CodepageNumber(to)) {}

  bool ok() const { return Usable(from_) && Usable(to_); }

  // nullopt when the text does not convert; *stopped gets 0 then (the
  // callers look for the culprit one character at a time).
  std::optional<std::string> Run(std::string_view in, std::size_t* stopped = nullptr) {
    if (stopped) *stopped = 0;
    if (!ok()) return std::nullopt;
    if (in.empty()) return std::string();
    const auto utf16 = ToUtf16(from_, in);
    if (!utf16) return std::nullopt;
    return FromUtf16(to_, *utf16);
  }

  // True when the whole of `in` converts to exactly `expected`. The system
  // calls convert whole texts, so this one holds the result once.
  bool RunGives(std::string_view in, std::string_view expected) {
    const auto out = Run(in);
    return out && *out == expected;
  }

 private:
  // The code page behind a converter name: "UTF-8", "UTF-16LE", "MACINTOSH"
  // or "CP" followed by the number.
  static constexpr unsigned kUtf16Le = 1200;
  static unsigned CodepageNumber(const std::string& name) {
    if (name == "UTF-8") return CP_UTF8;
    if (name == "UTF-16LE") return kUtf16Le;
    if (name == "MACINTOSH") return 10000;
    if (name.size() > 2 && name.compare(0, 2, "CP") == 0) {
      return static_cast<unsigned>(std::strtoul(name.c_str() + 2, nullptr, 10));
    }
    return 0;
  }
  static bool Usable(unsigned cp) { return cp == kUtf16Le || (cp != 0 && ::IsValidCodePage(cp)); }

  // Some code pages (the ISO-2022 and a few others) take no flags; the
  // round trip that every caller checks catches what they let through.
  static std::optional<std::wstring> ToUtf16(unsigned cp, std::string_view in) {
    if (cp == kUtf16Le) {
      if (in.size() % 2 != 0) return std::nullopt;
      std::wstring out(in.size() / 2, L'\0');
      for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<wchar_t>(static_cast<unsigned char>(in[2 * i]) |
                                      (static_cast<unsigned char>(in[2 * i + 1]) << 8));
      }
      return out;
    }
    const int size = static_cast<int>(in.size());
    DWORD flags = MB_ERR_INVALID_CHARS;
    int n = ::MultiByteToWideChar(cp, flags, in.data(), size, nullptr, 0);
    if (n == 0 && ::GetLastError() == ERROR_INVALID_FLAGS) {
      flags = 0;
      n = ::MultiByteToWideChar(cp, flags, in.data(), size, nullptr, 0);
    }
    if (n == 0) return std::nullopt;
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    if (::MultiByteToWideChar(cp, flags, in.data(), size, out.data(), n) != n) return std::nullopt;
    // Windows reads the bytes a code page leaves undefined (0x81 in 1252) as
    // the control characters of the same number; they are no characters of
    // the code page, as on Linux.
    if (cp != CP_UTF8) {
      for (const wchar_t c : out) {
        if (c >= 0x80 && c <= 0x9F) return std::nullopt;
      }
    }
    return out;
  }

  static std::optional<std::string> FromUtf16(unsigned cp, const std::wstring& in) {
    if (cp == kUtf16Le) {
      std::string out;
      out.reserve(in.size() * 2);
      for (const wchar_t c : in) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>((c >> 8) & 0xFF);
      }
      return out;
    }
    const int size = static_cast<int>(in.size());
    // UTF-8 refuses a lone surrogate by itself; other code pages say when
    // they put in their default character.
    const bool utf8 = cp == CP_UTF8;
    DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL defaulted = FALSE;
    BOOL* used_default = utf8 ? nullptr : &defaulted;
    int n = ::WideCharToMultiByte(cp, flags, in.data(), size, nullptr, 0, nullptr, used_default);
    if (n == 0 && (::GetLastError() == ERROR_INVALID_FLAGS ||
                   ::GetLastError() == ERROR_INVALID_PARAMETER)) {
      flags = 0;
      used_default = nullptr;
      n = ::WideCharToMultiByte(cp, flags, in.data(), size, nullptr, 0, nullptr, nullptr);
    }
    if (n == 0 || defaulted) return std::nullopt;
    std::string out(static_cast<std::size_t>(n), '\0');
    if (::WideCharToMultiByte(cp, flags, in.data(), size, out.data(), n, nullptr, used_default) !=
            n ||
        defaulted) {
      return std::nullopt;
    }
    return out;
  }

  unsigned from_, to_;
};

#else

// One iconv conversion, opened once and usable for many texts.
class Converter {
 public:
  Converter(const std::string& from, const std::string& to)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The whole of `in` converted; nullopt when the converter is not available
  // or any input is invalid, incomplete or unmappable (*stopped then gets the
  // offset in `in` where conversion stopped).
  std::optional<std::string> Run(std::string_view in, std::size_t* stopped = nullptr) {
    if (stopped) *stopped = 0;
    if (!ok()) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // Room for as many bytes as came in, grown when the text needs more: a
    // large module is not given twice its size at once.
    std::string out(in.size() + 16, '\0');
    char* inp = const_cast<char*>(in.data());
    std::size_t inleft = in.size();
    std::size_t used = 0;
    while (inleft > 0) {
      char* outp = out.data() + used;
      std::size_t outleft = out.size() - used;
      const std::size_t r = iconv(cd_, &inp, &inleft, &outp, &outleft);
      used = out.size() - outleft;
      if (r != static_cast<std::size_t>(-1)) continue;
      if (errno != E2BIG) {  // EILSEQ or EINVAL: no guessing
        if (stopped) *stopped = static_cast<std::size_t>(inp - in.data());
        return std::nullopt;
      }
      out.resize(out.size() + std::max<std::size_t>(inleft * 2, 64));
    }
    // Converters that combine characters (1255, 1258) hold the last one
    // back until they are told the input ended.
    for (;;) {
      char* outp = out.data() + used;
      std::size_t outleft = out.size() - used;
      const std::size_t r = iconv(cd_, nullptr, nullptr, &outp, &outleft);
      used = out.size() - outleft;
      if (r != static_cast<std::size_t>(-1)) break;
      if (errno != E2BIG) {
        if (stopped) *stopped = in.size();
        return std::nullopt;
      }
      out.resize(out.size() + 64);
    }
    out.resize(used);
    return out;
  }

  // True when the whole of `in` converts to exactly `expected`, as
  // Run(in) == expected, but compared a piece at a time: the converted text
  // is never held whole.
  bool RunGives(std::string_view in, std::string_view expected) {
    if (!ok()) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[1 << 16];
    char* inp = const_cast<char*>(in.data());
    std::size_t inleft = in.size();
    std::size_t done = 0;
    // With no input left, iconv is told the input ended (for the converters
    // that hold a last character back).
    for (bool ended = false; !ended;) {
      char* outp = buffer;
      std::size_t outleft = sizeof buffer;
      const bool last = inleft == 0;
      const std::size_t r = last ? iconv(cd_, nullptr, nullptr, &outp, &outleft)
                                 : iconv(cd_, &inp, &inleft, &outp, &outleft);
      const std::size_t n = sizeof buffer - outleft;
      if (n > expected.size() - done || expected.compare(done, n, buffer, n) != 0) return false;
      done += n;
      if (r == static_cast<std::size_t>(-1)) {
        if (errno != E2BIG || n == 0) return false;
      } else {
        ended = last;
      }
    }
    return done == expected.size();
  }

 private:
  iconv_t cd_;
};

#endif

// Decodes one UTF-8 sequence starting at s[i]; *len gets its byte length.
// Invalid bytes decode as themselves (as if Latin-1) with length 1.
char32_t CodePointAt(std::string_view s, std::size_t i, std::size_t* len) {
  const std::size_t n = text::ByteOffset(s.substr(i), 1);
  *len = n;
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  if (n == 1) return b(0);
  if (!text::IsValidUtf8(s.substr(i, n))) return b(0);
  if (n == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (n == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

// The encoding proper. nullopt on the first character that cannot be held;
// *bad gets that character (or the invalid byte) as it stood.
std::optional<std::string> EncodeImpl(std::string_view utf8, const Encoding& enc,
                                      std::string* bad) {
  std::string out;
  if (enc.kind == Encoding::Kind::kUtf8) {
    if (!text::IsValidUtf8(utf8)) {
      for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = text::ByteOffset(utf8.substr(i), 1);
        if (!text::IsValidUtf8(utf8.substr(i, n))) {
          if (bad) *bad = std::string(utf8.substr(i, 1));
          return std::nullopt;
        }
        i += n;
      }
    }
    if (enc.bom) out = kBom;
    out += utf8;
    return out;
  }
  if (enc.kind == Encoding::Kind::kBytes) {
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
      std::size_t n;
      const char32_t c = CodePointAt(utf8, i, &n);
      if (c > 0xFF || (n == 1 && c >= 0x80)) {
        if (bad) *bad = std::string(utf8.substr(i, n));
        return std::nullopt;
      }
      out += static_cast<char>(c);
      i += n;
    }
    return out;
  }
  const std::string cp = CodepageName(enc.codepage);
  if (text::IsValidUtf8(utf8)) {
    if (auto bytes = Convert("UTF-8", cp, utf8)) {
      if (Converter(cp, "UTF-8").RunGives(*bytes, utf8)) return bytes;
    }
  }
  // Something did not fit: find the first character that does not, one at a
  // time (only on this failure path). A code page holds a character only when
  // it comes back as the same character: a one-way mapping (U+301C written as
  // the bytes of U+FF5E, say) would silently change the user's text. ASCII is
  // the same in every ANSI code page.
  Converter to_cp("UTF-8", cp), from_cp(cp, "UTF-8");
  std::size_t from = 0;
  if (std::size_t stop; to_cp.ok() && !to_cp.Run(utf8, &stop)) {
    // Conversion stopped at a character the code page lacks; it is the first
    // one at fault unless the text before it already comes back changed.
    const auto head = to_cp.Run(utf8.substr(0, stop));
    const auto back = head ? from_cp.Run(*head) : std::nullopt;
    if (back && *back == utf8.substr(0, stop)) from = stop;
  }
  for (std::size_t i = from; i < utf8.size();) {
    const std::size_t n = text::ByteOffset(utf8.substr(i), 1);
    const std::string_view ch = utf8.substr(i, n);
    if (static_cast<unsigned char>(ch[0]) >= 0x80) {
      const auto bytes = text::IsValidUtf8(ch) ? to_cp.Run(ch) : std::nullopt;
      const auto back = bytes && !bytes->empty() ? from_cp.Run(*bytes) : std::nullopt;
      if (!back || *back != ch) {
        if (bad) *bad = std::string(ch);
        return std::nullopt;
      }
    }
    i += n;
  }
  // Each character fits alone but the whole did not convert (an unknown code
  // page reports here): blame the first character.
  if (bad) *bad = std::string(text::LeftChars(utf8, 1));
  return std::nullopt;
}

std::string NameOf(std::string_view ch) {
  char code[16];
  std::size_t n;
  if (ch.empty()) return "(nothing)";
  if (!text::IsValidUtf8(ch)) {
    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(ch[0]));
    return std::string("the invalid byte ") + code;
  }
  const char32_t c = CodePointAt(ch, 0, &n);
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  if (c < 0x20 || c == 0x7F) return code;
  return "\"" + std::string(ch) + "\" (" + code + ")";
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}


std::string Encoding::Describe() const {
  switch (kind) {
    case Kind::kUtf8:
      return "UTF-8";
    case Kind::kLegacy:
      return CodepageName(codepage);
    case Kind::kBytes:
      return "ISO-8859-1";
  }
  return "?";
}

int LegacyCodepage() {
  const std::optional<std::string> value = env::Get("TREVALO_CODEPAGE");
  const char* v = value ? value->c_str() : nullptr;
  if (!v || !*v) return 932;
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(v, &end, 10);
  if (errno != 0 || *end != '\0' || n <= 0 || n > 65535) return 932;
  return static_cast<int>(n);
}

DecodedText Decode(std::string_view bytes) {
  DecodedText result;
  if (text::IsValidUtf8(bytes)) {
    result.encoding.kind = Encoding::Kind::kUtf8;
    if (bytes.starts_with(kBom)) {
      result.encoding.bom = true;
      bytes.remove_prefix(kBom.size());
    }
    result.utf8 = std::string(bytes);
    return result;
  }
  const int codepage = LegacyCodepage();
  const std::string cp = CodepageName(codepage);
  if (auto decoded = Convert(cp, "UTF-8", bytes)) {
    // Code pages map some byte pairs to the same character; such a file would
    // not come back as it was, so it is not taken as this code page.
    if (auto back = Convert("UTF-8", cp, *decoded); back && *back == bytes) {
      result.encoding.kind = Encoding::Kind::kLegacy;
      result.encoding.codepage = codepage;
      result.utf8 = std::move(*decoded);
      return result;
    }
  }
  result.encoding.kind = Encoding::Kind::kBytes;
  result.utf8.reserve(bytes.size() + bytes.size() / 2);
  for (const char b : bytes) AppendUtf8(result.utf8, static_cast<unsigned char>(b));
  return result;
}

DecodedText DecodeEditorFile(std::string_view bytes) {
  DecodedText result = Decode(bytes);
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii || result.encoding.kind != Encoding::Kind::kUtf8 || result.encoding.bom) {
    return result;
  }
  const int codepage = LegacyCodepage();
  const std::string cp = CodepageName(codepage);
  // Every ASCII character at once: the code page must map each to itself.
  std::string every_ascii;
  for (int c = 1; c < 0x80; ++c) every_ascii += static_cast<char>(c);
  if (auto back = Convert(cp, "UTF-8", every_ascii); back && *back == every_ascii) {
    result.encoding.kind = Encoding::Kind::kLegacy;
    result.encoding.codepage = codepage;
  }
  return result;
}

std::string Encode(std::string_view utf8, const Encoding& enc) {
  std::string bad;
  auto out = EncodeImpl(utf8, enc, &bad);
  if (!out) {
    throw EncodingError("the character " + NameOf(bad) + " cannot be written in " +
                        enc.Describe());
  }
  return std::move(*out);
}

bool CanEncode(std::string_view utf8, const Encoding& enc, std::string* bad_char) {
  return EncodeImpl(utf8, enc, bad_char).has_value();
}

std::optional<std::string> Convert(const std::string& from, const std::string& to,
                                   std::string_view in) {
  return Converter(from, to).Run(in);
}

}  // namespace trevalo
