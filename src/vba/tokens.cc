// The VBA tokenizer. It reads a logical line at a time (physical lines joined
// at their continuations), because a comment, a single-line If and a label are
// only known from the whole logical line.
#include "vba/tokens.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/text.h"
#include "vba/chars.h"

namespace trevalo {

namespace {

// Stands where two physical lines of one logical line were joined: blank
// space to the scanner, but the end of any string, date or bracketed name.
constexpr char kJoin = '\n';

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == kJoin; }


constexpr std::string_view kKeywords[] = {
    "AddressOf", "And", "Any", "As", "Attribute", "Base", "Beep", "Binary", "Boolean",
    "ByRef", "Byte", "ByVal", "Call", "Case", "Close", "Compare", "Const", "Currency",
    "Date", "Debug", "Decimal", "Declare", "DefBool", "DefByte", "DefCur", "DefDate",
    "DefDbl", "DefInt", "DefLng", "DefObj", "DefSng", "DefStr", "DefVar", "Dim", "Do",
    "Double", "Each", "Else", "ElseIf", "Empty", "End", "EndIf", "Enum", "Eqv", "Erase",
    "Error", "Event", "Exit", "Explicit", "False", "For", "Friend", "Function", "Get",
    "Global", "GoSub", "GoTo", "If", "Imp", "Implements", "In", "Input", "Integer", "Is",
    "Let", "Like", "Line", "Lock", "Long", "Loop", "LSet", "Me", "Mod", "Module", "Name",
    "New", "Next", "Not", "Nothing", "Null", "Object", "On", "Open", "Option", "Optional",
    "Or", "ParamArray", "Preserve", "Print", "Private", "Property", "Public", "Put",
    "RaiseEvent", "Randomize", "ReDim", "Rem", "Resume", "Return", "RSet", "Seek",
    "Select", "Set", "Single", "Static", "Step", "Stop", "String", "Sub", "Then", "To",
    "Type", "TypeOf", "True", "Unlock", "Until", "Variant", "Wend", "While", "With", "WithEvents", "Write",
    "Xor"};

// True when the keyword Rem stands at `at`: the three letters in any case,
// with no name or type character right after them.
bool IsRemAt(std::string_view s, std::size_t at) {
  if (at + 3 > s.size() || !text::EqualsNoCase(s.substr(at, 3), "Rem")) return false;
  return at + 3 == s.size() || (!IsWordByte(s[at + 3]) && !IsTypeChar(s[at + 3]));
}

// Length of the date literal whose "#" stands at `at`, or 0. Only the
// characters of date and time literals may stand inside, so file numbers
// (#1, x) and type characters (a#) are not taken for dates.
std::size_t DateLength(std::string_view s, std::size_t at) {
  if (at > 0 && IsWordByte(s[at - 1])) return 0;
  bool digit = false;
  for (std::size_t i = at + 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '#') return digit ? i - at + 1 : 0;
    if (IsDigit(c)) {
      digit = true;
    } else if (std::string_view("/:-. \tAPMapm").find(c) == std::string_view::npos) {
      return 0;
    }
  }
  return 0;
}

std::size_t NumberLength(std::string_view s, std::size_t at) {
  std::size_t i = at;
  if (s[i] == '&') {
    ++i;  // &H.. or &O..
    const bool hex = s[i] == 'H' || s[i] == 'h';
    ++i;
    while (i < s.size() && (hex ? IsHexDigit(s[i]) : (s[i] >= '0' && s[i] <= '7'))) ++i;
  } else {
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i < s.size() && s[i] == '.') {
      ++i;
      while (i < s.size() && IsDigit(s[i])) ++i;
    }
    if (i < s.size() && std::string_view("eEdD").find(s[i]) != std::string_view::npos) {
      std::size_t j = i + 1;
      if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
      if (j < s.size() && IsDigit(s[j])) {
        i = j;
        while (i < s.size() && IsDigit(s[i])) ++i;
      }
    }
  }
  if (i < s.size() && std::string_view("%&!#@^").find(s[i]) != std::string_view::npos &&
      !(i + 1 < s.size() && IsWordByte(s[i + 1]))) {
    ++i;
  }
  return i - at;
}

