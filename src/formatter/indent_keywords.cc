// Re-indents a procedure by the user's keyword table: each keyword's class
// moves the indentation level of its own line and of the lines after it.
#include <algorithm>
#include <optional>
#include <string_view>

#include "editor/code_module.h"
#include "formatter/code_scan.h"
#include "formatter/locator.h"
#include "formatter/passes.h"
#include "formatter/statement.h"
#include "platform/text.h"
#include "settings/settings_file.h"

namespace trevalo {

namespace {

// Views into the settings, which the pass holds while it runs.
struct KeywordRow {
  std::string_view keyword;
  std::string_view class_code;
};

// True when the code is the keyword itself or begins with it and a blank
// (code + " " begins with keyword + " "), tested without building either
// text: this runs for every keyword on every line.
bool Matches(std::string_view code, std::string_view keyword) {
  return code.size() >= keyword.size() && code.compare(0, keyword.size(), keyword) == 0 &&
         (code.size() == keyword.size() || code[keyword.size()] == ' ');
}

// Applies a class to the current level; returns the line's own level.
long ApplyClass(std::string_view code, long& current, long previous_line_level) {
  if (code == "C0Ninc1") {
    current = 1;
    return 0;
  }
  if (code == "CcNinc1") return current++;
  if (code == "CcNinc2") {
    const long own = current;
    current += 2;
    return own;
  }
  if (code == "Cdec1Nc") return current - 1;
  if (code == "Cdec1Ndec1") return --current;
  if (code == "Cdec2Ndec2") return current -= 2;
  return previous_line_level;
}

// The indentation written for a level: none below level 0, and never so much
// that the line grows past what the editor accepts.
std::string IndentFor(long unit, long level, const std::string& rest) {
  if (level <= 0 || unit <= 0) return {};
  const long room = std::max(0L, kMaxLineChars - static_cast<long>(text::Length(rest)));
  const long wanted = level > room / unit ? room : unit * level;
  return text::Blanks(std::min(wanted, room));
}

// The indentation of a line whose text after the blanks is `rest` and that
// stood as `raw`. A lone underscore goes on in the next line only with a
// blank before it, so such a line keeps having one, or having none.
std::string IndentOfLine(long unit, long level, const std::string& rest, const std::string& raw) {
  std::string indent = IndentFor(unit, level, rest);
  if (rest == "_") {
    if (!text::StartsWith(raw, " ")) {
      indent.clear();
    } else if (indent.empty()) {
      indent.assign(1, ' ');
    }
  }
  return indent;
}

}  // namespace

void qv_IndentKeywords(const std::string& name, long line) {
  if (!qv_ModuleProcInfo(name, line)) return;
  const long first_line = ModuleProcInfo.FirstLine;
  const long last_line = ModuleProcInfo.LastLine;

  const std::shared_ptr<const UserSettings> settings = qv_UserSettings();
  if (!settings) return;
  std::vector<KeywordRow> table;
  table.reserve(settings->split.size());
  long unit = 0;
  for (const SettingEntry& e : settings->split) {
    if (text::StartsWith(e.key, "key_")) {
      table.push_back({std::string_view(e.key).substr(4), e.value});
    } else if (e.key == "cboOTind_num") {
      unit = std::max(0L, text::LeadingNumber(e.value));
    }
  }

  CodeModule& module = ModuleInActiveProject(name);
  long current = 0;
  long level = 0;
  bool previous_continues = false;
  bool comment_continues = false;
  for (long l = first_line; l <= last_line; ++l) {
    const std::string& raw = module.Line(l);
    if (comment_continues) {
      // The comment of the line above goes on here: this is comment text, so
      // it keeps the level of the line before and no keyword is looked for.
      // Whether it goes on is read from the line as it stands: a line of a
      // blank and an underscore goes on, though trimmed it is a lone "_".
      const std::string rest = text::Trim(raw);
      comment_continues = EndsInContinuation(raw);
      previous_continues = false;
      module.ReplaceLine(l, IndentOfLine(unit, level, rest, raw) + rest);
      continue;
    }
    const SplitLine split = qv_SplitComment(raw);
    const std::string& code = split.code;
    const bool has_comment = !split.comment.empty() || StartsWithRem(code);
    const bool continues = !has_comment && CodeLineContinues(raw);

    if (previous_continues) {
      level = current;  // a statement's later lines stay with its first line
    } else {
      // Only an If needs its whole statement read, to see where it ends.
      if (text::StartsWith(code, "If ") &&
          !text::EndsWith(JoinStatement(module, l, JoinParts::kCodeParts).text, " Then")) {
        level = current;  // a single-line If opens no block
      } else {
        const auto row = std::find_if(table.begin(), table.end(),
                                      [&](const KeywordRow& r) { return Matches(code, r.keyword); });
        level = row == table.end() ? current : ApplyClass(row->class_code, current, level);
      }
    }

    // A Rem line is comment to its end: an apostrophe in it is its own text,
    // and the blanks before it stay.
    const std::string rest = StartsWithRem(code) ? text::Trim(raw) : code + split.comment;
    module.ReplaceLine(l, IndentOfLine(unit, level, rest, raw) + rest);
    previous_continues = continues;
    comment_continues = has_comment && EndsInContinuation(raw);
  }
}

}  // namespace trevalo
