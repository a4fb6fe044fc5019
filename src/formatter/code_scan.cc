// Shared scans of code lines.
#include "formatter/code_scan.h"

#include <algorithm>

#include "editor/code_module.h"
#include "platform/text.h"
#include "vba/chars.h"

namespace trevalo {

std::size_t CommentStart(std::string_view text) {
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      in_string = !in_string;
    } else if (text[i] == '\'' && !in_string) {
      return i;
    }
  }
  return std::string_view::npos;
}

bool EndsInContinuation(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text::EndsWith(text, " _");
}

bool ContinuesComment(const CodeModule& module, long line) {
  if (line <= 1 || line > module.CountOfLines()) return false;
  // Only a run of lines ending in " _" can carry a comment down; the run's top
  // line starts fresh, so walking down from it tells which lines are comment.
  long top = line - 1;
  if (!EndsInContinuation(module.Line(top))) return false;
  while (top > 1 && EndsInContinuation(module.Line(top - 1))) --top;
  bool in_comment = false;
  for (long j = top; j < line; ++j) {
    // Every line of the run ends in " _": once a comment is open it stays open.
    if (!in_comment) {
      const std::string& text = module.Line(j);
      in_comment = CommentStart(text) != std::string_view::npos || StartsWithRem(text::LTrim(text));
    }
  }
  return in_comment;
}

bool ContinuesCode(const CodeModule& module, long line) {
  if (ContinuesComment(module, line)) return false;
  // The whole line counts: a line of a blank and an underscore goes on, and
  // a line with a comment after its code does not.
  const std::string& raw = module.Line(line);
  if (CommentStart(raw) != std::string_view::npos || StartsWithRem(text::LTrim(raw))) return false;
  return CodeLineContinues(raw);
}

namespace {


// Length of the date literal whose opening "#" stands at `at`, or 0. Only the
// characters the editor writes in date and time literals may stand inside, so
// file numbers (#1, x) and type suffixes (a#) are not taken for dates.
std::size_t DateLiteralLength(std::string_view code, std::size_t at) {
  if (at > 0 && IsWordByte(code[at - 1])) return 0;
  const std::size_t close = code.find('#', at + 1);
  if (close == std::string_view::npos || close == at + 1) return 0;
  bool digit = false;
  for (std::size_t i = at + 1; i < close; ++i) {
    const char c = code[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (std::string_view("/:-. \tAPMapm").find(c) == std::string_view::npos) {
      return 0;
    }
  }
  return digit ? close - at + 1 : 0;
}

}  // namespace

std::vector<bool> OutsideLiterals(std::string_view code) {
  std::vector<bool> outside(code.size(), true);
  bool in_string = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] == '"') {
      in_string = !in_string;
      outside[i] = false;
    } else if (in_string) {
      outside[i] = false;
    } else if (code[i] == '#') {
      const std::size_t n = DateLiteralLength(code, i);
      if (n > 0) {
        std::fill(outside.begin() + i, outside.begin() + i + n, false);
        i += n - 1;
      }
    } else if (code[i] == '[') {
      // A bracketed name ([Sheet 1], [A1:B2]) is one name, blanks and all;
      // quotes and apostrophes have no place in one.
      const std::size_t close = code.find_first_of("]\"'", i + 1);
      if (close != std::string_view::npos && code[close] == ']') {
        std::fill(outside.begin() + i, outside.begin() + close + 1, false);
        i = close;
      }
    }
  }
  return outside;
}

long FitIndent(long long ind, std::string_view rest, long limit) {
  const long long room = static_cast<long long>(limit) - static_cast<long long>(text::Length(rest));
  return static_cast<long>(std::max(0LL, std::min(ind, room)));
}

std::optional<PassStart> StartPass(const std::string& name, long line) {
  if (!qv_ModuleProcInfo(name, line)) return std::nullopt;
  PassStart start;
  start.proc = ModuleProcInfo;
  start.settings = qv_UserSettings();
  if (!start.settings) return std::nullopt;
  return start;
}

bool PassSwitchedOn(const SettingEntries& settings, std::string_view key) {
  for (const auto& item : settings) {
    const SettingEntry entry = SplitEntry(item);
    if (entry.key == key) return ReadBool(entry.value);
  }
  return true;
}

bool PassSwitchedOn(const UserSettings& settings, std::string_view key) {
  for (const SettingEntry& entry : settings.split) {
    if (entry.key == key) return ReadBool(entry.value);
  }
  return true;
}

}  // namespace trevalo
