// The variable list: the variables each procedure declares with Dim, their
// types, and whether the procedure uses them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lists/list_table.h"

namespace trevalo {

// ModuleName, ProcKind, ProcName, VarName, VarType, Used. Scope 1: the
// procedure holding `line` in component `name`; scope 2: every procedure of
// `name`; scope 3: every procedure of the project. Rows come in line order,
// components in project order; when nothing is found, the headings alone.
ListTable qv_VariableList(const std::string& name, long line, int scope);

// The rows (6 cells each, no heading) of the procedure holding `line`: one per
// Dim declarator, or a single "変数宣言無" row. Nothing when no procedure holds
// the line.
std::vector<std::vector<std::string>> qv_ProcVariables(const std::string& name, long line);

// The statements of the procedure holding `line`, in order: continuation
// lines joined, comments cut off, split at every colon outside literals.
// Nothing when no procedure holds the line.
std::vector<std::string> qv_ProcStatements(const std::string& name, long line);

// True when the text holds as many "(" as ")".
bool qv_ParensBalanced(std::string_view text);

}  // namespace trevalo
