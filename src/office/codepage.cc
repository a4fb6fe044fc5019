// Code page conversions through iconv (on Windows the system's conversion
// functions), strict in both directions.
#include "office/codepage.h"

#ifdef _WIN32
#include "platform/wide.h"
#else
#include <iconv.h>
#endif

#include <cerrno>
#include <cstdlib>

#include "platform/encoding.h"

namespace trevalo::office {

namespace {

#ifdef _WIN32

// The code page number behind a converter name (see ConverterName).
constexpr unsigned kUtf16Le = 1200;

unsigned CodepageOf(const std::string& name) {
  if (name == "UTF-8") return CP_UTF8;
  if (name == "UTF-16LE") return kUtf16Le;
  if (name == "MACINTOSH") return 10000;
  if (name.rfind("CP", 0) == 0) return static_cast<unsigned>(std::strtoul(name.c_str() + 2, nullptr, 10));
  return 0;
}

// Through UTF-16 with the system's conversion functions, refusing invalid
// input and characters put in as the code page's default; the callers check
// the round trip besides.
std::optional<std::string> Convert(const std::string& from, const std::string& to,
                                   std::string_view in) {
  const unsigned src = CodepageOf(from), dst = CodepageOf(to);
  const auto usable = [](unsigned cp) { return cp == kUtf16Le || (cp != 0 && ::IsValidCodePage(cp)); };
  if (!usable(src) || !usable(dst)) return std::nullopt;
  if (in.empty()) return std::string();
  std::wstring wide;
  int n = 0;
  if (src == kUtf16Le) {
    if (in.size() % 2 != 0) return std::nullopt;
    wide.resize(in.size() / 2);
    for (std::size_t i = 0; i < wide.size(); ++i) {
      wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(in[2 * i]) |
                                     (static_cast<unsigned char>(in[2 * i + 1]) << 8));
    }
    n = static_cast<int>(wide.size());
  } else {
    const int size = static_cast<int>(in.size());
    DWORD flags = MB_ERR_INVALID_CHARS;
    n = ::MultiByteToWideChar(src, flags, in.data(), size, nullptr, 0);
    if (n == 0 && ::GetLastError() == ERROR_INVALID_FLAGS) {
      flags = 0;
      n = ::MultiByteToWideChar(src, flags, in.data(), size, nullptr, 0);
    }
    if (n == 0) return std::nullopt;
    wide.assign(static_cast<std::size_t>(n), L'\0');
    if (::MultiByteToWideChar(src, flags, in.data(), size, wide.data(), n) != n) {
      return std::nullopt;
    }
    // Windows reads the bytes a code page leaves undefined (0x81 in 1252)
    // as the control characters of the same number; they are no characters
    // of the code page, as on Linux.
    if (src != CP_UTF8) {
      for (const wchar_t c : wide) {
        if (c >= 0x80 && c <= 0x9F) return std::nullopt;
      }
    }
  }
  if (dst == kUtf16Le) {
    std::string out;
    out.reserve(wide.size() * 2);
    for (const wchar_t c : wide) {
      out += static_cast<char>(c & 0xFF);
      out += static_cast<char>((c >> 8) & 0xFF);
    }
    return out;
  }
  DWORD flags = 0;
  const bool utf8 = dst == CP_UTF8;
  flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL defaulted = FALSE;
  BOOL* used_default = utf8 ? nullptr : &defaulted;
  int m = ::WideCharToMultiByte(dst, flags, wide.data(), n, nullptr, 0, nullptr, used_default);
  if (m == 0 && (::GetLastError() == ERROR_INVALID_FLAGS ||
                 ::GetLastError() == ERROR_INVALID_PARAMETER)) {
    flags = 0;
    used_default = nullptr;
    m = ::WideCharToMultiByte(dst, flags, wide.data(), n, nullptr, 0, nullptr, nullptr);
  }
  if (m == 0 || defaulted) return std::nullopt;
  std::string out(static_cast<std::size_t>(m), '\0');
  if (::WideCharToMultiByte(dst, flags, wide.data(), n, out.data(), m, nullptr, used_default) !=
          m ||
      defaulted) {
    return std::nullopt;
  }
  return out;
}

#else

std::optional<std::string> Convert(const std::string& from, const std::string& to,
                                   std::string_view in) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(in.size() * 2 + 16, '\0');
  char* inp = const_cast<char*>(in.data());
  std::size_t inleft = in.size();
  std::size_t used = 0;
  bool ok = true;
  while (inleft > 0) {
    char* outp = out.data() + used;
    std::size_t outleft = out.size() - used;
    const std::size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
    used = out.size() - outleft;
    if (r != static_cast<std::size_t>(-1)) continue;
    if (errno != E2BIG) {
      ok = false;
      break;
    }
    out.resize(out.size() * 2);
  }
  // Converters that combine characters (1255, 1258) hold the last one back
  // until they are told the input ended.
  while (ok) {
    char* outp = out.data() + used;
    std::size_t outleft = out.size() - used;
    const std::size_t r = iconv(cd, nullptr, nullptr, &outp, &outleft);
    used = out.size() - outleft;
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno != E2BIG) ok = false;
    else out.resize(out.size() * 2);
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(used);
  return out;
}

#endif

}  // namespace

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
  for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
    char32_t c = static_cast<unsigned char>(utf16[i]) |
                 (static_cast<unsigned char>(utf16[i + 1]) << 8);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < utf16.size()) {
      const char32_t low = static_cast<unsigned char>(utf16[i + 2]) |
                           (static_cast<unsigned char>(utf16[i + 3]) << 8);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(out, static_cast<char32_t>(c));
  }
  return out;
}

std::string Utf8ToUtf16Le(std::string_view utf8) {
  return Convert("UTF-8", "UTF-16LE", utf8).value_or("");
}

}  // namespace trevalo::office
