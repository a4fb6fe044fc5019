// The undo store, kept in a profile file with one section per procedure.
#include "undo/undo_store.h"

#include <string>
#include <vector>

#include "editor/procedure_index.h"
#include "editor/vbe.h"
#include "formatter/locator.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/temp.h"
#include "platform/ui.h"

namespace trevalo {

namespace {

std::string StorePath() { return qv_TempFolder() + kUndoStoreName; }

// The active pane's component name and cursor line.
struct Cursor {
  std::string component;
  long line;
};

Cursor ActiveCursor() { return {qv_ActiveModuleName(), qv_ActiveLine()}; }

std::string SectionName(const std::string& component) {
  const VBProject& project = ModuleInActiveProject(component).Parent().Collection().Parent();
  return project.Name() + component + ModuleProcInfo.ProcName +
         std::to_string(ModuleProcInfo.ProcKind);
}

// The saved line text of one entry: from the second character after its
// first "=" on, which drops the key, the "=" and the opening quote.
std::string EntryText(const std::string& entry) {
  const std::size_t eq = entry.find('=');
  if (eq == std::string::npos || eq + 2 > entry.size()) return std::string();
  return entry.substr(eq + 2);
}

// Section names join their parts with nothing between, so two procedures can
// share one (component "Mod1" with "Ab", "Mod1A" with "b"; the names are also
// compared without case). A snapshot is put back only when it holds the
// declaration of the procedure being restored: the other one's lines would
// replace this procedure's code with no way back.
bool HoldsProcedure(const std::vector<std::string>& lines, const std::string& name, int kind) {
  ProcedureIndex index;
  index.Build(static_cast<long>(lines.size()),
              [&](long i) -> std::string_view { return lines[i - 1]; });
  return index.Find(name, kind).has_value();
}

}  // namespace

std::string qv_TempFolder() { return temp::TempFolder(); }

void qv_SaveUndo() {
  std::string path = StorePath();
  Cursor cursor = ActiveCursor();
  if (!qv_ModuleProcInfo(cursor.component, cursor.line)) return;
  CodeModule& module = ModuleInActiveProject(cursor.component);
  std::vector<std::string> entries;
  entries.reserve(ModuleProcInfo.LastLine - ModuleProcInfo.FirstLine + 1);
  for (long i = 0; i <= ModuleProcInfo.LastLine - ModuleProcInfo.FirstLine; ++i) {
    entries.push_back("key_" + std::to_string(i) + "=\"" +
                      module.Line(ModuleProcInfo.FirstLine + i));
  }
  // A failed write is not reported: the command then runs without a fresh snapshot.
  profile::WriteSection(path, SectionName(cursor.component), entries);
}

void qv_Undo() {
  std::string path = StorePath();
  Cursor cursor = ActiveCursor();
  if (!qv_ModuleProcInfo(cursor.component, cursor.line)) return;
  // The whole section is read however long it is: restoring from a list cut
  // at a fixed buffer would delete lines it cannot put back.
  profile::SectionRead saved = profile::ReadSection(path, SectionName(cursor.component));
  std::vector<std::string> lines;
  lines.reserve(saved.entries.size());
  for (const std::string& entry : saved.entries) lines.push_back(EntryText(entry));
  if (saved.count == 0 || !HoldsProcedure(lines, ModuleProcInfo.ProcName, ModuleProcInfo.ProcKind)) {
    CurrentUi().MsgBox(kMsgNoUndoData);
    return;
  }
  CodeModule& module = ModuleInActiveProject(cursor.component);
  const long first = ModuleProcInfo.FirstLine;
  module.DeleteLines(first, ModuleProcInfo.LastLine - first + 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    module.InsertLines(first + static_cast<long>(i), lines[i]);
  }
  module.CodePane().SetSelection(first, 1, first, 1);
}

void qv_ResetUndoStore() {
  std::string folder = qv_TempFolder();
  std::string fresh = temp::CreateUniqueFile(folder, "vbp");
  files::RemoveFile(folder + kUndoStoreName);
  files::Rename(fresh, folder + kUndoStoreName);
}

}  // namespace trevalo
