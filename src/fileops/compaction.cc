// Compaction: the standard modules and forms of the project are rebuilt from
// text by exporting them, setting the old components aside, importing the
// files again and removing what was set aside.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_error.h"
#include "editor/vb_component.h"
#include "fileops/common.h"
#include "fileops/file_operations.h"
#include "platform/files.h"
#include "platform/host_app.h"
#include "platform/temp.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace trevalo {

namespace {

constexpr std::string_view kSetAsideMark = "_ZZZ";
constexpr std::size_t kMaxNameLength = 31;

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The name a component is set aside under: its own name with the mark. When
// that is too long or already taken, the name is shortened and numbered
// before the mark. It must also differ from every name the files bring back,
// or the import would rename the rebuilt component to dodge it.
std::string SetAsideName(const VBComponents& components, const std::string& name,
                         const std::vector<std::string>& returning) {
  for (long n = 0;; ++n) {
    const std::string mark = (n == 0 ? "" : std::to_string(n)) + std::string(kSetAsideMark);
    const std::size_t room = kMaxNameLength - mark.size();
    const std::string candidate = std::string(text::LeftChars(name, room)) + mark;
    bool free = components.Find(candidate) == nullptr;
    for (const std::string& r : returning) free = free && !SameName(r, candidate);
    if (free) return candidate;
  }
}

std::string WorkFolder() {
  try {
    return temp::TempFolder() + fileops::DatedFolderName();
  } catch (const files::FileError& e) {
    throw EditorError(e.what());
  }
}

}  // namespace

void qv_Compaction() {
  VBProject& project = fileops::CurrentProject();
  VBComponents& components = project.VBComponents();
  const std::string folder = WorkFolder();

  fileops::ClearFolder(folder);
  fileops::MakeFolder(folder);

  std::vector<VBComponent*> rebuilt;
  std::vector<std::string> returning;
  for (const auto& c : components) {
    if (c->Type() == kStdModule || c->Type() == kMSForm) {
      rebuilt.push_back(c.get());
      returning.push_back(c->Name());
    }
  }

  // Each file is written before its component is renamed, so it stores the
  // old name. The set-aside components are tracked by identity: a component
  // whose own name already carries the mark is no business of the removal.
  std::map<std::string, VBComponent*> set_aside;  // exported file -> component
  for (VBComponent* c : rebuilt) {
    const std::string path = folder + "/" + c->Name() + (c->Type() == kStdModule ? ".bas" : ".frm");
    c->Export(path);
    c->SetName(SetAsideName(components, c->Name(), returning));
    set_aside.emplace(path, c);
  }

  host::FileSearch search;
  search.LookIn = folder;
  search.Filename = "*.*";
  search.Execute();
  std::vector<VBComponent*> replaced;
  for (long i = 1; i <= search.FoundFiles().Count(); ++i) {
    const std::string& path = search.FoundFiles().Item(i);
    if (!fileops::IsModuleOrFormFile(path)) continue;
    VBComponent& imported = components.Import(path);
    if (auto it = set_aside.find(path); it != set_aside.end()) {
      // The rebuilt component is kept in the file its old self was kept in.
      imported.SetSourceFile(it->second->SourceFile());
      replaced.push_back(it->second);
      set_aside.erase(it);
    }
  }

  // Up to here nothing was removed, so a failure above leaves every old
  // component in the project under its set-aside name. Only a component
  // whose own file came back in is removed.
  for (VBComponent* c : replaced) components.Remove(*c);
  if (!set_aside.empty()) {
    std::string kept;
    for (const auto& [path, c] : set_aside) kept += (kept.empty() ? "" : ", ") + c->Name();
    throw EditorError("compaction could not import the files of " + kept + " from " + folder +
                      "; the components stay in the project under those names");
  }

  CurrentUi().MsgBox("終了しました(^^ゞ");
}

}  // namespace trevalo
