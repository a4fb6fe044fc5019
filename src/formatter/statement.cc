// Joined statements, literal-aware splitting and the editor's line limits.
#include "formatter/statement.h"

#include <algorithm>

#include "editor/code_module.h"
#include "formatter/code_scan.h"
#include "formatter/locator.h"
#include "platform/text.h"

namespace trevalo {

namespace {

std::string PartOf(const std::string& line, JoinParts parts, bool first) {
  if (parts == JoinParts::kCodeParts) return qv_SplitComment(line).code;
  return first ? line : text::LTrim(line);
}

}  // namespace

bool StartsWithRem(std::string_view code) {
  if (code.size() < 3) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    if ((code[i] | 0x20) != "rem"[i]) return false;
  }
  if (code.size() == 3) return true;
  // Any character but one of a name or a type character ends the keyword.
  const auto c = static_cast<unsigned char>(code[3]);
  const bool name = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return !name && !(c >= '0' && c <= '9') && c != '_' && c < 0x80 &&
         std::string_view("%&!#@$").find(code[3]) == std::string_view::npos;
}

bool CodeLineContinues(std::string_view line) {
  if (!text::EndsWith(text::RTrim(line), " _")) return false;
  if (StartsWithRem(text::LTrim(line))) return true;  // a comment goes on
  bool in_string = false;
  for (char c : line) {
    if (c == '"') {
      in_string = !in_string;
    } else if (c == '\'' && !in_string) {
      return true;  // a comment that ends in the mark goes on
    }
  }
  return !in_string;
}

std::string_view WithoutContinuationMark(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  if (!line.empty() && line.back() == '_') line.remove_suffix(1);
  return line;
}

JoinedStatement JoinStatement(const CodeModule& module, long line, JoinParts parts) {
  JoinedStatement s;
  const std::string& first = module.Line(line);
  s.longest_line = static_cast<long>(text::Length(first));
  s.text = PartOf(first, parts, true);
  // Code parts are trimmed, so whether a line goes on is read from the line
  // as it stands: " _" goes on, its code part "_" would not. A line with a
  // comment ends the statement's code.
  const auto goes_on = [&](const std::string& raw) {
    if (parts == JoinParts::kWholeLines) return CodeLineContinues(s.text);
    return CommentStart(raw) == std::string_view::npos && !StartsWithRem(text::LTrim(raw)) &&
           CodeLineContinues(raw);
  };
  bool more = goes_on(first);
  long next = line + 1;
  while (more && next <= module.CountOfLines()) {
    const std::string& raw = module.Line(next);
    s.longest_line = std::max(s.longest_line, static_cast<long>(text::Length(raw)));
    s.text.resize(WithoutContinuationMark(s.text).size());
    s.text += PartOf(raw, parts, false);
    ++s.continuations;
    ++next;
    more = goes_on(raw);
  }
  return s;
}

std::vector<std::string> SplitOutsideLiterals(std::string_view code, std::string_view separator) {
  std::vector<std::string> pieces;
  const std::vector<bool> outside = OutsideLiterals(code);
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < code.size()) {
    if (outside[i] && code.substr(i, separator.size()) == separator) {
      pieces.emplace_back(code.substr(start, i - start));
      i += separator.size();
      start = i;
      continue;
    }
    ++i;
  }
  pieces.emplace_back(code.substr(start));
  return pieces;
}

bool FitsLineLimit(const std::vector<std::string>& lines, long longest_source_line) {
  const long limit = std::max(kMaxLineChars, longest_source_line);
  for (const std::string& l : lines) {
    if (static_cast<long>(text::Length(l)) > limit) return false;
  }
  return true;
}

}  // namespace trevalo
