// Closing the code window of every component of every unlocked project.
#include "editor/editor_error.h"
#include "editor/vbe.h"
#include "fileops/file_operations.h"

namespace trevalo {

void qv_CloseAllCodeWindows() {
  if (qv_VBE == nullptr) throw EditorError("the add-in is not connected to an editor");
  for (const auto& project : qv_VBE->VBProjects()) {
    if (project->Protection() != 0) continue;
    for (const auto& component : project->VBComponents()) {
      component->CodeModule().CodePane().Window().Close();
    }
  }
}

}  // namespace trevalo
