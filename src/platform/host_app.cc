// The host application's file search and open-file dialog.
#include "platform/host_app.h"

#include <fnmatch.h>

#include <stdexcept>

#include "platform/files.h"
#include "platform/ui.h"

namespace trevalo::host {

const std::string& FoundFiles::Item(long index) const {
  if (index < 1 || index > Count()) {
    throw std::out_of_range("FoundFiles: no file at index " + std::to_string(index) + " (" +
                            std::to_string(Count()) + " found)");
  }
  return paths_[static_cast<std::size_t>(index - 1)];
}

long FileSearch::Execute() {
  found_.paths_.clear();
  for (std::string& path : files::ListFiles(LookIn)) {
    const std::string name = files::BaseName(path);
    // The host's "*.*" means any file at all, dotted or not.
    if (Filename == "*.*" || ::fnmatch(Filename.c_str(), name.c_str(), FNM_CASEFOLD) == 0) {
      found_.paths_.push_back(std::move(path));
    }
  }
  return found_.Count();
}

std::optional<std::vector<std::string>> GetOpenFilename(const std::string& filter,
                                                        const std::string& title,
                                                        bool multi_select) {
  return CurrentUi().GetOpenFilename(filter, title, multi_select);
}

}  // namespace trevalo::host
