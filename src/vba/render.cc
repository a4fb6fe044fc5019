// The editor's line rendering. A logical line (physical lines joined at their
// continuations) is cut into tokens with their columns, each statement in it
// is read far enough to know its keywords, its calls and its declarations,
// and the line is written again piece by piece. Whatever the reading cannot
// place (a character the language has no use for, a glued type character,
// an unclosed string, a spaced bang, a call it cannot tell from an
// expression) leaves the whole logical line as it was.
#include "vba/render.h"

#include <algorithm>
#include <cstdint>

#include "vba/literals.h"
#include "platform/text.h"
#include "vba/chars.h"
#include "vba/names.h"
#include "vba/tokens.h"

namespace trevalo {

using text::EqualsNoCase;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The visual width of a character starting at byte `c` (continuation bytes
// of UTF-8 take no column of their own).
int Advance(char c, int col) {
  if (c == '\t') return (col / 4 + 1) * 4;
  if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) return col;
  return col + 1;
}

enum class K : std::uint8_t {
  kWord,
  kNumber,
  kOctal,  // &17: an octal literal without its O
  kString,
  kDate,
  kBracket,
  kOp,
  kSep,      // a colon between statements
  kLabel,    // a line label or line number, its colon included
  kComment,  // from the apostrophe or Rem to the end of its physical line
  kHash,     // the # of a directive line (#If, #Const, ...)
};

struct Tok {
  K kind = K::kOp;
  std::uint16_t piece = 0;
  std::uint32_t begin = 0, end = 0;  // bytes in the piece
  int col = 0;                       // column in the input piece
  int gap = -1;                      // columns of blank before it; -1 first in its piece
  // How it is written.
  std::string_view spelling;  // instead of the input text (keywords, library names, ops)
  char suffix = 0;            // type character written after `spelling`
  std::uint8_t keep_col = 0;  // 1: keeps its column; 2: keeps it when the gap was widened
  bool unary = false;
  bool glue = false;   // no blank before it
  bool space = false;  // one blank before it
  bool drop = false;
  bool colon_after = false;          // a block Else: a colon goes after it
  bool keyword = false;              // a word read as a keyword here
  bool member = false;               // a word after a member dot or a bang
  bool label_colon = false;          // a label written with its colon
  bool rem = false;                  // a comment begun with Rem
  const NameEntry* entry = nullptr;  // a word's entry in the name tables
};

class LineRenderer {
 public:
  // Renders the logical line made of `pieces` (all of its physical lines).
  // Returns false when it is left as written.
  bool Render(const std::vector<std::string_view>& pieces, std::vector<std::string>& out) {
    pieces_ = &pieces;
    toks_.clear();
    comment_piece_ = -1;
    if (!Lex()) return false;
    if (!Analyze()) return false;
    return Write(out);
  }

 private:
  std::string_view Text(const Tok& t) const {
    return (*pieces_)[t.piece].substr(t.begin, t.end - t.begin);
  }
  bool IsOp(const Tok& t, std::string_view op) const {
    return t.kind == K::kOp && (t.spelling.empty() ? Text(t) : t.spelling) == op;
  }
  // `w` is spelled as the name tables spell it.
  static bool IsWord(const Tok& t, std::string_view w) {
    return t.kind == K::kWord && t.entry && t.entry->spelling == w;
  }
  std::string_view BaseOf(const Tok& t) const { return BaseOf(Text(t)); }
  static std::string_view BaseOf(std::string_view s) {
    if (!s.empty() && (IsTypeChar(s.back()) || s.back() == '^')) s.remove_suffix(1);
    return s;
  }
  // A token that ends an operand: a name, a literal, a closing parenthesis.
  bool EndsOperand(const Tok& t) const {
    switch (t.kind) {
      case K::kNumber:
      case K::kOctal:
      case K::kString:
      case K::kDate:
      case K::kBracket:
        return true;
      case K::kWord: {
        if (t.member) return true;
        const NameEntry* e = t.entry;
        if (!e) return true;
        if (e->flags & kOperandWord) return true;
        if (e->flags & kReservedWord) return false;
        return !t.keyword;
      }
      case K::kOp:
        return IsOp(t, ")");
      default:
        return false;
    }
  }

  // ---- Cutting into tokens ----

