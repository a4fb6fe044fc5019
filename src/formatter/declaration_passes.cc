// The declaration passes: one variable per Dim statement, and the As clauses
// of the Dim statements aligned in one column.
#include <algorithm>
#include <vector>

#include "editor/code_module.h"
#include "formatter/code_scan.h"
#include "formatter/passes.h"
#include "platform/text.h"

namespace trevalo {

namespace {

bool IsDeclaration(std::string_view code) { return text::StartsWith(code, "Dim "); }

// Where the Dim statement of `code` ends: at its first separating colon, or
// at the end of the code. A named argument's ":=" ends nothing.
std::size_t DimStatementEnd(std::string_view code, const std::vector<bool>& outside) {
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (outside[i] && code[i] == ':' && !(i + 1 < code.size() && code[i + 1] == '=')) return i;
  }
  return code.size();
}

// Offsets of the ", " that separate variables: outside literals and outside
// parentheses, so array bounds such as m(1 To 2, 1 To 3) stay whole.
std::vector<std::size_t> VariableSeparators(std::string_view code, std::size_t end,
                                            const std::vector<bool>& outside) {
  std::vector<std::size_t> cuts;
  int depth = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (!outside[i]) continue;
    if (code[i] == '(') {
      ++depth;
    } else if (code[i] == ')') {
      depth = std::max(0, depth - 1);
    } else if (depth == 0 && code[i] == ',' && i + 1 < end && code[i + 1] == ' ') {
      cuts.push_back(i);
    }
  }
  return cuts;
}

// Offsets of every As keyword standing as a whole word (a blank before and
// after) outside literals.
std::vector<std::size_t> AsKeywords(std::string_view code) {
  const std::vector<bool> outside = OutsideLiterals(code);
  std::vector<std::size_t> found;
  for (std::size_t i = 1; i + 2 < code.size(); ++i) {
    if (code[i] == 'A' && code[i + 1] == 's' && outside[i] && code[i - 1] == ' ' &&
        code[i + 2] == ' ') {
      found.push_back(i);
    }
  }
  return found;
}

// A declaration that goes on in the next line and has no As yet keeps its
// line end: blanks after its " _" would end the statement there.
bool KeepsItsEnd(std::string_view code, const std::vector<std::size_t>& as) {
  return as.empty() && text::EndsWith(code, " _");
}

}  // namespace

void qv_OneVarPerDim(const std::string& name, long line) {
  auto start = StartPass(name, line);
  if (!start || !PassSwitchedOn(*start->settings, "chkOTdim_cr")) return;
  CodeModule& module = ModuleInActiveProject(name);
  long end = start->proc.LastLine;
  for (long l = start->proc.FirstLine; l <= end; ++l) {
    // A line that goes on from the line above is not a statement's start,
    // whatever word it begins with.
    if (ContinuesComment(module, l) || (l > 1 && ContinuesCode(module, l - 1))) continue;
    const std::string s = module.Line(l);
    const SplitLine parts = qv_SplitComment(s);
    const std::string& code = parts.code;
    if (!IsDeclaration(code)) continue;
    const std::vector<bool> outside = OutsideLiterals(code);
    const std::size_t dim_end = DimStatementEnd(code, outside);
    const std::vector<std::size_t> cuts = VariableSeparators(code, dim_end, outside);
    if (cuts.empty()) continue;

    const std::string ind = text::Blanks(static_cast<long>(text::Indentation(s)));
    std::vector<std::string> lines = {ind + code.substr(0, cuts[0])};
    const long k = static_cast<long>(cuts.size());
    for (long i = 1; i <= k; ++i) {
      const std::size_t from = cuts[i - 1] + 2;
      // The last piece keeps whatever followed the Dim statement on the line.
      const std::size_t to = i < k ? cuts[i] : code.size();
      lines.push_back(ind + "Dim " + code.substr(from, to - from));
    }
    lines.back() += parts.comment;
    // A new line other than the last that ends in " _" would go on in the
    // next one: such a declaration stays as it is.
    if (std::any_of(lines.begin(), lines.end() - 1,
                    [](const std::string& t) { return CodeLineContinues(t); })) {
      continue;
    }
    module.DeleteLines(l, 1);
    for (long i = 0; i <= k; ++i) module.InsertLines(l + i, lines[i]);
    l += k;
    end += k;
  }
}

void qv_AlignAs(const std::string& name, long line) {
  auto start = StartPass(name, line);
  if (!start || !PassSwitchedOn(*start->settings, "chkOTdim_as")) return;
  CodeModule& module = ModuleInActiveProject(name);
  const long first = start->proc.FirstLine;
  const long last = start->proc.LastLine;

  std::size_t width = 0;
  for (long l = first; l <= last; ++l) {
    if (ContinuesComment(module, l)) continue;
    const std::string code = qv_SplitComment(module.Line(l)).code;
    if (!IsDeclaration(code)) continue;
    const std::vector<std::size_t> as = AsKeywords(code);
    if (KeepsItsEnd(code, as)) continue;
    const std::string head = as.empty() ? code : code.substr(0, as[0]);
    width = std::max(width, text::Length(text::Trim(head)));
  }

  for (long l = first; l <= last; ++l) {
    if (ContinuesComment(module, l)) continue;
    const std::string s = module.Line(l);
    const SplitLine parts = qv_SplitComment(s);
    const std::string& code = parts.code;
    if (!IsDeclaration(code)) continue;
    const std::vector<std::size_t> as = AsKeywords(code);
    if (KeepsItsEnd(code, as)) continue;

    std::string head = text::RTrim(as.empty() ? std::string_view(code)
                                              : std::string_view(code).substr(0, as[0]));
    head += text::Blanks(static_cast<long>(width) - static_cast<long>(text::Length(head)));
    std::string joined = head;
    for (std::size_t i = 0; i < as.size(); ++i) {
      const std::size_t from = as[i] + 2;
      const std::size_t to = i + 1 < as.size() ? as[i + 1] : code.size();
      // One blank on each side of As, whatever stood there: anything else
      // would add blanks at every run.
      joined += " As " + text::Trim(std::string_view(code).substr(from, to - from));
    }
    const std::string rewritten =
        text::Blanks(static_cast<long>(text::Indentation(s))) + joined + parts.comment;
    const std::size_t limit = std::max<std::size_t>(kMaxLineChars, text::Length(s));
    if (text::Length(rewritten) > limit) continue;  // cannot align within the line limit
    module.ReplaceLine(l, rewritten);
  }
}

}  // namespace trevalo
