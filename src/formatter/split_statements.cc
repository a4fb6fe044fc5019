// Puts statements that share a line, joined by colons, onto lines of their
// own. Only colons that truly end a statement are cut: the colons of string
// and date literals, of named arguments (":="), of line labels and of a
// single-line If statement stay where they are, so the code means the same.
#include <array>
#include <vector>

#include "editor/code_module.h"
#include "editor/procedure_index.h"
#include "formatter/code_scan.h"
#include "formatter/passes.h"
#include "vba/tokens.h"
#include "platform/text.h"
#include "vba/chars.h"

namespace trevalo {

namespace {

// Words that the language reads as a statement of their own when a colon
// follows them at the start of a line. Any other name there followed by ":" is
// taken for a line label ("Retry:"). A label's colon is never cut, so taking
// a doubtful word such as Beep for a label only leaves its line as it was,
// while taking a label for a statement would turn it into a call.
constexpr std::array<std::string_view, 9> kStatementWords = {
    "Do", "Else", "End", "Loop", "Next", "Resume", "Return", "Stop", "Wend"};


// A colon that ends a statement unless the context says otherwise: outside
// literals and not the colon of a named argument.
bool IsColon(std::string_view code, const std::vector<bool>& outside, std::size_t i) {
  return outside[i] && code[i] == ':' && !(i + 1 < code.size() && code[i + 1] == '=');
}

// When a line label (a name that is not a statement word, or a line number)
// stands at `pos`, followed by blanks and a colon: the colon's offset.
std::size_t LabelColon(std::string_view code, const std::vector<bool>& outside,
                       std::size_t pos) {
  constexpr auto none = std::string_view::npos;
  std::size_t i = pos;
  if (i < code.size() && IsWordStart(code[i])) {
    while (i < code.size() && IsWordByte(code[i])) ++i;
    const std::string_view word = code.substr(pos, i - pos);
    for (std::string_view w : kStatementWords) {
      if (word == w) return none;
    }
  } else if (i < code.size() && IsDigit(code[i])) {
    while (i < code.size() && IsDigit(code[i])) ++i;
  } else {
    return none;
  }
  while (i < code.size() && (code[i] == ' ' || code[i] == '\t')) ++i;
  return i < code.size() && IsColon(code, outside, i) ? i : none;
}

// True when a name that could be a label (no keyword of the language)
// stands at `pos` and only the continuation mark follows it on its line: its
// colon, if any, is on a line below.
bool NameEndsLine(std::string_view code, std::size_t pos) {
  if (pos >= code.size() || !IsWordStart(code[pos])) return false;
  std::size_t i = pos;
  while (i < code.size() && IsWordByte(code[i])) ++i;
  if (IsVbaKeyword(code.substr(pos, i - pos))) return false;
  while (i < code.size() && (code[i] == ' ' || code[i] == '\t')) ++i;
  return code.substr(i) == "_";
}

// True when the statement declares a procedure or ends one.
bool BoundsProcedure(std::string_view statement) {
  return IsProcedureEnd(statement) || ParseProcedureDeclaration(statement, nullptr, nullptr);
}

// True when the statement is an If statement: the word If (any letter case,
// as the language reads it) with no name character after it.
bool StartsWithIf(std::string_view statement) {
  return statement.size() >= 2 && (statement[0] | 0x20) == 'i' && (statement[1] | 0x20) == 'f' &&
         (statement.size() == 2 || !IsWordByte(statement[2]));
}

// True when `piece`, put first on a line of its own, would read as a line
// label: a number, or a name (no keyword) and a colon. For the last piece of
// the line, a name alone before the continuation mark counts when the code
// below goes on with a colon.
bool ReadsAsLabel(const CodeModule& module, long line, std::string_view piece, bool last) {
  std::size_t pos = 0;
  while (pos < piece.size() && (piece[pos] == ' ' || piece[pos] == '\t')) ++pos;
  if (pos >= piece.size()) return false;
  if (IsDigit(piece[pos])) return true;
  if (!IsWordStart(piece[pos])) return false;
  std::size_t i = pos;
  while (i < piece.size() && IsWordByte(piece[i])) ++i;
  if (IsVbaKeyword(piece.substr(pos, i - pos))) return false;
  while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t')) ++i;
  if (i < piece.size() && piece[i] == ':') return !(i + 1 < piece.size() && piece[i + 1] == '=');
  if (!last || piece.substr(i) != "_") return false;
  for (long next = line + 1; next <= module.CountOfLines(); ++next) {
    const std::string rest = text::Trim(qv_SplitComment(module.Line(next)).code);
    if (rest == "_") continue;
    return text::StartsWith(rest, ":") && !text::StartsWith(rest, ":=");
  }
  return false;
}

// Leaves out the cuts after which a line would begin with what reads as a
// line label, until none is left (leaving a cut out only joins pieces).
void KeepLabelsOut(const CodeModule& module, long line, std::string_view code,
                   std::vector<std::size_t>& colons) {
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t k = 0; k < colons.size(); ++k) {
      const std::size_t from = colons[k] + 1;
      const bool last = k + 1 == colons.size();
      const std::size_t to = last ? code.size() : colons[k + 1];
      if (ReadsAsLabel(module, line, code.substr(from, to - from), last)) {
        colons.erase(colons.begin() + static_cast<long>(k));
        changed = true;
        break;
      }
    }
  }
}

