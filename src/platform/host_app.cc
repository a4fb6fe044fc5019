// The host application's file search and open-file dialog.
#include "platform/host_app.h"

#include <stdexcept>
#include <string_view>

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

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The host's file patterns: "*" any run of characters, "?" any one, other
// characters themselves with ASCII letters in either case. Non-ASCII
// characters are compared as their UTF-8 bytes, so "?" matches one byte of
// them; the add-in's patterns are ASCII.
bool Matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

long FileSearch::Execute() {
  found_.paths_.clear();
  for (std::string& path : files::ListFiles(LookIn)) {
    const std::string name = files::BaseName(path);
    // The host's "*.*" means any file at all, dotted or not.
    if (Filename == "*.*" || Matches(Filename, name)) {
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
