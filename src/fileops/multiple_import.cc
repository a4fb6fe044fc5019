// Multiple import: the module and form files chosen in one open-file dialog
// come into the project one after another.
#include <optional>
#include <string>
#include <vector>

#include "editor/vb_component.h"
#include "fileops/common.h"
#include "fileops/file_operations.h"
#include "platform/host_app.h"
#include "platform/ui.h"

namespace trevalo {

namespace {
constexpr const char* kFilter = "VB ﾌｧｲﾙ (*.bas;*.frm), *.bas;*.frm";
constexpr const char* kTitle = "ファイルを選択してください（複数可)";
}  // namespace

void qv_MultipleImport() {
  VBProject& project = fileops::CurrentProject();
  const std::optional<std::vector<std::string>> chosen =
      host::GetOpenFilename(kFilter, kTitle, /*multi_select=*/true);
  if (!chosen) return;

  // A file that cannot be imported ends the command; those before it stay.
  for (const std::string& path : *chosen) {
    if (fileops::IsModuleOrFormFile(path)) project.VBComponents().Import(path);
  }
  CurrentUi().MsgBox("終了しました(^○^)");
}

}  // namespace trevalo
