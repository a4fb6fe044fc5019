/*
 * Drives frmLst through its controls on a TestEditor holding the sample project, then reads back
 * the list's items and column widths, the window's sizes, the clipboard and the messages. The
 * Opened fixture builds the project and activates Module1 at a line before calling
 * UserForm_Initialize, because that call captures the component and line every "表示" uses. Expected
 * tables come from the builders themselves through RowsOf. The last test enters through
 * ShowListWindow and drives the modal form from the editor's on_modal hook.
 */
#include "lists/frm_lst.h"

#include <gtest/gtest.h>

#include "forms/driver.h"
#include "lists/component_lists.h"
#include "lists/sample_project_for_tests.h"
#include "lists/variable_list.h"

namespace trevalo {
namespace {

using forms::ListBox;
using forms::OptionButton;
using forms::ToggleButton;
using testing::AddSampleProject;
using testing::Rows;
using testing::RowsOf;
using testing::TestEditor;

// Item 0 is the heading row, so the result compares directly with RowsOf of a builder's table.
Rows ItemsOf(const ListBox& list) {
  Rows out;
  for (long r = 0; r < list.ListCount(); ++r) out.push_back(list.RowCells(r));
  return out;
}

// A project with the list window opened on Module1, cursor in the Property Get.
struct Opened {
  explicit Opened(long line = 7) {
    AddSampleProject(ed);
    ed.Activate("Module1", line);
    window.UserForm_Initialize();
  }
  // The kind option is clicked first, then the scope option, then CommandButton1, which shows the
  // table.
  void Show(const char* kind, const char* scope) {
    window.Get<OptionButton>(kind).Click();
    window.Get<OptionButton>(scope).Click();
    window.Get<forms::CommandButton>("CommandButton1").Click();
  }
  TestEditor ed;
  frmLst window;
};

TEST(FrmLstTest, OpensOnTheActiveProjectWithTheDesignedChoices) {
  Opened o;
  EXPECT_EQ(o.window.Caption(), "プロジェクト情報の表示");
  EXPECT_EQ(o.window.Get<forms::Label>("Label1").Caption(), "Project1");
  EXPECT_TRUE(o.window.Get<OptionButton>("optproc").Value());
  EXPECT_TRUE(o.window.Get<OptionButton>("optModuleNameList").Value());
  EXPECT_FALSE(o.window.Get<ToggleButton>("ToggleButton1").Value());
  EXPECT_EQ(o.window.lstInfo().ListCount(), 0);
  EXPECT_EQ(o.window.lstInfo().MultiSelect(), ListBox::Selection::kExtended);
  EXPECT_EQ(o.window.Width(), 328.5);
  EXPECT_EQ(o.window.lstInfo().Width(), 302);
}

// Every kind in every scope shows its builder's table for the component and
// line captured at opening, headings first, even after the pane has moved.
TEST(FrmLstTest, ShowsEachKindInEachScope) {
  using Builder = ListTable (*)(const std::string&, long, int);
  // The component list builder takes no arguments, so a capture-free lambda drops all three to fit
  // the Builder pointer type.
  const std::pair<const char*, Builder> kinds[] = {
      {"optModuleNameList", [](const std::string&, long, int) { return qv_ComponentList(); }},
      {"optModulePropertyList", qv_ComponentPropertyList},
      {"optModuleProcNameList", qv_ProcedureNameList},
      {"optModuleVarInfo", qv_VariableList},
  };
  const std::pair<const char*, int> scopes[] = {
      {"optproc", kScopeProcedure}, {"optmdl", kScopeModule}, {"optproj", kScopeProject}};
  for (const auto& [kind, build] : kinds) {
    for (const auto& [scope, number] : scopes) {
      SCOPED_TRACE(std::string(kind) + " " + scope);
      Opened o;
      o.ed.Activate("Class1", 5);
      o.Show(kind, scope);
      const Rows shown = ItemsOf(o.window.lstInfo());
      EXPECT_EQ(shown, RowsOf(build("Module1", 7, number)));
      EXPECT_GT(shown.size(), 1u);
    }
  }
}

TEST(FrmLstTest, ShowsTheVariableListOfTheProcedureAtTheCursor) {
  Opened o;
  o.Show("optModuleVarInfo", "optproc");
  EXPECT_EQ(ItemsOf(o.window.lstInfo()),
            (Rows{{"ModuleName", "ProcKind", "ProcName", "VarName", "VarType", "Used"},
                  {"Module1", "3", "Value", "v", "Long", "使用"}}));

  // Opened in the declarations section: the headings alone.
  Opened declarations(2);
  declarations.Show("optModuleVarInfo", "optproc");
  EXPECT_EQ(ItemsOf(declarations.window.lstInfo()),
            (Rows{{"ModuleName", "ProcKind", "ProcName", "VarName", "VarType", "Used"}}));
  // Six points per character: ModuleName has 10 characters and gives 60, ProcKind and ProcName 8
  // give 48, VarName and VarType 7 give 42, Used 4 gives 24.
  EXPECT_EQ(declarations.window.lstInfo().ColumnWidths(), "60;48;48;42;42;24");
}

TEST(FrmLstTest, ShowingTwiceReplacesTheList) {
  Opened o;
  o.Show("optModuleProcNameList", "optmdl");
  const Rows first = ItemsOf(o.window.lstInfo());
  // Item 1 is selected before showing again; the second show must clear the selection as well as
  // refill the rows.
  o.window.lstInfo().Pick({1});
  o.Show("optModuleProcNameList", "optmdl");
  EXPECT_EQ(ItemsOf(o.window.lstInfo()), first);
  EXPECT_FALSE(o.window.lstInfo().Selected(1));

  // The component list is the same in every scope: the heading VbcName, then each component in
  // project order.
  o.Show("optModuleNameList", "optmdl");
  EXPECT_EQ(ItemsOf(o.window.lstInfo()),
            (Rows{{"VbcName"}, {"Decls"}, {"Module1"}, {"Class1"}, {"UserForm1"}}));
}

TEST(FrmLstTest, ColumnWidthsAreSixPointsPerCharacterOfTheLongestCell) {
  Opened o;
  o.Show("optModuleProcNameList", "optmdl");
  // "ModuleName", "ProcName", "ProcType", and the joined Total declaration.
  EXPECT_EQ(o.window.lstInfo().ColumnWidths(), "60;48;48;378");

  // Widths count characters, not bytes: the six-character heading gives 36, "abc" 18, "日本" 12, and
  // a column empty throughout 0.
  ListTable t({"A", "名前の長い列", "", "B"});
  t.AddRow({"abc", "x", "", "日本"});
  EXPECT_EQ(ListColumnWidths(qv_TransposeTable(t), 4), "18;36;0;12");
  EXPECT_EQ(ListColumnWidths(qv_TransposeTable(t), 2), "18;36");
}

TEST(FrmLstTest, CopiesSelectedRowsOrAllAsTabSeparatedText) {
  Opened o;
  ListBox& list = o.window.lstInfo();
  auto press = [&](const char* button) { o.window.Get<forms::CommandButton>(button).Click(); };

  // An empty list copies nothing and says nothing.
  o.ed.ui.clipboard = "before";
  press("CommandButton3");
  press("CommandButton4");
  EXPECT_EQ(o.ed.ui.clipboard, "before");
  EXPECT_TRUE(o.ed.ui.messages.empty());

  o.Show("optModuleProcNameList", "optmdl");
  // With rows shown but none selected, CommandButton3 shows kMsgNothingSelected and leaves the
  // clipboard untouched.
  press("CommandButton3");
  EXPECT_EQ(o.ed.ui.messages, std::vector<std::string>{kMsgNothingSelected});
  EXPECT_EQ(o.ed.ui.clipboard, "before");

  // Item 2 is the second data row, the Property Let, because item 0 is the heading; every cell,
  // the last too, ends in a TAB.
  list.Pick({2});
  press("CommandButton3");
  EXPECT_EQ(o.ed.ui.clipboard,
            "Module1\tValue\t1\tPublic Property Let Value(ByVal x As Long)\t\r\n");

  // The heading row is an ordinary item.
  o.Show("optModuleNameList", "optproc");
  // Items 0 and 2 are the heading VbcName and Module1.
  list.Pick({0, 2});
  press("CommandButton3");
  EXPECT_EQ(o.ed.ui.clipboard, "VbcName\t\r\nModule1\t\r\n");
  press("CommandButton4");
  EXPECT_EQ(o.ed.ui.clipboard, "VbcName\t\r\nDecls\t\r\nModule1\t\r\nClass1\t\r\nUserForm1\t\r\n");
  EXPECT_EQ(o.ed.ui.messages.size(), 1u);
}

TEST(FrmLstTest, EnlargingTwiceRestoresTheFormerPlace) {
  Opened o;
  o.window.SetLeft(200);
  ToggleButton& toggle = o.window.Get<ToggleButton>("ToggleButton1");
  // Enlarging widens the window from 328.5 to 570 and the list to 540, and moves Left from 200 to
  // 80.
  toggle.Click();
  EXPECT_EQ(o.window.Width(), 570);
  EXPECT_EQ(o.window.Left(), 80);
  EXPECT_EQ(o.window.lstInfo().Width(), 540);
  // Releasing restores Left to the 200 held before, but sets the widths 330 and 300 rather than
  // the designed 328.5 and 302.
  toggle.Click();
  EXPECT_FALSE(toggle.Value());
  EXPECT_EQ(o.window.Width(), 330);
  EXPECT_EQ(o.window.Left(), 200);
  EXPECT_EQ(o.window.lstInfo().Width(), 300);
}

// The menu's entry point, driven as the host drives a shown form.
TEST(FrmLstTest, ShowListWindowRunsModallyUntilCancel) {
  TestEditor ed;
  AddSampleProject(ed);
  ed.Activate("UserForm1", 2);
  bool ran = false;
  // The hook runs while ShowListWindow holds the form open, driving it by control names: choose
  // the variable kind, show, copy all, then Cancel.
  ed.ui.on_modal = [&](ModalWindow& w) {
    forms::Form& form = forms::AsForm(w);
    for (const std::vector<std::string>& action :
         {std::vector<std::string>{"choose", "optModuleVarInfo"},
          {"press", "CommandButton1"},
          {"press", "CommandButton4"},
          {"press", "CommandButton2"}}) {
      forms::Drive(form, action);
    }
    // ran is true only when the form reports itself closed after Cancel.
    ran = form.Closed();
  };
  ShowListWindow();
  EXPECT_TRUE(ran);
  EXPECT_EQ(ed.ui.clipboard,
            "ModuleName\tProcKind\tProcName\tVarName\tVarType\tUsed\t\r\n"
            "UserForm1\t0\tCommandButton1_Click\t名前\tString * 10\t使用\t\r\n");
}

}  // namespace
}  // namespace trevalo
