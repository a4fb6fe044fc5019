/*
 * Tests of compaction: the standard modules and forms are exported to a dated work folder under
 * the temp folder, imported again, and their old selves removed. Other components must keep their
 * identity, and the rebuilt ones must keep their code and form data. The tests also check names
 * that clash with the set-aside mark, and that a failure part way removes no component. The
 * fixture fixes the time zone, the date and the temp folder, so the work folder is
 * WorkFolder("20010202").
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "editor/editor_error.h"
#include "fileops/file_operations.h"
#include "fileops/test_support.h"
#include "platform/files.h"
#include "testing/test_editor.h"

namespace trevalo {
namespace {

namespace fs = std::filesystem;
using fileops::testing::FileNames;
using fileops::testing::kDay1;
using fileops::testing::kDay2;
using fileops::testing::ScopedEnv;
using Shape = std::vector<std::pair<std::string, int>>;  // name and type, in order

class CompactionTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, not in the order of this list, so ed_ exists before
  // tmp_ reads ed_.dir.
  CompactionTest()
      : tz_("TZ", "UTC0"),
        epoch_("SOURCE_DATE_EPOCH", std::to_string(kDay1)),
        tmp_("TMPDIR", ed_.dir + "/tmp/") {
    fs::create_directory(ed_.dir + "/tmp");
  }

  std::string WorkFolder(const char* date) const { return ed_.dir + "/tmp/Tmp" + date; }

  // Names and types in the project's order, which shows where the rebuilt components ended up.
  Shape ComponentShape() const {
    Shape out;
    for (const auto& c : ed_.project->VBComponents()) out.emplace_back(c->Name(), c->Type());
    return out;
  }

  testing::TestEditor ed_;
  ScopedEnv tz_;
  ScopedEnv epoch_;
  ScopedEnv tmp_;
};

// The components are mixed on purpose, so the expected order shows the untouched ones keeping
// their places and the rebuilt ones following them.
TEST_F(CompactionTest, RebuildsModulesAndFormsAfterTheUntouchedComponents) {
  auto& comps = ed_.project->VBComponents();
  const std::vector<std::string> main_code{"Option Explicit", "Sub Main()", "    x = \"日本\"",
                                           "End Sub"};
  const std::vector<std::string> tools_code{"Function Twice(n)", "    Twice = n * 2",
                                            "End Function"};
  const std::vector<std::string> form_code{"Private Sub UserForm_Click()", "End Sub"};
  ed_.AddModule("Tools", tools_code);
  VBComponent& sheet = ed_.AddModule("Sheet1", {"Private Sub Worksheet_Activate()", "End Sub"},
                                     kDocument);
  fs::create_directory(ed_.dir + "/src");
  const std::string frx("\x00\x02\xfe form data", 13);
  fileops::testing::ImportForm(comps, ed_.dir + "/src", "UserForm1", frx, form_code);
  VBComponent& cls = ed_.AddModule("Class1", {"Public Value As Long"}, kClassModule);
  ed_.AddModule("Main", main_code);
  VBComponent& designer = ed_.AddModule("Designer1", {}, kActiveXDesigner);

  // A file left in today's folder must not come in with the others.
  fs::create_directory(WorkFolder("20010202"));
  files::WriteAtomic(WorkFolder("20010202") + "/Stray.bas",
                     fileops::testing::ModuleFile("Stray", {"Sub S()", "End Sub"}));

  qv_Compaction();

  // The untouched components come first in their old order; the rebuilt modules and form follow in
  // the order their files came back.
  EXPECT_EQ(ComponentShape(), (Shape{{"Sheet1", kDocument},
                                     {"Class1", kClassModule},
                                     {"Designer1", kActiveXDesigner},
                                     {"Main", kStdModule},
                                     {"Tools", kStdModule},
                                     {"UserForm1", kMSForm}}));
  // Same objects, not copies: components that are not modules or forms are never removed and
  // imported again.
  EXPECT_EQ(&comps.Item("Sheet1"), &sheet);
  EXPECT_EQ(&comps.Item("Class1"), &cls);
  EXPECT_EQ(&comps.Item("Designer1"), &designer);
  EXPECT_EQ(ed_.Lines("Main"), main_code);
  EXPECT_EQ(ed_.Lines("Tools"), tools_code);
  EXPECT_EQ(ed_.Lines("UserForm1"), form_code);
  // The form's binary data came back through its .frx file.
  EXPECT_EQ(comps.Item("UserForm1").FormData(), frx);
  // The work folder keeps the exported files, including the form's data file.
  EXPECT_EQ(FileNames(WorkFolder("20010202")),
            (std::vector<std::string>{"Main.bas", "Tools.bas", "UserForm1.frm", "UserForm1.frx"}));
  EXPECT_EQ(ed_.ui.messages, std::vector<std::string>{"終了しました(^^ゞ"});

  // Another day: a new folder; the day before keeps its files.
  ScopedEnv next_day("SOURCE_DATE_EPOCH", std::to_string(kDay2));
  // The project is now reached through a pane on a component that compaction leaves in place.
  ed_.Activate("Class1");
  qv_Compaction();
  EXPECT_EQ(FileNames(WorkFolder("20010203")),
            (std::vector<std::string>{"Main.bas", "Tools.bas", "UserForm1.frm", "UserForm1.frx"}));
  // The day-1 folder still holds its four files.
  EXPECT_EQ(FileNames(WorkFolder("20010202")).size(), 4u);
  EXPECT_EQ(ed_.Lines("Main"), main_code);
}

// With nothing to rebuild, the command still makes the empty work folder and shows its message.
TEST_F(CompactionTest, WithoutModulesOrFormsMakesTheFolderAndChangesNothing) {
  ed_.AddModule("Class1", {"Public Value As Long"}, kClassModule);
  ed_.AddModule("ThisWorkbook", {}, kDocument);

  qv_Compaction();

  EXPECT_TRUE(fs::is_directory(WorkFolder("20010202")));
  EXPECT_TRUE(FileNames(WorkFolder("20010202")).empty());
  EXPECT_EQ(ComponentShape(), (Shape{{"Class1", kClassModule}, {"ThisWorkbook", kDocument}}));
  EXPECT_EQ(ed_.ui.messages, std::vector<std::string>{"終了しました(^^ゞ"});
}

// Names that the set-aside mark would collide with: one that carries the mark
// already, a class holding the marked name, and one too long for the mark.
TEST_F(CompactionTest, NamesThatMeetTheMarkSurvive) {
  // With the longest name at the 31-character limit, setting it aside keeps its first 27
  // characters and adds "_ZZZ", giving 31 again.
  const std::string long_name = "ModuleWithAVeryLongNameOf31Chr";  // 30 characters
  const std::string longest = long_name + "s";
  ASSERT_EQ(longest.size(), 31u);
  // Keep_ZZZ is rebuilt and set aside as "Keep_ZZZ_ZZZ"; the removal goes by identity, so its own
  // name carrying the mark does not matter.
  ed_.AddModule("Keep_ZZZ", {"Sub K()", "End Sub"});
  ed_.AddModule("Data_ZZZ", {"Public D As Long"}, kClassModule);
  ed_.AddModule("Module1", {"Sub M()", "End Sub"});
  // This class takes "Module1_ZZZ", so Module1 is set aside as "Module11_ZZZ": the number 1 goes
  // before the mark.
  ed_.AddModule("Module1_ZZZ", {"Public C As Long"}, kClassModule);
  ed_.AddModule(longest, {"Sub L()", "End Sub"});

  qv_Compaction();

  // The classes stay first; the three rebuilt modules come back under their own names, and no
  // set-aside name is left.
  EXPECT_EQ(ComponentShape(), (Shape{{"Data_ZZZ", kClassModule},
                                     {"Module1_ZZZ", kClassModule},
                                     {"Keep_ZZZ", kStdModule},
                                     {"Module1", kStdModule},
                                     {longest, kStdModule}}));
  EXPECT_EQ(ed_.Lines("Keep_ZZZ"), (std::vector<std::string>{"Sub K()", "End Sub"}));
  EXPECT_EQ(ed_.Lines("Module1_ZZZ"), std::vector<std::string>{"Public C As Long"});
  EXPECT_EQ(ed_.Lines(longest), (std::vector<std::string>{"Sub L()", "End Sub"}));
  EXPECT_EQ(ed_.ui.messages, std::vector<std::string>{"終了しました(^^ゞ"});
}

// Components are exported and renamed one at a time, in project order, so the failure falls
// between Module1 and Module2.
TEST_F(CompactionTest, AFailurePartWayLosesNoComponent) {
  ed_.AddModule("Module1", {"Sub A()", "End Sub"});
  // This module's file encoding cannot hold its text, so its export fails.
  VBComponent& western = ed_.AddModule("Module2", {"Sub B()", "    x = \"日本\"", "End Sub"});
  western.SetFileEncoding(Encoding{Encoding::Kind::kLegacy, 1252});
  ed_.AddModule("Module3", {"Sub C()", "End Sub"});

  try {
    qv_Compaction();
    FAIL() << "expected an error";
  } catch (const EditorError& e) {
    EXPECT_NE(std::string(e.what()).find("Module2.bas"), std::string::npos) << e.what();
  }

  // Module1 was exported and set aside before Module2's export threw, so it stays under its
  // set-aside name with its code. Module2 and Module3 were never touched.
  EXPECT_EQ(ComponentShape(), (Shape{{"Module1_ZZZ", kStdModule},
                                     {"Module2", kStdModule},
                                     {"Module3", kStdModule}}));
  EXPECT_EQ(ed_.Lines("Module1_ZZZ"), (std::vector<std::string>{"Sub A()", "End Sub"}));
  EXPECT_EQ(ed_.Lines("Module2"), (std::vector<std::string>{"Sub B()", "    x = \"日本\"", "End Sub"}));
  // Only the file written before the failure is in the work folder.
  EXPECT_EQ(FileNames(WorkFolder("20010202")), std::vector<std::string>{"Module1.bas"});
  EXPECT_TRUE(ed_.ui.messages.empty());
}

}  // namespace
}  // namespace trevalo
