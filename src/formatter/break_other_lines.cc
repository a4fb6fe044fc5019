// Wraps statements longer than the column count into continuation lines.
#include <optional>

#include "editor/code_module.h"
#include "formatter/locator.h"
#include "formatter/passes.h"
#include "formatter/statement.h"
#include "platform/text.h"
#include "settings/settings_file.h"

namespace trevalo {

std::vector<std::string> qv_WrapLine(std::string_view text, long columns) {
  const SplitLine split = qv_SplitComment(text);
  const long ind = static_cast<long>(text::Indentation(text));
  const std::string indent = text::Blanks(ind);
  // A literal keeps its blanks: breaking inside it would change the string.
  const std::vector<std::string> words = SplitOutsideLiterals(split.code, " ");

  std::vector<std::string> out;
  std::string current;     // the words of the line being filled, joined
  long current_chars = 0;  // its length in characters
  bool empty = true;
  for (const std::string& word : words) {
    const long w = static_cast<long>(text::Length(word));
    // The editor takes at most kMaxContinuations continuation lines, so the
    // last allowed line keeps whatever words remain.
    const bool last_allowed = static_cast<long>(out.size()) == kMaxContinuations;
    if (!empty && !last_allowed && ind + current_chars + w >= columns) {
      out.push_back(indent + current + " _");
      current.clear();
      current_chars = 0;
      empty = true;
    }
    // A word too long even for an empty line still gets one of its own, so
    // wrapping always ends.
    if (!empty) {
      current += ' ';
      ++current_chars;
    }
    current += word;
    current_chars += w;
    empty = false;
  }
  out.push_back(indent + current + split.comment);
  return out;
}

namespace {

enum class OtherLinesMode { kNone, kSelect, kAll };

// Replaces lines [line, line + count) with `lines`, one line per call; a
// statement that would only be written back as it stands is left alone.
void Rewrite(CodeModule& module, long line, long count, const std::vector<std::string>& lines) {
  if (module.RewriteKeepsLines(line, count, lines)) return;
  module.DeleteLines(line, count);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    module.InsertLines(line + static_cast<long>(k), lines[k]);
  }
}

}  // namespace

void qv_BreakOtherLines(const std::string& name, long line) {
  if (!qv_ModuleProcInfo(name, line)) return;
  const long body_line = ModuleProcInfo.BodyLine;
  const long last_line = ModuleProcInfo.LastLine;

  const std::shared_ptr<const UserSettings> settings = qv_UserSettings();
  if (!settings) return;
  bool skip_first_line = false;
  long columns = 0;
  OtherLinesMode mode = OtherLinesMode::kNone;
  for (const SettingEntry& e : settings->split) {
    if (e.key == "optCRprc1") {
      if (e.value == "optCRprc1_hikisu" || e.value == "optCRprc1_non") skip_first_line = true;
      if (e.value == "optCRprc1_oth") skip_first_line = false;
    } else if (e.key == "cboCR") {
      columns = text::LeadingNumber(e.value);
    } else if (e.key == "optCRoth") {
      if (e.value == "optCRoth_non") return;
      if (e.value == "optCRoth_select") mode = OtherLinesMode::kSelect;
      if (e.value == "optCRoth_all") mode = OtherLinesMode::kAll;
    }
  }
  if (mode == OtherLinesMode::kNone) return;

  CodeModule& module = ModuleInActiveProject(name);
  long l = body_line;
  long added = 0;
  while (l <= last_line + added && l <= module.CountOfLines()) {
    if (l == body_line && skip_first_line) {
      while (l <= module.CountOfLines() && CodeLineContinues(module.Line(l))) ++l;
      ++l;
      continue;
    }
    const JoinedStatement s = JoinStatement(module, l, JoinParts::kWholeLines);
    const std::string code = qv_SplitComment(module.Line(l)).code;
    if (code.empty() || StartsWithRem(code)) {
      // A comment-only line (a Rem line too) takes the lines that continue
      // its comment with it: they are comment text, never code to wrap.
      l += s.continuations + 1;
      continue;
    }
    const long i = s.continuations;
    const bool too_long = static_cast<long>(text::Length(s.text)) > columns;
    const bool rewrite = mode == OtherLinesMode::kSelect ? (i == 0 && too_long) : (too_long || i > 0);
    if (!rewrite) {
      l += i + 1;
      continue;
    }
    const std::vector<std::string> lines = qv_WrapLine(s.text, columns);
    if (!FitsLineLimit(lines, s.longest_line)) {
      // Joining would make a line the editor refuses: leave the statement.
      l += i + 1;
      continue;
    }
    const long m = static_cast<long>(lines.size());
    Rewrite(module, l, i + 1, lines);
    added += m - i - 1;
    l += m;
  }
}

}  // namespace trevalo
