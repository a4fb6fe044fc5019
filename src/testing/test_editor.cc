// A small in-memory editor for tests.
#include "testing/test_editor.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/files.h"
#include "platform/profile.h"
#include "settings/settings_file.h"
#include "testing/test_files.h"

namespace trevalo::testing {

// The folder is made first because the workbook path and the settings path both lie inside it.
// qv_VBE and qv_IniPath are the globals the code under test reads.
TestEditor::TestEditor() {
  dir = MakeTempDir("trevalo-test-");
  // The passes' tests check their literal output: lines are stored as given.
  vbe.SetRendering(RenderMode::kNone);
  project = &vbe.AddProject("Project1", dir + "/Book1.xls");
  qv_VBE = &vbe;
  qv_IniPath = dir + "/trevalo.ini";
  SetUi(&ui);
}

// The Ui is cleared first. qv_VBE is cleared only while it still points at this editor's vbe.
TestEditor::~TestEditor() {
  SetUi(nullptr);
  if (qv_VBE == &vbe) qv_VBE = nullptr;
  qv_IniPath.clear();
  std::error_code ec;
  // The error_code form keeps a failed cleanup from throwing out of the destructor.
  std::filesystem::remove_all(files::NativePath(dir), ec);
}

VBComponent& TestEditor::AddModule(const std::string& name, const std::vector<std::string>& lines,
                                   int type) {
  VBComponent& c = project->VBComponents().Add(type, name);
  std::vector<StoredLine> stored;
  // Every line gets a CR LF ending and an empty third field.
  for (const auto& l : lines) stored.push_back(StoredLine{l, "\r\n", {}});
  c.CodeModule().SetStoredLines(std::move(stored));
  // Only the first module added becomes active; later ones need Activate.
  if (!vbe.HasActiveCodePane()) vbe.SetActiveCodePane(&c.CodeModule().CodePane());
  return c;
}

void TestEditor::Activate(const std::string& name, long line) {
  CodePane& pane = project->VBComponents().Item(name).CodeModule().CodePane();
  vbe.SetActiveCodePane(&pane);
  // An empty selection at column 1 puts the cursor at the start of `line`.
  pane.SetSelection(line, 1, line, 1);
}

std::vector<std::string> TestEditor::Lines(const std::string& name) const {
  std::vector<std::string> out;
  for (const auto& l : project->VBComponents().Item(name).CodeModule().StoredLines()) {
    out.push_back(l.text);
  }
  return out;
}

void TestEditor::WriteSettings(const std::vector<std::string>& user,
                               const std::vector<std::string>& defaults) {
  // The old file is removed so that sections from an earlier call do not survive; a missing file
  // is no error.
  std::filesystem::remove(files::NativePath(qv_IniPath));
  if (!user.empty() && !profile::WriteSection(qv_IniPath, "UserSection", user)) {
    throw std::runtime_error("cannot write test settings");
  }
  if (!defaults.empty() && !profile::WriteSection(qv_IniPath, "DefaultSection", defaults)) {
    throw std::runtime_error("cannot write test settings");
  }
}

}  // namespace trevalo::testing
