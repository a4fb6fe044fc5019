// Pieces the file operations share: the project they act on and the dated
// folders they write into.
#pragma once

#include <functional>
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

// Makes `folder` hold what `fill` writes, and nothing else, or change nothing
// at all: `fill` writes into a new folder beside it, which then takes
// `folder`'s place (the old folder, or a link standing there, is removed
// afterwards; a link's target is left alone). Throws EditorError, before
// anything is changed, when `folder` holds a folder of its own (that is not
// removed), is not a folder or cannot be emptied, or when `fill` throws.
void ReplaceFolder(const std::string& folder, const std::function<void(const std::string&)>& fill);

// Creates `folder`; throws EditorError naming it when it cannot.
void MakeFolder(const std::string& folder);

// True when the last three characters of `path` are exactly "bas" or "frm".
bool IsModuleOrFormFile(const std::string& path);

}  // namespace trevalo::fileops
