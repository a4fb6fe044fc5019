// Argument expansion and the settings search of `trevalo format`.
#include "cli/format_inputs.h"

#ifndef _WIN32
#include <fnmatch.h>
#endif

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/session.h"
#include "platform/files.h"

namespace trevalo::cli {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// The same patterns as fnmatch without flags: "*" any run, "?" any one
// character (byte), "[...]" a set ("!" or "^" first negates, "a-z" ranges),
// "\\" quotes the next character.
bool MatchAt(std::string_view g, std::string_view s) {
  while (!g.empty()) {
    const char c = g.front();
    if (c == '*') {
      g.remove_prefix(1);
      for (std::size_t i = 0; i <= s.size(); ++i) {
        if (MatchAt(g, s.substr(i))) return true;
      }
      return false;
    }
    if (s.empty()) return false;
    if (c == '?') {
    } else if (c == '[' && g.find(']', 2) != std::string_view::npos) {
      std::size_t i = 1;
      const bool negate = g[i] == '!' || g[i] == '^';
      if (negate) ++i;
      bool found = false;
      for (bool first = true; i < g.size() && (first || g[i] != ']'); first = false, ++i) {
        if (i + 2 < g.size() && g[i + 1] == '-' && g[i + 2] != ']') {
          found = found || (s.front() >= g[i] && s.front() <= g[i + 2]);
          i += 2;
        } else {
          found = found || s.front() == g[i];
        }
      }
      if (found == negate) return false;
      g.remove_prefix(i);
      s.remove_prefix(1);
      continue;
    } else if (c == '\\' && g.size() > 1) {
      if (g[1] != s.front()) return false;
      g.remove_prefix(1);
    } else if (c != s.front()) {
      return false;
    }
    g.remove_prefix(1);
    s.remove_prefix(1);
  }
  return s.empty();
}

bool Matches(const std::string& glob, const std::string& s) { return MatchAt(glob, s); }
#else
bool Matches(const std::string& glob, const std::string& s) {
  return ::fnmatch(glob.c_str(), s.c_str(), 0) == 0;
}
#endif

bool IsModuleFile(const std::string& name) {
  const std::string ext = files::Extension(name);
  return ext == ".bas" || ext == ".cls" || ext == ".frm";
}

// The module files below `root`, as paths relative to it. Hidden folders
// and excluded folders are not entered; a link to a folder is not followed,
// so a link that points back up cannot make the walk endless.
void Walk(const fs::path& root, const std::string& relative,
          const std::vector<std::string>& excludes, std::vector<std::string>& out) {
  std::error_code ec;
  // Names go to and come from the system through files::NativePath, so
  // that on Windows they are UTF-16 there, whatever the code page.
  const fs::path folder = relative.empty() ? root : root / files::NativePath(relative);
  fs::directory_iterator it(folder, ec);
  if (ec) {
    throw UsageError(files::FromNativePath(folder) + ": cannot read the folder: " + ec.message());
  }
  for (const fs::directory_entry& e : it) {
    const std::string name = files::FromNativePath(e.path().filename());
    const std::string rel = relative.empty() ? name : relative + "/" + name;
    std::error_code type_ec;
    if (e.is_directory(type_ec) && !e.is_symlink(type_ec)) {
      if (name.starts_with(".") || Excluded(rel, excludes)) continue;
      Walk(root, rel, excludes, out);
    } else if (IsModuleFile(name) && e.is_regular_file(type_ec) && !Excluded(rel, excludes)) {
      out.push_back(rel);
    }
  }
}

}  // namespace

bool Excluded(const std::string& relative, const std::vector<std::string>& excludes) {
  for (const std::string& glob : excludes) {
    if (Matches(glob, relative)) return true;
    std::size_t from = 0;
    while (from <= relative.size()) {
      std::size_t to = relative.find('/', from);
      if (to == std::string::npos) to = relative.size();
      const std::string name = relative.substr(from, to - from);
      if (!name.empty() && name != "." && name != ".." && Matches(glob, name)) return true;
      from = to + 1;
    }
  }
  return false;
}

std::vector<std::string> ExpandArguments(const std::vector<std::string>& arguments,
                                         const std::vector<std::string>& excludes) {
  std::vector<std::string> out;
  for (const std::string& arg : arguments) {
    if (arg == "-") {
      out.push_back(arg);
      continue;
    }
    if (!files::IsDirectory(arg)) {
      // A missing file is reported when it is read, with the reason.
      if (!Excluded(arg, excludes)) out.push_back(arg);
      continue;
    }
    std::vector<std::string> found;
    Walk(files::NativePath(arg), "", excludes, found);
    std::sort(found.begin(), found.end());
    // Paths are shown as the folder was given: "src/a.bas" for "src" and
    // "src/", "a.bas" for ".".
    std::string prefix = arg;
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    if (prefix == ".") prefix.clear();
    else if (prefix != "/") prefix += "/";
    for (const std::string& f : found) out.push_back(prefix + f);
  }
  return out;
}

const std::string& SettingsSearch::ForFolder(const std::string& folder) {
  std::string dir = files::AbsolutePath(folder);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::vector<std::string> walked;
  std::string result;
  for (;;) {
    auto known = found_.find(dir);
    if (known != found_.end()) {
      result = known->second;
      break;
    }
    walked.push_back(dir);
    const std::string base = dir == "/" ? "" : dir;
    if (files::IsRegularFile(base + "/trevalo.ini")) {
      result = base + "/trevalo.ini";
      break;
    }
    if (files::IsRegularFile(base + "/.trevalo.ini")) {
      result = base + "/.trevalo.ini";
      break;
    }
    // The root ("/", or a drive's "C:/" on Windows) is its own parent.
    const std::string up = files::DirName(dir);
    if (dir == "/" || up == dir) break;
    dir = up;
  }
  for (const std::string& d : walked) found_[d] = result;
  return found_[walked.empty() ? dir : walked.front()];
}

const std::string& SettingsSearch::ForPath(const std::string& path) {
  return ForFolder(files::IsDirectory(path) ? path : files::DirName(path));
}

}  // namespace trevalo::cli
