// Batch export: every component of the project to its own file in a dated
// folder beside the project's document.
#include <optional>
#include <string>

#include "editor/editor_error.h"
#include "editor/vb_component.h"
#include "fileops/common.h"
#include "fileops/file_operations.h"
#include "platform/ui.h"

namespace trevalo {

namespace {


}  // namespace

std::string qv_ParentFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

void qv_BatchExport() {
  VBProject& project = fileops::CurrentProject();
  const std::string folder = qv_ParentFolder(project.FileName()) + "/" + fileops::DatedFolderName();

  fileops::ClearFolder(folder);
  fileops::MakeFolder(folder);

  for (const auto& component : project.VBComponents()) {
    const std::optional<std::string> extension = ExtensionForType(component->Type());
    if (!extension) {
      throw EditorError("cannot export " + component->Name() + ": component type " +
                        std::to_string(component->Type()) + " has no file extension");
    }
    component->Export(folder + "/" + component->Name() + *extension);
  }

  CurrentUi().MsgBox(folder + "に保存終了しました(~_~)");
}

}  // namespace trevalo
