// Helpers for the file operations' tests: a pinned clock and temporary
// folder, and module files written as the editor writes them.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "testing/scoped_env.h"
#include "editor/vb_component.h"
#include "platform/files.h"

namespace trevalo::fileops::testing {

// Sets an environment variable for the life of the object.
using ::trevalo::testing::ScopedEnv;

// 2 February 2001, 09:00 UTC, and the day after.
inline constexpr long long kDay1 = 981104400;
inline constexpr long long kDay2 = kDay1 + 86400;

// Joins lines with CR LF, the last one ended too.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// A standard module file named `name` with `code` after its header.
inline std::string ModuleFile(const std::string& name, const std::vector<std::string>& code) {
  std::vector<std::string> lines{"Attribute VB_Name = \"" + name + "\""};
  lines.insert(lines.end(), code.begin(), code.end());
  return CrLf(lines);
}

// Writes `name`.frm and `name`.frx (holding `data`) into `folder` and imports
// the form, so that it carries its data as a form read from disk does.
inline VBComponent& ImportForm(VBComponents& components, const std::string& folder,
                               const std::string& name, const std::string& data,
                               const std::vector<std::string>& code) {
  std::vector<std::string> lines{
      "VERSION 5.00",
      "Begin {C62A69F0-16DC-11CE-9E98-00AA00574A4F} " + name,
      "   Caption         =   \"" + name + "\"",
      "   OleObjectBlob   =   \"" + name + ".frx\":0000",
      "End",
      "Attribute VB_Name = \"" + name + "\"",
      "Attribute VB_GlobalNameSpace = False",
      "Attribute VB_Creatable = False",
      "Attribute VB_PredeclaredId = True",
      "Attribute VB_Exposed = False"};
  lines.insert(lines.end(), code.begin(), code.end());
  files::WriteAtomic(folder + "/" + name + ".frx", data);
  files::WriteAtomic(folder + "/" + name + ".frm", CrLf(lines));
  return components.Import(folder + "/" + name + ".frm");
}

// The base names of the regular files directly in `folder`, sorted.
inline std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& p : files::ListFiles(folder)) out.push_back(files::BaseName(p));
  return out;
}

}  // namespace trevalo::fileops::testing