  bool Lex() {
    const auto& pieces = *pieces_;
    bool statement_start = true;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      const std::string_view s = pieces[p];
      std::size_t i = 0;
      int col = 0;
      int prev_end_col = -1;
      while (i < s.size()) {
        const char c = s[i];
        if (IsBlank(c)) {
          col = Advance(c, col);
          ++i;
          continue;
        }
        if (static_cast<unsigned char>(c) < 0x20) return false;
        Tok t;
        t.piece = static_cast<std::uint16_t>(p);
        t.begin = static_cast<std::uint32_t>(i);
        t.col = col;
        t.gap = prev_end_col < 0 ? -1 : col - prev_end_col;
        const Tok* prev = toks_.empty() ? nullptr : &toks_.back();
        const bool after_operand = prev && EndsOperand(*prev);
        std::size_t j = i;
        if (c == '\'') {
          t.kind = K::kComment;
          j = s.size();
        } else if (toks_.empty() && p == 0 && (j = LabelEnd(s, i)) > i) {
          t.kind = K::kLabel;
          t.label_colon = s[j - 1] == ':';
        } else if (c == '"') {
          j = i + 1;
          for (;;) {
            if (j >= s.size()) return false;  // a string left open
            if (s[j] == '"') {
              if (j + 1 < s.size() && s[j + 1] == '"') {
                j += 2;
                continue;
              }
              ++j;
              break;
            }
            ++j;
          }
          t.kind = K::kString;
        } else if (c == '[') {
          j = i + 1;
          while (j < s.size() && s[j] != ']') {
            if (s[j] == '"' || s[j] == '\'') return false;
            ++j;
          }
          if (j >= s.size()) return false;
          ++j;
          t.kind = K::kBracket;
        } else if (IsDigit(c) ||
                   (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]) && !after_operand)) {
          j = NumberEnd(s, i);
          t.kind = K::kNumber;
        } else if (c == '&' && i + 2 < s.size() &&
                   (((s[i + 1] == 'H' || s[i + 1] == 'h') && IsHexDigit(s[i + 2])) ||
                    ((s[i + 1] == 'O' || s[i + 1] == 'o') && IsOctalDigit(s[i + 2])))) {
          j = i + 2;
          const bool hex = s[i + 1] == 'H' || s[i + 1] == 'h';
          while (j < s.size() && (hex ? IsHexDigit(s[j]) : IsDigit(s[j]))) ++j;
          if (j < s.size() && (s[j] == '%' || s[j] == '&' || s[j] == '^')) ++j;
          t.kind = K::kNumber;
        } else if (c == '&' && i + 1 < s.size() && IsDigit(s[i + 1]) && !after_operand) {
          j = i + 1;
          while (j < s.size() && IsDigit(s[j])) ++j;
          if (j < s.size() && (s[j] == '%' || s[j] == '&' || s[j] == '^')) ++j;
          t.kind = K::kOctal;
        } else if (c == '#' && toks_.empty() && p == 0 && DirectiveAt(s, i + 1)) {
          j = i + 1;
          t.kind = K::kHash;
        } else if (c == '#' && !after_operand && (j = DateEnd(s, i)) > i) {
          t.kind = K::kDate;
        } else if (IsWordStart(c) || c == '_') {
          j = i;
          while (j < s.size() && IsWordByte(s[j])) ++j;
          if (j < s.size() && IsTypeChar(s[j]) && !(j + 1 < s.size() && IsWordByte(s[j + 1]))) ++j;
          const std::string_view word = s.substr(i, j - i);
          if (word == "_") return false;
          if (!PlainWordBytes(word)) return false;
          // A type character glued to a name and followed by more is not
          // a name the editor reads (s&t); nor is a LongLong mark (x^2).
          if (j < s.size() && (s[j] == '^' || (IsTypeChar(s[j]) && s[j] != '!'))) return false;
          t.kind = K::kWord;
          t.entry = LookupName(BaseOf(s.substr(i, j - i)));
          if (statement_start && EqualsNoCase(word, "Rem")) {
            t.kind = K::kComment;
            t.rem = true;
            j = s.size();
          }
        } else {
          j = OpEnd(s, i, t);
          if (j == i) return false;
          if (t.kind == K::kOp && Text(s, i, j) == "!") {
            // A bang is read only glued between a name and a name.
            if (!prev || t.gap != 0 || j >= s.size() || !(IsWordStart(s[j]) || s[j] == '[') ||
                !EndsOperand(*prev)) {
              return false;
            }
          }
          if (t.kind == K::kOp && Text(s, i, j) == "." &&
              (j >= s.size() || !(IsWordStart(s[j]) || s[j] == '['))) {
            return false;
          }
        }
        t.end = static_cast<std::uint32_t>(j);
        // Two operands glued together are not read by the editor (1a, "a"b).
        if (prev && t.gap == 0 && EndsOperand(*prev) && StartsOperand(t) &&
            !(prev->kind == K::kLabel)) {
          return false;
        }
        if (t.kind == K::kWord && prev && prev->kind == K::kOp && t.gap == 0 &&
            (IsOp(*prev, ".") || IsOp(*prev, "!"))) {
          t.member = true;
        }
        if (t.kind == K::kSep) {
          statement_start = true;
        } else if (t.kind == K::kWord) {
          statement_start = IsWord(t, "Then") || IsWord(t, "Else");
        } else if (t.kind != K::kLabel) {
          statement_start = false;
        }
        for (std::size_t k = i; k < j; ++k) col = Advance(s[k], col);
        prev_end_col = col;
        toks_.push_back(t);
        i = j;
        if (t.kind == K::kComment) {
          comment_piece_ = static_cast<int>(p);
          return true;
        }
      }
      if (prev_end_col < 0) return false;  // a continued statement has no blank line
    }
    return true;
  }

  static std::string_view Text(std::string_view s, std::size_t i, std::size_t j) {
    return s.substr(i, j - i);
  }

  bool StartsOperand(const Tok& t) const {
    return t.kind == K::kWord || t.kind == K::kNumber || t.kind == K::kOctal ||
           t.kind == K::kString || t.kind == K::kDate || t.kind == K::kBracket;
  }

  // Non-ASCII bytes count as letters, but not a no-break or ideographic space.
  static bool PlainWordBytes(std::string_view w) {
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
      const auto a = static_cast<unsigned char>(w[i]);
      const auto b = static_cast<unsigned char>(w[i + 1]);
      if (a == 0xC2 && b == 0xA0) return false;
      if (a == 0xE3 && b == 0x80 && i + 2 < w.size() &&
          static_cast<unsigned char>(w[i + 2]) == 0x80) {
        return false;
      }
    }
    return true;
  }

  // End of a label at `i` (a name that is no keyword, then a colon; or a
  // line number and its colon, if any), or `i`.
  static std::size_t LabelEnd(std::string_view s, std::size_t i) {
    std::size_t j = i;
    if (IsDigit(s[i])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      if (j < s.size() && (IsWordByte(s[j]) || s[j] == '.' || IsTypeChar(s[j]) || s[j] == '^'))
        return i;
      std::size_t k = j;
      while (k < s.size() && IsBlank(s[k])) ++k;
      if (k < s.size() && s[k] == ':' && !(k + 1 < s.size() && s[k + 1] == '=')) return k + 1;
      return j;
    }
    // As the tokenizer reads it: blanks may stand before the colon.
    if (!IsWordStart(s[i])) return i;
    while (j < s.size() && IsWordByte(s[j])) ++j;
    if (IsVbaKeyword(s.substr(i, j - i))) return i;
    while (j < s.size() && IsBlank(s[j])) ++j;
    if (j < s.size() && s[j] == ':' && !(j + 1 < s.size() && s[j + 1] == '=')) return j + 1;
    return i;
  }

  static std::size_t NumberEnd(std::string_view s, std::size_t i) {
    std::size_t j = i;
    while (j < s.size() && IsDigit(s[j])) ++j;
    if (j < s.size() && s[j] == '.') {
      ++j;
      while (j < s.size() && IsDigit(s[j])) ++j;
    }
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E' || s[j] == 'd' || s[j] == 'D')) {
      std::size_t k = j + 1;
      if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
      if (k < s.size() && IsDigit(s[k])) {
        j = k;
        while (j < s.size() && IsDigit(s[j])) ++j;
      }
    }
    if (j < s.size() && (IsTypeChar(s[j]) || s[j] == '^') && s[j] != '$' &&
        !(j + 1 < s.size() && IsWordByte(s[j + 1]))) {
      ++j;
    }
    return j;
  }

  static bool DirectiveAt(std::string_view s, std::size_t i) {
    std::size_t j = i;
    while (j < s.size() && IsWordByte(s[j])) ++j;
    const std::string_view w = s.substr(i, j - i);
    for (std::string_view d : {"If", "ElseIf", "Else", "End", "EndIf", "Const"}) {
      if (EqualsNoCase(w, d)) return true;
    }
    return false;
  }

  // End of a date literal at `i`, or `i`: one the editor's spelling can be
  // given to, or one made only of the characters of dates and times.
  std::size_t DateEnd(std::string_view s, std::size_t i) {
    const std::size_t close = s.find('#', i + 1);
    if (close == std::string_view::npos) return i;
    const std::string_view in = s.substr(i, close + 1 - i);
    if (RenderDate(in, scratch_)) return close + 1;
    bool digit = false;
    for (char c : in.substr(1, in.size() - 2)) {
      if (IsDigit(c)) {
        digit = true;
      } else if (std::string_view("/:-. \tAPMapm").find(c) == std::string_view::npos) {
        return i;
      }
    }
    return digit ? close + 1 : i;
  }

  std::size_t OpEnd(std::string_view s, std::size_t i, Tok& t) {
    const char c = s[i];
    const char n = i + 1 < s.size() ? s[i + 1] : '\0';
    t.kind = K::kOp;
    if (c == ':') {
      if (n == '=') return i + 2;
      t.kind = K::kSep;
      return i + 1;
    }
    if ((c == '<' && (n == '=' || n == '>')) || (c == '>' && n == '=')) return i + 2;
    // Reversed pairs the editor turns round.
    if (c == '=' && n == '>') {
      t.spelling = ">=";
      return i + 2;
    }
    if (c == '=' && n == '<') {
      t.spelling = "<=";
      return i + 2;
    }
    if (c == '>' && n == '<') {
      t.spelling = "<>";
      return i + 2;
    }
    if (std::string_view("()+-*/\\^&=<>,;.!#").find(c) != std::string_view::npos) return i + 1;
    return i;
  }

  // ---- Reading the statements ----

  bool Analyze() {
    std::size_t n = toks_.size();
    if (n > 0 && toks_[n - 1].kind == K::kComment) --n;
    std::size_t first = 0;
    if (n > 0 && toks_[0].kind == K::kLabel) {
      first = 1;
      if (first < toks_.size()) toks_[first].keep_col = 1;
    }
    if (first < n && toks_[first].kind == K::kHash) return Directive(first, n);
    // Statements: cut at colons, after the Then of an If with more after it,
    // and around the Else of a single-line If.
    std::size_t start = first;
    bool single_if = false;
    for (std::size_t i = first; i < n; ++i) {
      const Tok& t = toks_[i];
      if (t.kind == K::kSep) {
        if (!Statement(start, i, single_if)) return false;
        start = i + 1;
        if (i + 1 < toks_.size()) toks_[i + 1].keep_col = toks_[i + 1].kind == K::kComment ? 1 : 2;
      } else if (t.kind == K::kWord && IsWord(t, "Then") && start < i &&
                 (IsWord(toks_[start], "If") || IsWord(toks_[start], "ElseIf")) && i + 1 < n) {
        if (IsWord(toks_[start], "If")) single_if = true;
        if (toks_[i + 1].kind != K::kSep) {
          if (!Statement(start, i + 1, single_if)) return false;
          start = i + 1;
        }
      } else if (t.kind == K::kWord && IsWord(t, "Else") && single_if) {
        if (!Statement(start, i, single_if)) return false;
        toks_[i].keyword = true;
        toks_[i].spelling = "Else";
        start = i + 1;
      } else if (t.kind == K::kWord && IsWord(t, "Else") && i == start && !single_if) {
        // A block Else with a statement after it takes a colon.
        toks_[i].keyword = true;
        toks_[i].spelling = "Else";
        if (i + 1 < n && toks_[i + 1].kind != K::kSep) {
          toks_[i].colon_after = true;
          if (toks_[i + 1].piece != toks_[i].piece) return false;
        }
        start = i + 1;
      }
    }
    return Statement(start, n, single_if);
  }

  bool Directive(std::size_t first, std::size_t n) {
    if (first + 1 >= n) return false;
    Tok& w = toks_[first + 1];
    if (w.kind != K::kWord || w.gap != 0 || !w.entry) return false;
    w.glue = true;
    Spell(w);
    for (std::size_t i = first + 2; i < n; ++i) {
      Tok& t = toks_[i];
      if (t.kind != K::kWord) continue;
      const NameEntry* e = t.entry;
      if (e && (e->flags & kCompilerConstant)) {
        Respell(t, e);
      } else if (!t.member) {
        Case(first, n, i);
      }
    }
    MarkUnary(first, n);
    return true;
  }

  void Respell(Tok& t, const NameEntry* e) {
    t.spelling = e->spelling;
    const std::string_view s = Text(t);
    t.suffix = s.size() > e->spelling.size() ? s.back() : 0;
    t.keyword = (e->flags & (kReservedWord | kContextual)) != 0;
  }

  void Spell(Tok& t) {
    const NameEntry* e = t.entry;
    if (e && (e->flags & (kReservedWord | kContextual))) Respell(t, e);
    if (IsWord(t, "EndIf")) t.spelling = "End If";
  }

  // Whether the word at `k` stands where a name is declared (its spelling is
  // the user's: no library spelling is forced on it).
  bool Declares(std::size_t a, std::size_t b, std::size_t k) const {
    if (k + 1 < b && IsWord(toks_[k + 1], "As")) return true;
    if (k == a) return false;
    const Tok& p = toks_[k - 1];
    if (p.kind != K::kWord) return false;
    for (std::string_view w :
         {"Sub", "Function", "Dim", "Const", "Static", "Public", "Private", "Global", "Friend",
          "ReDim", "Event", "Type", "Enum", "WithEvents", "Preserve"}) {
      if (IsWord(p, w)) return true;
    }
    if ((IsWord(p, "Get") || IsWord(p, "Let") || IsWord(p, "Set")) && k >= a + 2 &&
        IsWord(toks_[k - 2], "Property")) {
      return true;
    }
    return false;
  }

  bool HasWordBefore(std::size_t a, std::size_t k, std::string_view w) const {
    for (std::size_t i = a; i < k; ++i) {
      if (IsWord(toks_[i], w)) return true;
    }
    return false;
  }

  // Whether the contextual keyword at `k` is a keyword in its statement.
  bool ContextAllows(std::size_t a, std::size_t b, std::size_t k) const {
    const Tok& t = toks_[k];
    const Tok& head = toks_[a];
    const std::string_view w = BaseOf(t);
    const bool option = IsWord(head, "Option");
    if (EqualsNoCase(w, "Compare") || EqualsNoCase(w, "Base") || EqualsNoCase(w, "Explicit")) {
      return option && k == a + 1;
    }
    if (EqualsNoCase(w, "Module")) return option && k == a + 2 && IsWord(toks_[a + 1], "Private");
    if (EqualsNoCase(w, "Text") || EqualsNoCase(w, "Database")) {
      return option && k == a + 2 && IsWord(toks_[a + 1], "Compare");
    }
    if (EqualsNoCase(w, "Binary")) {
      return (option && k == a + 2 && IsWord(toks_[a + 1], "Compare")) ||
             (IsWord(head, "Open") && k > a && IsWord(toks_[k - 1], "For"));
    }
    if (EqualsNoCase(w, "PtrSafe")) return k > a && IsWord(toks_[k - 1], "Declare");
    if (EqualsNoCase(w, "Lib")) {
      return HasWordBefore(a, k, "Declare") && k + 1 < b && toks_[k + 1].kind == K::kString;
    }
    if (EqualsNoCase(w, "Alias")) {
      return HasWordBefore(a, k, "Declare") && k > a && toks_[k - 1].kind == K::kString;
    }
    if (EqualsNoCase(w, "Step")) return IsWord(head, "For");
    if (EqualsNoCase(w, "Output") || EqualsNoCase(w, "Append") || EqualsNoCase(w, "Random")) {
      return IsWord(head, "Open") && k > a && IsWord(toks_[k - 1], "For");
    }
    if (EqualsNoCase(w, "Access")) return IsWord(head, "Open");
    if (EqualsNoCase(w, "Read")) return IsWord(head, "Open");
    if (EqualsNoCase(w, "Shared")) return IsWord(head, "Open");
    if (EqualsNoCase(w, "Line")) return k == a && k + 1 < b && IsWord(toks_[k + 1], "Input");
    if (EqualsNoCase(w, "Name")) {
      // Name old As new; a Type member called Name is followed by As at once.
      if (k != a || k + 2 >= b || IsWord(toks_[k + 1], "As")) return false;
      for (std::size_t i = k + 2; i < b; ++i) {
        if (IsWord(toks_[i], "As")) return true;
      }
      return false;
    }
    if (EqualsNoCase(w, "Property")) {
      if (k + 1 < b && (IsWord(toks_[k + 1], "Get") || IsWord(toks_[k + 1], "Let") ||
                        IsWord(toks_[k + 1], "Set"))) {
        return true;
      }
      return k > a && (IsWord(toks_[k - 1], "End") || IsWord(toks_[k - 1], "Exit"));
    }
    return false;
  }

  // The letter case of the word at `k` in the statement [a, b).
  void Case(std::size_t a, std::size_t b, std::size_t k) {
    Tok& t = toks_[k];
    if (k + 1 < toks_.size() && IsOp(toks_[k + 1], ":=")) return;  // a named argument
    const NameEntry* e = t.entry;
    if (!e) return;
    if (t.member) {
      // After a dot: a member of the library's classes, or a library name
      // qualified by VBA.
      const bool vba = k >= 2 && IsWord(toks_[k - 2], "VBA") && IsOp(toks_[k - 1], ".");
      if ((e->flags & kMemberName) || (vba && (e->flags & (kLibraryName | kReservedWord)))) {
        Respell(t, e);
        t.keyword = false;
      }
      return;
    }
    if (e->flags & kReservedWord) {
      Respell(t, e);
      if (e->spelling == "EndIf") t.spelling = "End If";
      return;
    }
    if ((e->flags & kContextual) && ContextAllows(a, b, k)) {
      Respell(t, e);
      return;
    }
    if ((e->flags & (kLibraryName | kTypeName)) && !Declares(a, b, k)) {
      Respell(t, e);
      t.keyword = false;
    }
  }

  // Unary minus and plus: at the start, after an operator or a keyword.
  void MarkUnary(std::size_t a, std::size_t b) {
    for (std::size_t k = a; k < b; ++k) {
      Tok& t = toks_[k];
      if (!(IsOp(t, "-") || IsOp(t, "+"))) continue;
      if (k == a) {
        t.unary = true;
        continue;
      }
      const Tok& p = toks_[k - 1];
      if (p.kind == K::kWord && p.member) {
        // obj.Member - 1, but Debug.Print -1.
        if (k >= 3 && IsWord(toks_[k - 3], "Debug")) t.unary = true;
        continue;
      }
      if (!EndsOperand(p) && p.kind != K::kHash) t.unary = true;
    }
  }

  // Index of the parenthesis closing the one at `k` within [k, b), or b.
  std::size_t Closing(std::size_t k, std::size_t b) const {
    int depth = 0;
    for (std::size_t i = k; i < b; ++i) {
      if (IsOp(toks_[i], "(")) ++depth;
      if (IsOp(toks_[i], ")") && --depth == 0) return i;
    }
    return b;
  }

  // The end of a name chain from `k` (a.b!c...), or k when none starts there.
  std::size_t Chain(std::size_t k, std::size_t b) const {
    std::size_t i = k;
    if (i < b && IsOp(toks_[i], ".")) ++i;  // a member of the With object
    if (i >= b) return k;
    const Tok& t = toks_[i];
    if (t.kind == K::kBracket) {
      ++i;
    } else if (t.kind == K::kWord) {
      const NameEntry* e = t.entry;
      if (e && (e->flags & (kReservedWord)) && !IsWord(t, "Me") && !t.member) return k;
      ++i;
    } else {
      return k;
    }
    while (i + 1 < b && (IsOp(toks_[i], ".") || IsOp(toks_[i], "!")) && toks_[i].gap == 0 &&
           (toks_[i + 1].kind == K::kWord || toks_[i + 1].kind == K::kBracket)) {
      i += 2;
    }
    return i;
  }

  bool Statement(std::size_t a, std::size_t b, bool single_if) {
    if (a >= b) return true;
    for (std::size_t k = a; k < b; ++k) {
      if (toks_[k].kind == K::kWord) Case(a, b, k);
    }
    // Parentheses balance within a statement.
    int depth = 0;
    for (std::size_t k = a; k < b; ++k) {
      if (IsOp(toks_[k], "(")) ++depth;
      if (IsOp(toks_[k], ")") && --depth < 0) return false;
    }
    if (depth != 0) return false;
    Tok& head = toks_[a];
    if (head.kind == K::kWord && head.keyword) {
      if (IsWord(head, "Call")) return CallKeyword(a, b);
      if (IsWord(head, "DefBool") || EqualsNoCase(BaseOf(head).substr(0, 3), "Def")) {
        return DefType(a, b);
      }
      Declaration(a, b);
      MarkUnary(a, b);
      return true;
    }
    if (MemberDeclaration(a, b)) {
      MarkUnary(a, b);
      return true;
    }
    if (!CallStatement(a, b)) return false;
    MarkUnary(a, b);
    return true;
  }

  // Dim, Public, Private, Static, Global, Const: an As keeps its column.
  void Declaration(std::size_t a, std::size_t b) {
    std::size_t k = a;
    bool declares = false;
    while (k < b && toks_[k].kind == K::kWord) {
      const Tok& t = toks_[k];
      if (IsWord(t, "Dim") || IsWord(t, "Const")) {
        declares = true;
        break;
      }
      if (IsWord(t, "Public") || IsWord(t, "Private") || IsWord(t, "Static") ||
          IsWord(t, "Global") || IsWord(t, "Friend")) {
        ++k;
        continue;
      }
      if (IsWord(t, "WithEvents")) {
        declares = true;
        break;
      }
      declares = k > a && !t.keyword;  // Private x As Long: the name follows the modifier
      break;
    }
    if (!declares) return;
    int depth = 0;
    for (std::size_t i = k; i < b; ++i) {
      if (IsOp(toks_[i], "(")) ++depth;
      if (IsOp(toks_[i], ")")) --depth;
      if (depth == 0 && IsWord(toks_[i], "As")) toks_[i].keep_col = 2;
    }
  }

  // A member of a Type: name [(bounds)] As type. Its As keeps its column.
  bool MemberDeclaration(std::size_t a, std::size_t b) {
    const Tok& head = toks_[a];
    if (head.kind != K::kWord || head.member) return false;
    std::size_t k = a + 1;
    if (k < b && IsOp(toks_[k], "(")) {
      k = Closing(k, b);
      if (k >= b) return false;
      ++k;
    }
    if (k >= b || !IsWord(toks_[k], "As")) return false;
    toks_[k].keep_col = 2;
    return true;
  }

  bool CallKeyword(std::size_t a, std::size_t b) {
    const std::size_t end = Chain(a + 1, b);
    if (end == a + 1) {
      MarkUnary(a, b);
      return true;
    }
    if (end < b && IsOp(toks_[end], "(")) {
      toks_[end].glue = true;
      const std::size_t close = Closing(end, b);
      if (close == end + 1 && close + 1 == b) {
        toks_[end].drop = true;
        toks_[close].drop = true;
      }
    }
    MarkUnary(a, b);
    return true;
  }

  // A statement that starts with a name: an assignment, or a call without
  // Call whose first argument decides the blank after the name.
  bool CallStatement(std::size_t a, std::size_t b) {
    const std::size_t end = Chain(a, b);
    if (end == a) return true;  // not a name: left to the general rules
    if (end >= b) return true;  // a call without arguments
    Tok& n = toks_[end];
    if (IsOp(n, "=")) return true;
    if (IsOp(n, "(")) {
      const std::size_t close = Closing(end, b);
      if (close >= b) return false;
      if (close + 1 == b) {
        if (close == end + 1) {
          n.glue = true;
        } else {
          n.space = true;
        }
        return true;
      }
      const Tok& m = toks_[close + 1];
      if (IsOp(m, ",")) {
        n.space = true;
        return true;
      }
      if (IsOp(m, "=")) {
        n.glue = true;
        return true;
      }
      if ((IsOp(m, ".") || IsOp(m, "!") || IsOp(m, "(")) && n.gap == 0) {
        n.glue = true;
        return true;
      }
      return false;
    }
    if (IsOp(n, "-") || IsOp(n, "+")) {
      n.unary = true;
      return true;
    }
    if (IsOp(n, ",")) {
      n.space = true;
      return true;
    }
    if (IsOp(n, ".")) {
      n.space = true;  // obj .Member: the member of a With object as argument
      return true;
    }
    if (n.kind == K::kOp && !IsOp(n, "#")) return false;
    return true;
  }

  // DefInt I-J, X-Z: the letters upper case, the dash glued.
  bool DefType(std::size_t a, std::size_t b) {
    for (std::size_t k = a + 1; k < b; ++k) {
      Tok& t = toks_[k];
      if (t.kind == K::kWord) {
        const std::string_view s = Text(t);
        if (s.size() != 1) return false;
        static constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        const char c = s[0];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
        t.spelling = kUpper.substr(static_cast<std::size_t>((c | 0x20) - 'a'), 1);
        t.keyword = false;
      } else if (IsOp(t, "-")) {
        t.glue = true;
        if (k + 1 < b) toks_[k + 1].glue = true;
      } else if (!IsOp(t, ",")) {
        return false;
      }
    }
    return true;
  }

  // ---- Writing ----

  int Spacing(const Tok& p, const Tok& c, int out_col) const {
    auto keep_column = [&]() { return std::max(1, c.col - out_col); };
    if (c.kind == K::kComment || c.keep_col == 1 || p.kind == K::kLabel) return keep_column();
    if (c.kind == K::kSep) return 0;
    if (p.kind == K::kSep || p.colon_after || c.keep_col == 2) {
      return c.gap >= 2 ? keep_column() : 1;
    }
    if (c.glue) return 0;
    if (c.space) return 1;
    if (p.kind == K::kHash) return 0;
    const bool c_list = IsOp(c, ",") || IsOp(c, ";");
    const bool p_list = IsOp(p, ",") || IsOp(p, ";");
    if (c_list) return p_list ? 1 : 0;
    if (p_list) return 1;
    if (IsOp(c, ")") || IsOp(p, "(")) return 0;
    if (p.unary) return 0;
    if (IsOp(c, ":=") || IsOp(p, ":=")) return 0;
    if (IsOp(c, "!") || IsOp(p, "!") || IsOp(p, ".")) return 0;
    if (IsOp(c, ".")) {
      // Glued to what it follows (a.b, Debug.Print, f(1).x); with a blank,
      // a member of the With object.
      const bool glued_to_name = p.kind == K::kWord || p.kind == K::kBracket || IsOp(p, ")");
      return glued_to_name && c.gap == 0 ? 0 : 1;
    }
    if (IsOp(p, "#")) return 0;
    if (IsOp(c, "(")) {
      if (IsOp(p, ")") || p.kind == K::kBracket) return 0;
      if (p.kind == K::kWord) {
        if (p.member) return IsWord(p, "Print") || IsWord(p, "Assert") ? 1 : 0;
        const NameEntry* e = p.entry;
        if (e && (e->flags & kReservedWord) && !(e->flags & kFunctionLike)) return 1;
        if (p.keyword && !(e && (e->flags & kFunctionLike))) return 1;
        return 0;
      }
      return 1;
    }
    return 1;
  }

  // A decimal integer of an Integer's or a Long's size without leading zero
  // or type character: already as the editor writes it.
  static bool PlainInteger(std::string_view s) {
    if (s.empty() || s.size() > 9 || (s[0] == '0' && s.size() > 1)) return false;
    for (char c : s) {
      if (!IsDigit(c)) return false;
    }
    return true;
  }

  void AppendToken(const Tok& t, std::string& line, int& col) {
    std::string_view text = Text(t);
    const std::size_t before = line.size();
    switch (t.kind) {
      case K::kNumber:
        if (PlainInteger(text)) {
          line += text;
        } else if (RenderNumber(text, scratch_)) {
          line += scratch_;
        } else {
          line += text;
        }
        break;
      case K::kOctal:
        if (RenderBareOctal(text.substr(1), scratch_)) {
          line += scratch_;
        } else {
          line += text;
        }
        break;
      case K::kDate:
        if (RenderDate(text, scratch_)) {
          line += scratch_;
        } else {
          line += text;
        }
        break;
      case K::kLabel: {
        std::size_t e = text.size();
        while (e > 0 && (text[e - 1] == ':' || IsBlank(text[e - 1]))) --e;
        line += text.substr(0, e);
        if (t.label_colon) line += ':';
        break;
      }
      case K::kComment:
        if (t.rem) {
          line += "Rem";
          line += text.substr(3);
        } else {
          line += text;
        }
        break;
      default:
        if (!t.spelling.empty()) {
          line += t.spelling;
          if (t.suffix) line += t.suffix;
        } else {
          line += text;
        }
    }
    for (std::size_t i = before; i < line.size(); ++i) col = Advance(line[i], col);
  }

  bool Write(std::vector<std::string>& out) {
    const auto& pieces = *pieces_;
    // The strings are reused from line to line: clearing keeps their room.
    if (out.size() < pieces.size()) out.resize(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) out[i].clear();
    int cur_piece = -1;
    int col = 0;
    const Tok* prev = nullptr;
    for (const Tok& t : toks_) {
      if (t.drop) continue;
      if (t.piece != cur_piece) {
        if (cur_piece >= 0) out[static_cast<std::size_t>(cur_piece)] += " _";
        cur_piece = t.piece;
        std::string& line = out[t.piece];
        const int indent = t.kind == K::kLabel ? 0 : t.col;
        line.assign(static_cast<std::size_t>(indent), ' ');
        col = indent;
        prev = nullptr;
      }
      std::string& line = out[t.piece];
      if (prev) {
        const int blanks = Spacing(*prev, t, col);
        line.append(static_cast<std::size_t>(blanks), ' ');
        col += blanks;
      }
      AppendToken(t, line, col);
      if (t.colon_after) {
        line += ':';
        ++col;
      }
      prev = &t;
    }
    // Pieces after the one where a comment began are comment: as written.
    if (comment_piece_ >= 0) {
      for (std::size_t p = static_cast<std::size_t>(comment_piece_) + 1; p < pieces.size(); ++p) {
        out[p].assign(pieces[p]);
      }
    }
    return true;
  }

  const std::vector<std::string_view>* pieces_ = nullptr;
  std::vector<Tok> toks_;
  int comment_piece_ = -1;
  std::string scratch_;
};

