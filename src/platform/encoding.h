// Encodings at the edges: files come in as UTF-8 when valid, else in the legacy
// ANSI code page, else one byte per character; they go out exactly as they came.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace trevalo {

struct Encoding {
  enum class Kind { kUtf8, kLegacy, kBytes };
  Kind kind = Kind::kUtf8;
  int codepage = 0;   // for kLegacy: the code page number (932, 1252, ...)
  bool bom = false;   // for kUtf8: the file started with a byte order mark

  bool operator==(const Encoding&) const = default;
  std::string Describe() const;  // "UTF-8", "CP932", ...
};

// The legacy code page: TREVALO_CODEPAGE when set to a number, else 932.
int LegacyCodepage();

struct DecodedText {
  std::string utf8;  // without the BOM
  Encoding encoding;
};

// Decodes file bytes: valid UTF-8 (BOM kept aside) -> UTF-8; else the legacy
// code page when that decodes and re-encodes to the same bytes; else
// ISO-8859-1, one byte per character, so that every byte comes back unchanged.
DecodedText Decode(std::string_view bytes);

// Decodes a file that the editor reads in the legacy code page (a module
// file): as Decode, except that bytes all in ASCII, without a byte order
// mark, are taken as the legacy code page. They read the same either way, but
// non-ASCII text added to such a file later must be written in the code page
// the editor will read it in, not as UTF-8. A code page that does not hold
// ASCII byte for byte (or is unknown) leaves such a file UTF-8.
DecodedText DecodeEditorFile(std::string_view bytes);

// Thrown when a character cannot be written in the target encoding.
class EncodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Encodes UTF-8 text to bytes of `enc` (the BOM written back when enc.bom).
// Throws EncodingError naming the first character that does not fit.
std::string Encode(std::string_view utf8, const Encoding& enc);

// True when `utf8` can be written in `enc`; on false, `bad_char` gets the
// first character that cannot.
bool CanEncode(std::string_view utf8, const Encoding& enc, std::string* bad_char = nullptr);

// Converts text between two encodings named "UTF-8", "UTF-16LE", "MACINTOSH"
// or "CP" and a code page number; nothing when a converter is missing or any
// part of `in` does not convert.
std::optional<std::string> Convert(const std::string& from, const std::string& to,
                                   std::string_view in);

// Appends the UTF-8 bytes of one code point.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace trevalo
