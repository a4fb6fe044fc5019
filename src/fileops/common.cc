// Shared pieces of the file operations.
#include "fileops/common.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "editor/editor_error.h"
#include "editor/vbe.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace trevalo::fileops {

namespace fs = std::filesystem;

VBProject& CurrentProject() {
  if (qv_VBE == nullptr) throw EditorError("the add-in is not connected to an editor");
  return qv_VBE->ActiveCodePane().CodeModule().Parent().Collection().Parent();
}

std::string DatedFolderName() { return "Tmp" + clock::DateStamp(clock::Now()); }

void ClearFolder(const std::string& folder) {
  std::error_code ec;
  const fs::path native = files::NativePath(folder);
  const fs::file_status self = fs::symlink_status(native, ec);
  if (ec || !fs::exists(self)) return;
  if (fs::is_symlink(self)) {
    // Emptying through the link would delete files of some other folder.
    files::RemoveFile(folder);
    return;
  }
  if (!fs::is_directory(self)) return;

  // Names first, deletions after: a folder changing under its own listing
  // may skip or repeat entries.
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    const fs::file_status s = it->symlink_status(entry_ec);
    if (!entry_ec && !fs::is_directory(s)) doomed.push_back(it->path());
  }
  for (const fs::path& p : doomed) files::RemoveFile(files::FromNativePath(p));
  files::RemoveDirectory(folder);
}

void MakeFolder(const std::string& folder) {
  try {
    files::MakeDirectory(folder);
  } catch (const files::FileError& e) {
    throw EditorError(e.what());
  }
}

bool IsModuleOrFormFile(const std::string& path) {
  return path.ends_with("bas") || path.ends_with("frm");
}

}  // namespace trevalo::fileops
