// The comment passes: delete every comment, move the comments that end code
// lines onto lines of their own, and indent the comment-only lines.
#include <algorithm>
#include <limits>
#include <vector>

#include "editor/code_module.h"
#include "editor/procedure_index.h"
#include "formatter/code_scan.h"
#include "formatter/passes.h"
#include "platform/text.h"

namespace trevalo {

namespace {

constexpr auto npos = std::string_view::npos;

}  // namespace

void qv_DeleteComments(const std::string& name, long line) {
  auto start = StartPass(name, line);
  if (!start || !PassSwitchedOn(*start->settings, "chkCM_del")) return;
  CodeModule& module = ModuleInActiveProject(name);
  const long first = start->proc.FirstLine;
  const long last = start->proc.LastLine;

  // Which lines are carried-over comment is decided before anything is cut:
  // cutting a comment that ends in " _" would turn the lines below it to code.
  std::vector<bool> carried;
  for (long l = first; l <= last; ++l) carried.push_back(ContinuesComment(module, l));

  // A comment that goes on past the procedure's end stays whole: cutting its
  // head would make its tail, in the next procedure, read as code.
  long stop = last + 1;
  if (last < module.CountOfLines() && ContinuesComment(module, last + 1)) {
    long head = last;
    while (head >= first && carried[head - first]) --head;
    stop = std::max(head, first);
  }

  // A Rem comment is not one this pass deletes: it stays whole, with the
  // lines it carries on to.
  long head = first;
  while (head > 1 && ContinuesComment(module, head)) --head;
  bool rem_head = StartsWithRem(text::LTrim(module.Line(head)));
  for (long l = first; l < stop; ++l) {
    const std::string& text = module.Line(l);
    if (carried[l - first]) {
      if (!text.empty() && !rem_head) module.ReplaceLine(l, "");
      continue;
    }
    rem_head = StartsWithRem(text::LTrim(text));
    if (rem_head) continue;
    const std::string trimmed = text::Trim(text);
    const std::size_t p = CommentStart(trimmed);
    if (p == npos) continue;
    const std::string cut = trimmed.substr(0, p);
    // Code that ends in " _" before its comment would go on in the next line
    // once the comment is gone: such a line keeps its comment.
    if (CodeLineContinues(cut) && !EndsInContinuation(trimmed)) continue;
    module.ReplaceLine(l, cut);
  }
}

void qv_MoveComments(const std::string& name, long line) {
  auto start = StartPass(name, line);
  if (!start) return;
  enum class Mode { kNone, kUp, kDown } mode = Mode::kNone;
  for (const SettingEntry& entry : start->settings->split) {
    if (entry.key != "optCMon") continue;
    if (entry.value == "optCMon_non") return;
    if (entry.value == "optCMon_up") mode = Mode::kUp;
    if (entry.value == "optCMon_down") mode = Mode::kDown;
  }
  if (mode == Mode::kNone) return;

  CodeModule& module = ModuleInActiveProject(name);
  const long first = start->proc.FirstLine;
  long end = start->proc.LastLine;
  for (long l = first; l <= end;) {
    if (ContinuesComment(module, l)) {
      ++l;
      continue;
    }
    const std::string s = module.Line(l);
    const std::size_t p = CommentStart(s);
    if (p == npos || text::Trim(s.substr(0, p)).empty() ||
        EndsInContinuation(s) || StartsWithRem(text::LTrim(s))) {
      // No comment, a comment-only line, a comment that goes on in the
      // lines below (moving it would turn its tail into code), or a Rem
      // comment, whose apostrophes are its own text.
      ++l;
      continue;
    }
    const std::string code = s.substr(0, p);
    const std::string comment = s.substr(p);
    // Code ending in " _" would go on in the next line without its comment.
    if (CodeLineContinues(code)) {
      ++l;
      continue;
    }
    const long ind = static_cast<long>(text::Indentation(code));
    if (mode == Mode::kDown && l == end && end < module.CountOfLines()) {
      // Below the End line the comment would belong to the next procedure,
      // out of reach of this one's undo: it stays where it is.
      ++l;
      continue;
    }
    if (mode == Mode::kDown) {
      module.ReplaceLine(l, code);
      module.InsertLines(l + 1, text::Blanks(ind) + comment);
    } else {
      long first_of_statement = l;
      while (first_of_statement > first && ContinuesCode(module, first_of_statement - 1)) {
        --first_of_statement;
      }
      if (first_of_statement == first && first > 1 &&
          !IsProcedureEnd(qv_SplitComment(module.Line(first - 1)).code)) {
        // The procedure above never ended, so a line put above this one's
        // first line would belong to it: the comment stays where it is.
        ++l;
        continue;
      }
      if (first_of_statement == l) {
        module.ReplaceLine(l, text::Blanks(ind) + comment);
        module.InsertLines(l + 1, code);
      } else {
        // A comment between two lines of one statement would cut it in two,
        // so it goes above the statement, indented like its first line.
        const long limit = std::max<long>(kMaxLineChars, text::Length(s));
        const long above =
            FitIndent(text::Indentation(module.Line(first_of_statement)), comment, limit);
        module.ReplaceLine(l, code);
        module.InsertLines(first_of_statement, text::Blanks(above) + comment);
      }
    }
    // The line that carried the comment now stands at l + 1 either way.
    l += 2;
    ++end;
  }
}

namespace {

// A line with code in it; carried-over comment text is not code.
bool HoldsCode(const CodeModule& module, long line) {
  return !ContinuesComment(module, line) && !qv_SplitComment(module.Line(line)).code.empty();
}

long long AddClamped(long long a, long long b) {
  constexpr long long kMax = std::numeric_limits<long>::max();
  constexpr long long kMin = std::numeric_limits<long>::min();
  return std::clamp(a + b, kMin, kMax);
}

}  // namespace

void qv_IndentCommentLines(const std::string& name, long line) {
  auto start = StartPass(name, line);
  if (!start) return;
  enum class Mode { kNone, kPreceding, kFollowing, kConstant } mode = Mode::kConstant;
  long n = 0;
  for (const SettingEntry& entry : start->settings->split) {
    if (entry.key == "optCMoff") {
      if (entry.value == "optCMoff_non") mode = Mode::kNone;
      if (entry.value == "optCMoff_up") mode = Mode::kPreceding;
      if (entry.value == "optCMoff_down") mode = Mode::kFollowing;
      if (entry.value == "optCMoff_const") mode = Mode::kConstant;
    } else if (entry.key == "cboCMoff_num") {
      n = text::LeadingNumber(entry.value);
    }
  }
  if (mode == Mode::kNone) return;

  CodeModule& module = ModuleInActiveProject(name);
  const long first = start->proc.FirstLine;
  const long last = start->proc.LastLine;
  const long count = module.CountOfLines();
  for (long l = first; l <= last; ++l) {
    const std::string s = module.Line(l);
    std::string c;
    if (ContinuesComment(module, l)) {
      c = text::Trim(s);
    } else {
      SplitLine parts = qv_SplitComment(s);
      if (!parts.code.empty()) continue;
      c = std::move(parts.comment);
    }

    long long ind = 0;
    if (mode == Mode::kConstant) {
      ind = n;
    } else {
      const long step = mode == Mode::kPreceding ? -1 : 1;
      const long next = l + step;
      // At the module's first or last line there is no neighbour to ask.
      if (next >= 1 && next <= count) {
        long j = next;
        for (;;) {
          if (HoldsCode(module, j)) {
            ind = AddClamped(static_cast<long long>(text::Indentation(module.Line(j))), n);
            break;
          }
          const bool range_done = step < 0 ? j <= first : j >= last;
          const bool module_done = step < 0 ? j <= 1 : j >= count;
          if (range_done || module_done) {
            ind = static_cast<long long>(text::Indentation(module.Line(next)));
            break;
          }
          j += step;
        }
      }
    }
    const long limit = std::max<long>(kMaxLineChars, text::Length(s));
    long blanks = FitIndent(ind, c, limit);
    // A lone underscore carries a comment on only with a blank before it, so
    // such a line keeps having one, or having none.
    if (c == "_") blanks = text::StartsWith(s, " ") ? std::max(blanks, 1L) : 0;
    module.ReplaceLine(l, text::Blanks(blanks) + c);
  }
}

}  // namespace trevalo