// A comment's text: the pieces of its physical lines trimmed, joined by one
// blank, so re-indenting a continued comment leaves it the same.
std::string CommentText(std::string_view s) {
  std::string out;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find(kJoin, start);
    if (end == std::string_view::npos) end = s.size();
    std::string_view piece = s.substr(start, end - start);
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
    if (!piece.empty()) {
      if (!out.empty()) out += ' ';
      out += piece;
    }
    start = end + 1;
  }
  return out;
}

// The physical line of each character of a logical line, kept as the first
// offset and line number of each piece (a logical line has few pieces).
class LineOfOffset {
 public:
  void Clear() { starts_.clear(); }
  void Piece(std::size_t start, long number) { starts_.emplace_back(start, number); }
  long operator[](std::size_t at) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), at,
                               [](std::size_t a, const auto& p) { return a < p.first; });
    return std::prev(it)->second;
  }

 private:
  std::vector<std::pair<std::size_t, long>> starts_;
};

class LogicalLineScanner {
 public:
  LogicalLineScanner(std::string_view s, const LineOfOffset& line_of, std::vector<Token>& out)
      : s_(s), line_of_(line_of), out_(out) {}

  void Run() {
    std::size_t i = 0;
    while (i < s_.size()) {
      const char c = s_[i];
      if (IsSpace(c)) {
        ++i;
        continue;
      }
      if (c == '\'') {
        Emit(TokenKind::kComment, CommentText(s_.substr(i)), i);
        return;
      }
      if (at_line_start_) {
        at_line_start_ = false;
        const std::size_t label = LabelLength(i);
        if (label > 0) {
          std::string text(s_.substr(i, label));
          text.erase(std::remove_if(text.begin(), text.end(), IsSpace), text.end());
          Emit(TokenKind::kLabel, text, i);
          i += label;
          continue;
        }
      }
      const bool statement_start = statement_start_;
      statement_start_ = false;
      if (c == '"') {
        i = ScanString(i);
      } else if (c == ':') {
        if (i + 1 < s_.size() && s_[i + 1] == '=') {
          Emit(TokenKind::kPunct, ":=", i);
          i += 2;
        } else {
          Emit(in_single_line_if_ ? TokenKind::kInlineColon : TokenKind::kEnd, ":", i);
          statement_start_ = true;
          ++i;
        }
      } else if (c == '#' && DateLength(s_, i) > 0) {
        const std::size_t n = DateLength(s_, i);
        Emit(TokenKind::kDate, std::string(s_.substr(i, n)), i);
        i += n;
      } else if (c == '[' && BracketLength(i) > 0) {
        const std::size_t n = BracketLength(i);
        Emit(TokenKind::kBracketed, std::string(s_.substr(i, n)), i);
        i += n;
      } else if (IsDigit(c) || (c == '&' && i + 2 < s_.size() &&
                                (((s_[i + 1] == 'H' || s_[i + 1] == 'h') && IsHexDigit(s_[i + 2])) ||
                                 ((s_[i + 1] == 'O' || s_[i + 1] == 'o') && s_[i + 2] >= '0' &&
                                  s_[i + 2] <= '7')))) {
        const std::size_t n = NumberLength(s_, i);
        Emit(TokenKind::kNumber, std::string(s_.substr(i, n)), i);
        i += n;
      } else if (IsWordStart(c) || c == '_') {
        std::size_t n = WordLength(i);
        const std::string_view word = s_.substr(i, n);
        if (statement_start && IsRemAt(s_, i)) {
          Emit(TokenKind::kComment, CommentText(s_.substr(i)), i);
          return;
        }
        Emit(TokenKind::kWord, std::string(word), i);
        i += n;
        Word(word, statement_start, i);
      } else {
        i = ScanPunct(i);
      }
    }
  }

