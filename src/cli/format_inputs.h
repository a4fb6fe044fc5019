// The files `trevalo format` works on: its arguments with folders expanded
// and exclusions applied, and the settings file that applies to each.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace trevalo::cli {

// True when `glob` (fnmatch, '*' crossing '/') matches the relative path or
// any one of its folder or file names.
bool Excluded(const std::string& relative, const std::vector<std::string>& excludes);

// The module files the arguments name, in argument order: a file as given;
// a folder as every .bas, .cls and .frm below it, sorted by path, hidden
// folders (.git) skipped. A path that an exclusion matches is left out (for
// a file below a folder, its path relative to that folder counts). "-"
// stands for standard input and is kept. Throws UsageError for an argument
// that does not exist or a folder that cannot be read.
std::vector<std::string> ExpandArguments(const std::vector<std::string>& arguments,
                                         const std::vector<std::string>& excludes);

// Finds the settings file for a folder: the nearest trevalo.ini or
// .trevalo.ini in it or a folder above it; "" when there is none (the
// installed file applies). Remembers each folder it has looked in, so the
// files of one repository cost one walk up.
class SettingsSearch {
 public:
  // The settings file for files in `folder` (made absolute).
  const std::string& ForFolder(const std::string& folder);
  // The settings file for `path`: searched from its folder, or from the
  // path itself when it is a folder.
  const std::string& ForPath(const std::string& path);

 private:
  std::map<std::string, std::string> found_;  // absolute folder -> file or ""
};

}  // namespace trevalo::cli
