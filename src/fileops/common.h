// Pieces the file operations share: the project they act on and the dated
// folders they write into.
#pragma once

#include <string>

namespace trevalo {
class VBProject;
}

namespace trevalo::fileops {

// The project of the component shown in the active code pane.
VBProject& CurrentProject();

// "Tmp" followed by today's date as "yyyymmdd".
std::string DatedFolderName();

// Empties `folder` of its files and removes it, ignoring every failure. Only
// entries directly in the folder that are not folders go; a link is removed
// itself and never followed, and a link standing in the folder's own place
// is removed without touching what it names.
void ClearFolder(const std::string& folder);

// Creates `folder`; throws EditorError naming it when it cannot.
void MakeFolder(const std::string& folder);

// True when the last three characters of `path` are exactly "bas" or "frm".
bool IsModuleOrFormFile(const std::string& path);

}  // namespace trevalo::fileops
