// The procedure locator and the line helpers every command starts from.
#pragma once

#include <string>
#include <string_view>

namespace trevalo {

class CodeModule;

// The one record describing the procedure last located.
struct ModuleProcInfoRecord {
  std::string ProcName;
  int ProcKind = 0;  // 0 Sub/Function, 1 Property Let, 2 Property Set, 3 Property Get
  long FirstLine = 0;
  long BodyLine = 0;
  long LastLine = 0;
};
// One per thread, as the editor it describes (see qv_VBE).
extern thread_local ModuleProcInfoRecord ModuleProcInfo;

// Locates the procedure holding `line` in the component `name` of the active
// pane's project. True fills ModuleProcInfo; false leaves it as it was. When
// the module cannot be reached: two message boxes ("qv_ModuleProcInfo", then
// the host application's name) and false. A line whose located procedure does
// not hold it (the second of two procedures of one name and kind) gives false.
bool qv_ModuleProcInfo(const std::string& name, long line);

// True when the text holds an odd number of double quotes.
bool qv_OddQuotes(std::string_view text);

// Code part (trimmed) and comment part (from the first apostrophe outside
// string literals, trimmed; empty when there is none).
struct SplitLine {
  std::string code;
  std::string comment;
};
SplitLine qv_SplitComment(std::string_view text);

// The component shown in the active code pane, and the cursor line (the start
// line of the selection). Throw EditorError without an active pane.
std::string qv_ActiveModuleName();
long qv_ActiveLine();

// The code module of component `name` in the project of the active code pane
// (the chain every pass uses). Throws EditorError when it cannot be reached.
CodeModule& ModuleInActiveProject(const std::string& name);

}  // namespace trevalo
