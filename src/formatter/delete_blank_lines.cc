// Deletes the blank lines of a procedure.
#include "editor/code_module.h"
#include "formatter/code_scan.h"
#include "formatter/passes.h"
#include "platform/text.h"

namespace trevalo {

void qv_DeleteBlankLines(const std::string& name, long line) {
  auto start = StartPass(name, line);
  if (!start || !PassSwitchedOn(*start->settings, "chkOTnullRow")) return;
  CodeModule& module = ModuleInActiveProject(name);
  long end = start->proc.LastLine;
  for (long l = start->proc.FirstLine; l <= end;) {
    // A blank line that a line ending in " _" runs into ends that statement
    // (or comment); deleting it would pull the next line into it.
    if (!text::Trim(module.Line(l)).empty() || ContinuesComment(module, l) ||
        (l > 1 && ContinuesCode(module, l - 1))) {
      ++l;
      continue;
    }
    module.DeleteLines(l, 1);
    --end;
  }
}

}  // namespace trevalo
