// What the host application lends the add-in besides the editor: its file
// search and its open-file dialog.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trevalo::host {

// The files a search found: full paths in file-name order, numbered from 1.
class FoundFiles {
 public:
  long Count() const { return static_cast<long>(paths_.size()); }
  // Throws std::out_of_range when `index` is not between 1 and Count().
  const std::string& Item(long index) const;

 private:
  friend class FileSearch;
  std::vector<std::string> paths_;
};

// A search for files directly in one folder (subfolders are not searched and
// links are not followed). The pattern "*.*" matches every file, also one
// without a dot; other patterns use "*" and "?" and ignore case, as the host's
// file system does.
class FileSearch {
 public:
  std::string LookIn;
  std::string Filename = "*.*";

  // Searches anew and returns the number of files found. A folder that is not
  // there holds no files; a folder that cannot be read throws files::FileError.
  long Execute();
  const host::FoundFiles& FoundFiles() const { return found_; }

 private:
  host::FoundFiles found_;
};

// The host's open-file dialog: the chosen full paths, or nullopt when the
// user cancelled. `filter` is "description, patterns".
std::optional<std::vector<std::string>> GetOpenFilename(const std::string& filter,
                                                        const std::string& title,
                                                        bool multi_select);

}  // namespace trevalo::host
