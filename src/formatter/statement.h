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

// True when the code begins with the keyword Rem (any letter case, no name
// or type character after it): the language reads the rest of the line as a
// comment.
bool StartsWithRem(std::string_view code);

// True when a line of code goes on in the next line: it ends in " _",
// trailing blanks aside (the editor drops them when it reads a file), and the
// mark does not stand in a string literal left open (the editor closes such a
// literal at the end of its line, so the mark continues nothing). A comment
// (or a line beginning with Rem) that ends in " _" goes on as well.
bool CodeLineContinues(std::string_view line);

// The line without its continuation mark: trailing blanks and the underscore
// dropped, the blank before the underscore kept.
std::string_view WithoutContinuationMark(std::string_view line);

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

// The statement starting at `line`: while its last line goes on
// (CodeLineContinues), the continuation mark is dropped (the blank before it
// stays) and the next line is appended. A statement still continuing on the
// module's last line stops there.
JoinedStatement JoinStatement(const CodeModule& module, long line, JoinParts parts);

// Splits `code` at every `separator` that stands outside string and date
// literals and bracketed names, so none of them is ever cut apart.
std::vector<std::string> SplitOutsideLiterals(std::string_view code, std::string_view separator);

// True when no line is longer than the editor accepts, unless the source
// already had a line at least that long.
bool FitsLineLimit(const std::vector<std::string>& lines, long longest_source_line);

}  // namespace trevalo
