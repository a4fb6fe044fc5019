// Batch export: every component of the project to its own file in a dated
// folder beside the project's document.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/editor_error.h"
#include "editor/vb_component.h"
#include "fileops/common.h"
#include "fileops/file_operations.h"
#include "platform/ui.h"

namespace trevalo {

std::string qv_ParentFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

void qv_BatchExport() {
  VBProject& project = fileops::CurrentProject();
  const std::string folder = qv_ParentFolder(project.FileName()) + "/" + fileops::DatedFolderName();

  // Everything that can go wrong is found before the old folder goes: a
  // component of no known type here, the rest (a character a file's encoding
  // cannot hold, a full disk) while the new folder is written beside it.
  std::vector<std::pair<const VBComponent*, std::string>> planned;
  for (const auto& component : project.VBComponents()) {
    const std::optional<std::string> extension = ExtensionForType(component->Type());
    if (!extension) {
      throw EditorError("cannot export " + component->Name() + ": component type " +
                        std::to_string(component->Type()) + " has no file extension");
    }
    planned.emplace_back(component.get(), component->Name() + *extension);
  }
  fileops::ReplaceFolder(folder, [&](const std::string& fresh) {
    for (const auto& [component, file] : planned) {
      try {
        component->Export(fresh + "/" + file);
      } catch (const EditorError& e) {
        // Named as the file the user will look for, not the passing folder.
        std::string what = e.what();
        if (const std::size_t at = what.find(fresh); at != std::string::npos) {
          what.replace(at, fresh.size(), folder);
        }
        throw EditorError(what);
      }
    }
  });

  CurrentUi().MsgBox(folder + "に保存終了しました(~_~)");
}

}  // namespace trevalo
