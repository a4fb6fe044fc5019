/*
 * Tests for the three list tables against a sample project in a TestEditor. RowsOf turns a table
 * into rows of strings that are compared whole with the expected Rows, heading included. The tests
 * check that the component list ignores which pane is active, and that the procedure and property
 * lists choose components by scope and name. They also check that the procedure walk gets past
 * duplicate procedures and that each component type has its text.
 */
#include "lists/component_lists.h"

#include <gtest/gtest.h>

#include "lists/sample_project_for_tests.h"
#include "lists/variable_list.h"

namespace trevalo {
namespace {

using testing::AddSampleProject;
using testing::Rows;
using testing::RowsOf;
using testing::TestEditor;

TEST(ComponentListsTest, ComponentListNamesEveryComponentWhicheverPaneIsActive) {
  TestEditor ed;
  AddSampleProject(ed);
  // The components appear in project order, after the heading row.
  const Rows expected = {{"VbcName"}, {"Decls"}, {"Module1"}, {"Class1"}, {"UserForm1"}};
  EXPECT_EQ(RowsOf(qv_ComponentList()), expected);
  ed.Activate("Class1", 5);
  EXPECT_EQ(RowsOf(qv_ComponentList()), expected);
}

// The two Value rows share a name but differ in kind: the Get reports 3 and the Let reports 1. The
// function reports 0.
const Rows kModule1Procedures = {
    {"Module1", "Value", "3", "Public Property Get Value() As Long"},
    {"Module1", "Value", "1", "Public Property Let Value(ByVal x As Long)"},
    {"Module1", "Total", "0", "Public Function Total(ByVal a As Long, ByVal b As Long) As Long"},
};

TEST(ComponentListsTest, ProcedureListByScope) {
  const Rows heading = {{"ModuleName", "ProcName", "ProcType", "TopCode"}};
  // Builds the expected table as the heading followed by each part in order.
  auto with = [&](std::initializer_list<Rows> parts) {
    Rows all = heading;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const Rows others = {
      {"Class1", "Class_Initialize", "0", "Private Sub Class_Initialize()"},
      {"UserForm1", "CommandButton1_Click", "0", "Private Sub CommandButton1_Click()"},
  };
  struct Case {
    std::string name;
    long line;
    int scope;
    Rows expected;
  };
  // Decls has no procedures and "Nope" names no component, so both give the heading alone. Project
  // scope lists every component's procedures whatever the name.
  const Case cases[] = {
      // The cursor line plays no part: scope 1 is the whole component.
      {"Module1", 2, kScopeProcedure, with({kModule1Procedures})},
      {"Module1", 12, kScopeModule, with({kModule1Procedures})},
      {"Decls", 1, kScopeModule, heading},
      {"Decls", 1, kScopeProcedure, heading},
      {"Nope", 1, kScopeModule, heading},
      {"Decls", 1, kScopeProject, with({kModule1Procedures, others})},
  };
  for (const auto& c : cases) {
    TestEditor ed;
    AddSampleProject(ed);
    SCOPED_TRACE(c.name + " scope " + std::to_string(c.scope));
    EXPECT_EQ(RowsOf(qv_ProcedureNameList(c.name, c.line, c.scope)), c.expected);
    // No message may be shown to the user while the list is built.
    EXPECT_TRUE(ed.ui.messages.empty());
  }
}

// A second procedure of one name and kind cannot be located: the walk passes
// over its lines and goes on to the procedures after it. A declaration ending
// in "_" without a blank before it does not continue.
TEST(ComponentListsTest, WalksPastAProcedureItCannotLocate) {
  TestEditor ed;
  // The second "Sub A()" has the same name and kind as the first, so only one A row appears. B's
  // line ends in "_" inside a comment with no blank before it, so "Dim n" is not joined to it.
  ed.AddModule("Dup", {
                          "Sub A()",
                          "End Sub",
                          "Sub A()",
                          "End Sub",
                          "Public Sub B() ' 次へ_",
                          "    Dim n As Long",
                          "End Sub",
                      });
  EXPECT_EQ(RowsOf(qv_ProcedureNameList("Dup", 1, kScopeModule)),
            (Rows{{"ModuleName", "ProcName", "ProcType", "TopCode"},
                  {"Dup", "A", "0", "Sub A()"},
                  {"Dup", "B", "0", "Public Sub B() ' 次へ_"}}));
  // The variable list walks the same module and also reaches B after the duplicate.
  EXPECT_EQ(RowsOf(qv_VariableList("Dup", 1, 2)),
            (Rows{{"ModuleName", "ProcKind", "ProcName", "VarName", "VarType", "Used"},
                  {"Dup", "0", "A", "変数宣言無", "", ""},
                  {"Dup", "0", "B", "n", "Long", "未使用"}}));
}

TEST(ComponentListsTest, PropertyListGivesEachComponentRowThenItsProperties) {
  TestEditor ed;
  AddSampleProject(ed);
  // The expected rows come from each component's own Properties, so the test holds for whatever
  // properties the sample gives.
  auto expected_for = [&](const std::vector<std::string>& names) {
    Rows rows = {{"VbcName\tPropertyName"}};
    for (const auto& n : names) {
      const VBComponent& c = ed.project->VBComponents().Item(n);
      rows.push_back({n + " (" + ComponentTypeText(c.Type())});
      for (const auto& p : c.Properties()) rows.push_back({"\t" + p.Name + "\t" + p.Value});
    }
    return rows;
  };

  const Rows form = RowsOf(qv_ComponentPropertyList("UserForm1", 1, kScopeModule));
  EXPECT_EQ(form, expected_for({"UserForm1"}));
  // Checked first so that indexing rows 1 and 2 below stays in range.
  ASSERT_GE(form.size(), 3u);
  // The type text closes the parenthesis opened by " (".
  EXPECT_EQ(form[1][0], "UserForm1 (UserForm)");
  EXPECT_EQ(form[2][0], "\tName\tUserForm1");

  EXPECT_EQ(RowsOf(qv_ComponentPropertyList("Module1", 7, kScopeProcedure)),
            expected_for({"Module1"}));
  EXPECT_EQ(RowsOf(qv_ComponentPropertyList("Decls", 1, kScopeProject)),
            expected_for({"Decls", "Module1", "Class1", "UserForm1"}));
  // An unknown name lists no component, only the heading.
  EXPECT_EQ(RowsOf(qv_ComponentPropertyList("Nope", 1, kScopeModule)), expected_for({}));
}

TEST(ComponentListsTest, PropertyListWithoutAnActivePaneIsTheHeadingAlone) {
  TestEditor ed;
  // With no active pane, ComponentsOfActivePane fails and the function returns the heading alone.
  ed.vbe.SetActiveCodePane(nullptr);
  EXPECT_EQ(RowsOf(qv_ComponentPropertyList("Module1", 1, kScopeProject)),
            (Rows{{"VbcName\tPropertyName"}}));
}

TEST(ComponentListsTest, TypeTexts) {
  const std::pair<int, std::string> cases[] = {
      {kStdModule, "Standard Module)"}, {kClassModule, "Class Module)"}, {kMSForm, "UserForm)"},
      {kActiveXDesigner, "Designer)"},  {kDocument, "Document)"},        {7, "7)"},
  };
  // Type 7 is none of the named kinds and falls to its number.
  for (const auto& [type, text] : cases) EXPECT_EQ(ComponentTypeText(type), text) << type;
}

}  // namespace
}  // namespace trevalo
