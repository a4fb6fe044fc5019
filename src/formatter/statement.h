// What the line-rewriting passes share about statements: joining a statement's
// continuation lines into one text, splitting code outside string literals,
// and the editor's limits that no rewritten line may break.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trevalo {

class CodeModule;

// The editor refuses a physical line longer than this, and a statement with
// more continuation lines than this.
inline constexpr long kMaxLineChars = 1023;
inline constexpr long kMaxContinuations = 24;

// Which part of each line a joined statement is made of.
enum class JoinParts {
  kWholeLines,  // first line as stored, the following ones left-trimmed
  kCodeParts,   // the code part of every line (comment cut off, trimmed)
};

struct JoinedStatement {
  std::string text;          // the logical text
  long continuations = 0;    // lines appended after the first
  long longest_line = 0;     // characters of the longest physical line joined
};

// The statement starting at `line`: while the text ends in " _", its
// underscore is dropped (the blank stays) and the next line is appended. A
// statement still continuing on the module's last line stops there.
JoinedStatement JoinStatement(const CodeModule& module, long line, JoinParts parts);

// Splits `code` at every `separator` that stands outside string and date
// literals and bracketed names, so none of them is ever cut apart.
std::vector<std::string> SplitOutsideLiterals(std::string_view code, std::string_view separator);

// True when no line is longer than the editor accepts, unless the source
// already had a line at least that long.
bool FitsLineLimit(const std::vector<std::string>& lines, long longest_source_line);

}  // namespace trevalo
