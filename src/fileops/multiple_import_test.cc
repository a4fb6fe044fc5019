/*
 * Tests of the multiple import command. The test UI returns the files the test chose for the
 * open-file dialog, or nothing when the dialog is cancelled. The tests check that only names
 * ending in lowercase bas or frm are imported, in dialog order, that a form comes in with its
 * data, and that an error stops the import while keeping the files imported before it.
 */
#include <gtest/gtest.h>

#include <utility>

#include "editor/editor_error.h"
#include "fileops/file_operations.h"
#include "fileops/test_support.h"
#include "platform/files.h"
#include "testing/test_editor.h"

namespace trevalo {
namespace {

using fileops::testing::ModuleFile;

// The dialog call the test UI is expected to record: the filter and the title joined by a bar.
const char* const kDialog =
    "VB ﾌｧｲﾙ (*.bas;*.frm), *.bas;*.frm|ファイルを選択してください（複数可)";

class MultipleImportTest : public ::testing::Test {
 protected:
  // A component present before the import, to show that imports are added after what is already
  // there.
  MultipleImportTest() { ed_.AddModule("Existing", {"Sub E()", "End Sub"}); }

  // Writes a module file whose component is `name` and returns its path.
  std::string Write(const std::string& file, const std::string& name) {
    const std::string path = ed_.dir + "/" + file;
    files::WriteAtomic(path, ModuleFile(name, {"Sub " + name + "Proc()", "End Sub"}));
    return path;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& c : ed_.project->VBComponents()) out.push_back(c->Name());
    return out;
  }

  testing::TestEditor ed_;
};

TEST_F(MultipleImportTest, CancellingChangesNothingAndSaysNothing) {
  // No files at all stands for a cancelled dialog.
  ed_.ui.next_files = std::nullopt;
  qv_MultipleImport();
  EXPECT_EQ(ed_.ui.dialog_calls, std::vector<std::string>{kDialog});
  EXPECT_EQ(Names(), std::vector<std::string>{"Existing"});
  EXPECT_TRUE(ed_.ui.messages.empty());
}

// Each file holds a component named differently from the file, so the names show which files came
// in. Upper.BAS and Form.FRM are skipped for their case, .cls and .txt for their extension, and
// "a.Bas" and "ba" because their last three characters are not exactly bas or frm.
TEST(MultipleImportFilesTest, ImportsOnlyLowerCaseBasAndFrmInDialogOrder) {
  const struct {
    const char* label;
    std::vector<std::pair<std::string, std::string>> chosen;  // file, component
    std::vector<std::string> expected;
  } cases[] = {
      {"one file", {{"One.bas", "One"}}, {"Existing", "One"}},
      {"mixed",
       {{"Zeta.bas", "Zeta"},
        {"Upper.BAS", "Upper"},
        {"Form.FRM", "FormUpper"},
        {"Class.cls", "Klass"},
        {"notes.txt", "Notes"},
        {"Alpha.bas", "Alpha"}},
       {"Existing", "Zeta", "Alpha"}},
      {"nothing fits", {{"a.Bas", "A"}, {"ba", "B"}}, {"Existing"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh editor for each case, so components imported in one case do not carry over to the
    // next.
    testing::TestEditor ed;
    ed.AddModule("Existing", {});
    std::vector<std::string> paths;
    for (const auto& [file, name] : c.chosen) {
      paths.push_back(ed.dir + "/" + file);
      files::WriteAtomic(paths.back(), ModuleFile(name, {"Sub P()", "End Sub"}));
    }
    ed.ui.next_files = paths;

    qv_MultipleImport();

    std::vector<std::string> names;
    for (const auto& comp : ed.project->VBComponents()) names.push_back(comp->Name());
    EXPECT_EQ(names, c.expected);
    // The message is shown even when no file fits.
    EXPECT_EQ(ed.ui.messages, std::vector<std::string>{"終了しました(^○^)"});
  }
}

TEST_F(MultipleImportTest, ImportsAFormWithItsData) {
  const std::string frx("\x00\x07 controls", 11);
  fileops::testing::ImportForm(ed_.project->VBComponents(), ed_.dir, "Dialog", frx,
                               {"Private Sub UserForm_Click()", "End Sub"});
  // Removed after importing, so the command must bring the form back from Dialog.frm and its data
  // file in ed_.dir.
  ed_.project->VBComponents().Remove(ed_.project->VBComponents().Item("Dialog"));
  ed_.ui.next_files = std::vector<std::string>{ed_.dir + "/Dialog.frm"};

  qv_MultipleImport();

  const VBComponent& form = ed_.project->VBComponents().Item("Dialog");
  EXPECT_EQ(form.Type(), kMSForm);
  EXPECT_EQ(form.FormData(), frx);
  EXPECT_EQ(ed_.ui.messages, std::vector<std::string>{"終了しました(^○^)"});
}

TEST_F(MultipleImportTest, AnInvalidComponentNameEndsTheImportKeepingEarlierFiles) {
  // The middle file holds the component name "../Bad", which the import rejects; Later.bas comes
  // after it and is never reached.
  ed_.ui.next_files = std::vector<std::string>{Write("Good.bas", "Good"),
                                               Write("Bad.bas", "../Bad"),
                                               Write("Later.bas", "Later")};
  try {
    qv_MultipleImport();
    FAIL() << "expected an error";
  } catch (const EditorError& e) {
    EXPECT_NE(std::string(e.what()).find("Bad.bas"), std::string::npos) << e.what();
  }
  // Good stays, Later never came in, and no message box was shown.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Existing", "Good"}));
  EXPECT_TRUE(ed_.ui.messages.empty());
}

}  // namespace
}  // namespace trevalo
