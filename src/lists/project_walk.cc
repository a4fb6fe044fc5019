// Walking the project's components and a component's procedures.
#include "lists/project_walk.h"

#include <algorithm>

#include "editor/editor_error.h"
#include "editor/vbe.h"
#include "formatter/locator.h"

namespace trevalo {

VBComponents& ComponentsOfActivePane() {
  if (!qv_VBE) throw EditorError("the add-in is not connected to an editor");
  return qv_VBE->ActiveCodePane().CodeModule().Parent().Collection();
}

void ForEachProcedure(const VBComponent& component, const std::function<void()>& visit) {
  const CodeModule& module = component.CodeModule();
  long k = 1;
  while (k <= module.CountOfLines()) {
    if (!qv_ModuleProcInfo(component.Name(), k)) {
      ++k;
      continue;
    }
    // The visitor may locate again and overwrite the record; the next line to
    // look at is fixed first. The max keeps the walk moving whatever the
    // record says.
    const long next = std::max(ModuleProcInfo.LastLine, k) + 1;
    visit();
    k = next;
  }
}

}  // namespace trevalo
