// Project file operations: batch export, compaction, multiple import, and
// closing every code window.
#pragma once

#include <string>

namespace trevalo {

// Exports every component of the active pane's project to a dated folder
// beside the project's document ("Tmp" + "yyyymmdd").
void qv_BatchExport();
// The part of `path` before its last "/" (empty when there is none).
std::string qv_ParentFolder(const std::string& path);
// Rebuilds the standard modules and forms of the active pane's project by
// exporting them to a dated work folder and importing them again.
void qv_Compaction();
// Imports the module and form files chosen in the open-file dialog.
void qv_MultipleImport();
// Closes the code window of every component of every unlocked project.
void qv_CloseAllCodeWindows();

}  // namespace trevalo
