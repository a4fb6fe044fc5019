// Shared pieces of the file operations.
#include "fileops/common.h"

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "editor/editor_error.h"
#include "editor/vbe.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace trevalo::fileops {

namespace fs = std::filesystem;

// Climbs from the active code pane to its code module, then the module's component, the collection
// holding it and that collection's project.
VBProject& CurrentProject() {
  if (qv_VBE == nullptr) throw EditorError("the add-in is not connected to an editor");
  return qv_VBE->ActiveCodePane().CodeModule().Parent().Collection().Parent();
}

// For example, with the date 2001-02-02 the name is "Tmp20010202".
std::string DatedFolderName() { return "Tmp" + clock::DateStamp(clock::Now()); }

void ClearFolder(const std::string& folder) {
  std::error_code ec;
  const fs::path native = files::NativePath(folder);
  // symlink_status does not follow a link, so a link standing in the folder's place is seen as a
  // link.
  const fs::file_status self = fs::symlink_status(native, ec);
  // A path that is missing or cannot be examined is treated as nothing to clear.
  if (ec || !fs::exists(self)) return;
  if (fs::is_symlink(self)) {
    // Emptying through the link would delete files of some other folder.
    files::RemoveFile(folder);
    return;
  }
  // Something that is neither a link nor a folder is left where it is.
  if (!fs::is_directory(self)) return;

  // Names first, deletions after: a folder changing under its own listing
  // may skip or repeat entries.
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    const fs::file_status s = it->symlink_status(entry_ec);
    // Entries that are folders are kept, while a link to a folder is not a folder here and is
    // removed as a link. Entries whose status cannot be read are left alone.
    if (!entry_ec && !fs::is_directory(s)) doomed.push_back(it->path());
  }
  for (const fs::path& p : doomed) files::RemoveFile(files::FromNativePath(p));
  // The folder itself is removed last, once its files are gone.
  files::RemoveDirectory(folder);
}

namespace {

#ifdef _WIN32
// The process id goes into the temporary names, keeping them apart between processes.
int ProcessId() { return ::_getpid(); }
// Nothing there, not even a link (GetFileAttributesW does not follow one).
bool IsFree(const std::string& path) { return !files::Exists(path); }
bool CanEmpty(const std::string& folder) {
  return ::_waccess(files::NativePath(folder).c_str(), 2) == 0;
}
#else
int ProcessId() { return ::getpid(); }
// lstat does not follow links, so a dangling link counts as taken. Only ENOENT means free; any
// other failure also counts as taken, and the caller moves on to the next number.
bool IsFree(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}
// Removing entries from a folder needs both write and search permission on it.
bool CanEmpty(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }
#endif

// A name beside `folder` that nothing holds yet, for a folder made or moved
// there for a moment.
std::string FreeNameBeside(const std::string& folder, const std::string& tag) {
  // For example, "/w/Tmp20010202" with tag "new" in process 123 gives "/w/.Tmp20010202.new123-0",
  // then "-1" and so on while taken. A name without '/' uses "." as the parent. "/Tmp20010202" has
  // its slash at 0, so the parent is empty and the result stays at the root.
  const std::size_t slash = folder.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : folder.substr(0, slash);
  const std::string base = slash == std::string::npos ? folder : folder.substr(slash + 1);
  for (int n = 0;; ++n) {
    const std::string candidate =
        parent + "/." + base + "." + tag + std::to_string(ProcessId()) + "-" + std::to_string(n);
    if (IsFree(candidate)) return candidate;
  }
}

}  // namespace

// Every check comes before the first change; after that, the new folder is filled beside the
// target and only then renamed into its place.
void ReplaceFolder(const std::string& folder, const std::function<void(const std::string&)>& fill) {
  std::error_code ec;
  const fs::file_status self = fs::symlink_status(files::NativePath(folder), ec);
  // An error reading the status is treated as nothing being there.
  const bool present = !ec && fs::exists(self);
  if (present && !fs::is_symlink(self)) {
    if (!fs::is_directory(self)) {
      throw EditorError(folder +
                        ": something other than a folder stands in its place; "
                        "nothing was changed");
    }
    // Any directory entry, checked without following links, stops the replacement, since
    // ClearFolder would leave it behind.
    for (fs::directory_iterator it(files::NativePath(folder), ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code entry_ec;
      // The status is taken without following links, so a link to a folder does not stop the
      // replacement.
      if (fs::is_directory(it->symlink_status(entry_ec)) && !entry_ec) {
        throw EditorError(folder + " holds the folder " + it->path().filename().string() +
                          ", which is never deleted: move it away and try again; "
                          "nothing was changed");
      }
    }
    // A listing that failed part way cannot prove the folder holds no folder.
    if (ec) throw EditorError("cannot list the folder " + folder + ": " + ec.message());
    if (!CanEmpty(folder)) {
      throw EditorError("cannot empty the folder " + folder + ": " + std::strerror(errno) +
                        "; nothing was changed");
    }
  }

  // The new folder is made in the same parent, so the renames below stay within one folder.
  const std::string fresh = FreeNameBeside(folder, "new");
  MakeFolder(fresh);
  try {
    fill(fresh);
  } catch (...) {
    // On a failed fill only the new folder is cleared; `folder` has not been touched yet, and the
    // original exception is rethrown.
    ClearFolder(fresh);
    throw;
  }

  std::string old;
  try {
    if (present) {
      // The old folder, or a link in its place, is set aside under a hidden name first, so it can
      // be put back if the next rename fails.
      old = FreeNameBeside(folder, "old");
      files::Rename(folder, old);
    }
    try {
      files::Rename(fresh, folder);
    } catch (const files::FileError&) {
      // Puts the old folder back when the new one cannot take its place. If this rename fails too,
      // its FileError goes to the outer handler.
      if (present) files::Rename(old, folder);
      throw;
    }
  } catch (const files::FileError& e) {
    // Every FileError of the two renames ends here: the new folder is cleared and the error is
    // rethrown as an EditorError.
    ClearFolder(fresh);
    throw EditorError(e.what());
  }
  // Runs only after the new folder is in place. When the set-aside entry is a link, ClearFolder
  // removes only the link, so its target is kept.
  if (present) ClearFolder(old);
}

// Turns a FileError into an EditorError, so callers deal with a single error type.
void MakeFolder(const std::string& folder) {
  try {
    files::MakeDirectory(folder);
  } catch (const files::FileError& e) {
    throw EditorError(e.what());
  }
}

// Only the end of the path is compared, with case kept: "Alpha.bas" passes, while "Upper.BAS" and
// "Class.cls" do not.
bool IsModuleOrFormFile(const std::string& path) {
  return path.ends_with("bas") || path.ends_with("frm");
}

}  // namespace trevalo::fileops