 private:
  void Emit(TokenKind kind, std::string text, std::size_t at) {
    out_.push_back(Token{kind, std::move(text), line_of_[at]});
  }

  // What a word means for the statement structure around it.
  void Word(std::string_view word, bool statement_start, std::size_t after) {
    if (statement_start && text::EqualsNoCase(word, "If")) {
      if_pending_ = true;
    } else if (if_pending_ && text::EqualsNoCase(word, "Then")) {
      if_pending_ = false;
      // Anything but a comment after Then makes the If a single-line one.
      std::size_t j = after;
      while (j < s_.size() && IsSpace(s_[j])) ++j;
      const bool rem = IsRemAt(s_, j);
      if (j < s_.size() && s_[j] != '\'' && !rem) in_single_line_if_ = true;
      statement_start_ = true;
    } else if (in_single_line_if_ && text::EqualsNoCase(word, "Else")) {
      statement_start_ = true;
    }
  }

  // A label at the start of a line: a name that is not a keyword followed by
  // a colon, or a line number (its colon, if any, taken with it).
  std::size_t LabelLength(std::size_t i) const {
    std::size_t j = i;
    if (IsDigit(s_[i])) {
      while (j < s_.size() && IsDigit(s_[j])) ++j;
      if (j < s_.size() && (IsWordByte(s_[j]) || s_[j] == '.' || IsTypeChar(s_[j]))) return 0;
      std::size_t k = j;
      while (k < s_.size() && IsSpace(s_[k])) ++k;
      if (k < s_.size() && s_[k] == ':' && !(k + 1 < s_.size() && s_[k + 1] == '=')) return k + 1 - i;
      return j - i;
    }
    if (!IsWordStart(s_[i])) return 0;
    while (j < s_.size() && IsWordByte(s_[j])) ++j;
    if (IsVbaKeyword(s_.substr(i, j - i))) return 0;
    while (j < s_.size() && IsSpace(s_[j])) ++j;
    if (j < s_.size() && s_[j] == ':' && !(j + 1 < s_.size() && s_[j + 1] == '=')) return j + 1 - i;
    return 0;
  }

  std::size_t WordLength(std::size_t i) const {
    std::size_t j = i;
    while (j < s_.size() && IsWordByte(s_[j])) ++j;
    // A type character belongs to the name unless a name follows it (rs!Field).
    if (j < s_.size() && IsTypeChar(s_[j]) && !(j + 1 < s_.size() && IsWordByte(s_[j + 1]))) ++j;
    return j - i;
  }

  // A bracketed name runs to its "]" on the same line; quotes and
  // apostrophes have no place in one, so a "[" before them opens none.
  std::size_t BracketLength(std::size_t i) const {
    for (std::size_t j = i + 1; j < s_.size(); ++j) {
      if (s_[j] == ']') return j - i + 1;
      if (s_[j] == kJoin || s_[j] == '"' || s_[j] == '\'') return 0;
    }
    return 0;
  }

  // A string literal; doubled quotes stand for one. Without its closing
  // quote it runs to the end of its physical line.
  std::size_t ScanString(std::size_t i) {
    std::size_t j = i + 1;
    while (j < s_.size() && s_[j] != kJoin) {
      if (s_[j] == '"') {
        if (j + 1 < s_.size() && s_[j + 1] == '"') {
          j += 2;
          continue;
        }
        ++j;
        Emit(TokenKind::kString, std::string(s_.substr(i, j - i)), i);
        return j;
      }
      ++j;
    }
    std::string text(s_.substr(i, j - i));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    Emit(TokenKind::kString, std::move(text), i);
    return j;
  }

  std::size_t ScanPunct(std::size_t i) {
    static constexpr std::array<std::string_view, 4> kPairs = {"<=", ">=", "<>", ":="};
    for (std::string_view p : kPairs) {
      if (s_.substr(i, 2) == p) {
        Emit(TokenKind::kPunct, std::string(p), i);
        return i + 2;
      }
    }
    // Several bytes of one character outside the word bytes do not occur
    // (every byte from 0x80 on is a word byte), so one byte is one token.
    Emit(TokenKind::kPunct, std::string(1, s_[i]), i);
    return i + 1;
  }

