// The formatting passes. Each has the common signature: the component name and
// the cursor line captured by the command, no result. Each locates its
// procedure anew, reads its own settings, and does nothing when its option is
// off or no procedure holds the line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trevalo {

using FormattingPass = void (*)(const std::string& name, long line);

void qv_IndentKeywords(const std::string& name, long line);
void qv_BreakFirstLine(const std::string& name, long line);
void qv_BreakOtherLines(const std::string& name, long line);
void qv_DeleteComments(const std::string& name, long line);
void qv_MoveComments(const std::string& name, long line);
void qv_IndentCommentLines(const std::string& name, long line);
void qv_OneVarPerDim(const std::string& name, long line);
void qv_AlignAs(const std::string& name, long line);
void qv_SplitStatements(const std::string& name, long line);
void qv_DeleteBlankLines(const std::string& name, long line);
void qv_InsertTemplateComment(const std::string& name, long line);

// The lines that replace one procedure declaration / one long statement.
std::vector<std::string> qv_BreakAtArguments(std::string_view text);
std::vector<std::string> qv_WrapLine(std::string_view text, long columns);

}  // namespace trevalo