bool OnlyBlanks(std::string_view s) {
  for (char c : s) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

}  // namespace

bool ParseRenderMode(std::string_view text, RenderMode& mode) {
  if (text == "vbe") {
    mode = RenderMode::kVbe;
    return true;
  }
  if (text == "none") {
    mode = RenderMode::kNone;
    return true;
  }
  return false;
}

LineStart StartAfter(std::string_view line, LineStart start) {
  bool in_comment = start == LineStart::kInComment;
  if (!PieceContinues(line, in_comment)) return LineStart::kFresh;
  return in_comment ? LineStart::kInComment : LineStart::kInCode;
}

void RenderLines(std::string* const* lines, std::size_t count, LineStart start,
                 std::vector<bool>* alone) {
  thread_local LineRenderer renderer;
  thread_local std::vector<std::string_view> pieces;
  thread_local std::vector<std::string> out;
  // The code of a continued piece without its continuation mark.
  auto code_of = [](std::string_view line) {
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    line.remove_suffix(1);
    return line;
  };
  if (alone) alone->assign(count, false);
  std::size_t k = 0;
  // The rest of a logical line begun above: as it is.
  while (k < count && start != LineStart::kFresh) {
    start = StartAfter(*lines[k], start);
    ++k;
  }
  while (k < count) {
    pieces.clear();
    bool in_comment = false;
    std::size_t e = k;
    bool continues = true;
    while (e < count && continues) {
      const bool comment_before = in_comment;
      continues = PieceContinues(*lines[e], in_comment);
      // A comment continued by " _" keeps its mark: it is comment text.
      pieces.emplace_back(continues && !in_comment && !comment_before
                              ? code_of(*lines[e])
                              : std::string_view(*lines[e]));
      ++e;
    }
    // A logical line that goes on past the block is not read in part.
    const bool whole = !continues;
    if (alone && whole && e == k + 1) (*alone)[k] = true;
    if (whole && !(pieces.size() == 1 && OnlyBlanks(pieces[0]))) {
      if (renderer.Render(pieces, out)) {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
          if (out[i] != *lines[k + i]) lines[k + i]->assign(out[i]);
        }
      }
    }
    k = e;
  }
}

bool ReindentKeepsRendering(std::string_view rendered, std::string_view text) {
  if (rendered.empty() || rendered.front() != ' ') return false;
  if (rendered.find('\t') != std::string_view::npos ||
      text.find('\t') != std::string_view::npos) {
    return false;
  }
  const auto rest = [](std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view() : s.substr(first);
  };
  return rest(rendered) == rest(text);
}

std::vector<std::string> RenderedLines(std::vector<std::string> lines, LineStart start) {
  std::vector<std::string*> ptrs;
  ptrs.reserve(lines.size());
  for (auto& l : lines) ptrs.push_back(&l);
  RenderLines(ptrs.data(), ptrs.size(), start);
  return lines;
}

}  // namespace trevalo