  std::string_view s_;
  const LineOfOffset& line_of_;
  std::vector<Token>& out_;
  bool at_line_start_ = true;
  bool statement_start_ = true;
  bool if_pending_ = false;
  bool in_single_line_if_ = false;
};

// The text of a continuing physical line without its continuation mark (the
// blank before the underscore stays).
std::string_view WithoutContinuation(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  line.remove_suffix(1);
  return line;
}

bool EndsWithMark(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return line.size() >= 2 && line.substr(line.size() - 2) == " _";
}

bool StartsWithRem(std::string_view line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return IsRemAt(line, 0);
}

// Whether a physical line that does not begin inside a comment opens one
// (an apostrophe outside strings, or Rem first), and whether it ends inside
// a string literal.
struct LineEnd {
  bool comment = false;
  bool open_string = false;
};

LineEnd ScanLineEnd(std::string_view line) {
  LineEnd e;
  if (StartsWithRem(line)) {
    e.comment = true;
    return e;
  }
  for (char c : line) {
    if (c == '"') {
      e.open_string = !e.open_string;
    } else if (c == '\'' && !e.open_string) {
      e.comment = true;
      e.open_string = false;
      return e;
    }
  }
  return e;
}

}  // namespace

bool LineContinues(std::string_view line) {
  if (!EndsWithMark(line)) return false;
  const LineEnd e = ScanLineEnd(line);
  return e.comment || !e.open_string;
}

bool PieceContinues(std::string_view line, bool& in_comment) {
  // Most lines end without a mark: they end their logical line whatever
  // they hold, and the caller starts afresh after them.
  bool continues = EndsWithMark(line);
  if (!continues) return false;
  if (!in_comment) {
    const LineEnd e = ScanLineEnd(line);
    in_comment = e.comment;
    continues = continues && (e.comment || !e.open_string);
  }
  return continues;
}

bool IsVbaKeyword(std::string_view word) {
  for (std::string_view k : kKeywords) {
    if (text::EqualsNoCase(word, k)) return true;
  }
  return false;
}

std::vector<Token> TokenizeVba(std::span<const std::string_view> lines) {
  std::vector<Token> out;
  std::string logical;
  LineOfOffset line_of;
  bool in_comment = false;  // the logical line so far has entered a comment
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const long number = static_cast<long>(k) + 1;
    const bool continues = PieceContinues(lines[k], in_comment) && k + 1 < lines.size();
    const std::string_view part = continues ? WithoutContinuation(lines[k]) : lines[k];
    line_of.Piece(logical.size(), number);
    if (!continues && logical.empty()) {
      // A statement on a line of its own (most lines) is read where it is.
      LogicalLineScanner(part, line_of, out).Run();
    } else {
      logical += part;
      if (continues) {
        logical += kJoin;
        continue;
      }
      LogicalLineScanner(logical, line_of, out).Run();
    }
    out.push_back(Token{TokenKind::kEnd, "", number});
    in_comment = false;
    logical.clear();
    line_of.Clear();
  }
  return out;
}

std::vector<Token> TokenizeVba(const std::vector<std::string>& lines) {
  const std::vector<std::string_view> views(lines.begin(), lines.end());
  return TokenizeVba(std::span<const std::string_view>(views));
}

std::string Describe(const Token& token) {
  static constexpr std::array<std::string_view, 10> kNames = {
      "word", "number", "string", "date", "bracketed name", "punctuation",
      "label", "comment", "end of statement", "colon of a single-line If"};
  std::string out(kNames[static_cast<std::size_t>(token.kind)]);
  if (token.kind != TokenKind::kEnd) out += " \"" + token.text + "\"";
  return out + " (line " + std::to_string(token.line) + ")";
}

}  // namespace trevalo
