// The JSON reader: recursive descent over the text.
#include "testing/json_lite.h"

#include <cstdlib>

namespace trevalo::testing {

namespace {

// Recursive-descent reader whose cursor i_ is a byte offset into s_; each method advances it past
// what it consumed, and Fail reports it.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  // After one value only blanks may remain; any other byte fails.
  Json Document() {
    Json j = Value();
    Blanks();
    if (i_ != s_.size()) Fail("text after the value");
    return j;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at byte " + std::to_string(i_));
  }
  void Blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t'))
      ++i_;
  }
  // Blanks are skipped before testing, so Take and Expect accept whitespace around punctuation.
  bool Take(char c) {
    Blanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail(std::string("expected '") + c + "'");
  }
  // Does not skip blanks; substr clamps at the end, so a word cut short by the end of text simply
  // does not match.
  bool Word(std::string_view w) {
    if (s_.substr(i_, w.size()) == w) {
      i_ += w.size();
      return true;
    }
    return false;
  }

  Json Value() {
    Blanks();
    if (i_ >= s_.size()) Fail("unexpected end");
    Json j;
    const char c = s_[i_];
    if (c == '{') {
      ++i_;
      j.kind = Json::kObject;
      // An empty object closes right after "{".
      if (Take('}')) return j;
      do {
        Blanks();
        std::string key = String();
        Expect(':');
        // A repeated key replaces its earlier value.
        j.object[key] = Value();
      } while (Take(','));
      // A trailing comma fails in String: after "," in {"a":1,} the next byte is "}", giving
      // "expected a string".
      Expect('}');
    } else if (c == '[') {
      ++i_;
      j.kind = Json::kArray;
      if (Take(']')) return j;
      do {
        j.array.push_back(Value());
      } while (Take(','));
      Expect(']');
    } else if (c == '"') {
      j.kind = Json::kString;
      j.string = String();
    } else if (Word("true")) {
      j.kind = Json::kBool;
      j.boolean = true;
    } else if (Word("false")) {
      // The boolean keeps its default false.
      j.kind = Json::kBool;
    } else if (Word("null")) {
      j.kind = Json::kNull;
    } else {
      // Up to 64 bytes are copied into a terminated string for strtod, and i_ moves by what strtod
      // consumed: for "12]" it moves 2.
      const std::string rest(s_.substr(i_, 64));
      char* end = nullptr;
      j.kind = Json::kNumber;
      j.number = std::strtod(rest.c_str(), &end);
      if (end == rest.c_str()) Fail("unexpected character");
      i_ += static_cast<std::size_t>(end - rest.c_str());
    }
    return j;
  }

  // The code point becomes one to four UTF-8 bytes by its range; 0xE9 gives 0xC3 0xA9.
  void Utf8(unsigned cp, std::string& out) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Exactly four bytes are consumed and read as hexadecimal.
  unsigned Hex4() {
    if (i_ + 4 > s_.size()) Fail("short \\u escape");
    const std::string h(s_.substr(i_, 4));
    i_ += 4;
    return static_cast<unsigned>(std::strtoul(h.c_str(), nullptr, 16));
  }

  std::string String() {
    if (i_ >= s_.size() || s_[i_] != '"') Fail("expected a string");
    ++i_;
    std::string out;
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) Fail("unfinished escape");
      c = s_[i_++];
      switch (c) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          unsigned cp = Hex4();
          if (cp >= 0xD800 && cp < 0xDC00 && Word("\\u")) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (Hex4() - 0xDC00);
          }
          Utf8(cp, out);
          break;
        }
        default:
          out += c;
      }
    }
    // Running off the end without a closing quote fails.
    if (i_ >= s_.size()) Fail("unfinished string");
    ++i_;
    return out;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

Json ParseJson(std::string_view text) { return Reader(text).Document(); }

}  // namespace trevalo::testing