// The rest of the logical line from `pos` of line `line`, continuation lines
// joined as the keyword indentation joins them.
std::string LogicalRest(const CodeModule& module, long line, std::string_view code,
                        std::size_t pos) {
  std::string rest(code.substr(pos));
  for (long next = line + 1; text::EndsWith(rest, " _") && next <= module.CountOfLines();
       ++next) {
    rest.pop_back();
    rest += qv_SplitComment(module.Line(next)).code;
  }
  return rest;
}

// Offsets of the colons of line `line`'s code part that end a statement and
// may be cut, before the label check. The statement may have begun on lines
// above, so the walk starts at the first line of the logical line.
std::vector<std::size_t> CandidateColons(const CodeModule& module, long line) {
  long top = line;
  while (top > 1 && ContinuesCode(module, top - 1)) --top;

  std::vector<std::size_t> colons;
  bool at_statement_start = true;
  bool first_statement = true;
  bool label_colon_below = false;  // a label's name ended a line above
  for (long l = top; l <= line; ++l) {
    const std::string code = qv_SplitComment(module.Line(l)).code;
    const std::vector<bool> outside = OutsideLiterals(code);
    std::size_t pos = 0;
    if (label_colon_below) {
      while (pos < code.size() && (code[pos] == ' ' || code[pos] == '\t')) ++pos;
      if (code.substr(pos) == "_") continue;  // a line of the mark alone
      label_colon_below = false;
      if (pos < code.size() && IsColon(code, outside, pos)) ++pos;  // the label's own colon
    }
    while (pos < code.size()) {
      if (at_statement_start) {
        while (pos < code.size() && (code[pos] == ' ' || code[pos] == '\t')) ++pos;
        if (pos >= code.size() || code.substr(pos) == "_") break;
        if (first_statement) {
          first_statement = false;
          const std::size_t label = LabelColon(code, outside, pos);
          if (label != std::string_view::npos) {
            pos = label + 1;
            continue;
          }
          if (NameEndsLine(code, pos)) {
            label_colon_below = true;
            break;
          }
        }
        const std::string rest = LogicalRest(module, l, code, pos);
        if (StartsWithRem(rest)) return colons;  // the rest of the line is comment
        if (StartsWithIf(rest)) {
          // After the If, every colon belongs to it: a block If ends its line
          // with Then, and in a single-line If the colons after Then are
          // its own.
          return colons;
        }
        at_statement_start = false;
      }
      while (pos < code.size() && !IsColon(code, outside, pos)) ++pos;
      if (pos < code.size()) {
        // Colons that stay uncut: one with only the continuation mark after
        // it (cutting would leave a line of nothing but " _"); one whose
        // statement before it is or ends in the mark (cut off, that line
        // would go on in the next one); one before a statement that would
        // read as a line label first on a line (KeepLabelsOut, below); and
        // one before a procedure's declaration or End statement: the editor
        // starts and ends procedures only at lines that begin with them, so
        // cutting there would move a procedure's bounds, and the undo
        // snapshot would no longer fit it.
        const std::size_t piece_from = colons.empty() ? 0 : colons.back() + 1;
        const std::string piece = text::Trim(code.substr(piece_from, pos - piece_from));
        if (l == line && text::Trim(code.substr(pos + 1)) != "_" &&
            piece != "_" && !text::EndsWith(piece, " _") &&
            !BoundsProcedure(text::Trim(code.substr(pos + 1)))) {
          colons.push_back(pos);
        }
        at_statement_start = true;
        ++pos;
      }
    }
  }
  return colons;
}

// The colons of line `line` to cut at.
std::vector<std::size_t> SeparatingColons(const CodeModule& module, long line) {
  std::vector<std::size_t> colons = CandidateColons(module, line);
  KeepLabelsOut(module, line, qv_SplitComment(module.Line(line)).code, colons);
  return colons;
}

}  // namespace

void qv_SplitStatements(const std::string& name, long line) {
  auto start = StartPass(name, line);
  if (!start || !PassSwitchedOn(*start->settings, "chkOTsplit")) return;
  CodeModule& module = ModuleInActiveProject(name);
  long end = start->proc.LastLine;
  for (long l = start->proc.FirstLine; l <= end; ++l) {
    if (ContinuesComment(module, l)) continue;
    const std::string s = module.Line(l);
    const SplitLine parts = qv_SplitComment(s);
    // A Rem line is a comment to its end: nothing in it is cut or rejoined.
    if (parts.code.find(':') == std::string::npos || StartsWithRem(parts.code)) continue;

    const std::vector<std::size_t> colons = SeparatingColons(module, l);
    const std::string ind = text::Blanks(static_cast<long>(text::Indentation(s)));
    const std::string_view code = parts.code;
    const long m = static_cast<long>(colons.size());
    module.DeleteLines(l, 1);
    std::size_t from = 0;
    for (long i = 0; i <= m; ++i) {
      const std::size_t to = i < m ? colons[i] : code.size();
      std::string text = ind + text::Trim(code.substr(from, to - from));
      if (i == m) text += parts.comment;
      module.InsertLines(l + i, text);
      from = to + 1;
    }
    l += m;
    end += m;
  }
}

}  // namespace trevalo
