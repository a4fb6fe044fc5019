#include "lists/variable_list.h"

#include <gtest/gtest.h>

#include "lists/sample_project_for_tests.h"

namespace trevalo {
namespace {

using testing::AddSampleProject;
using testing::Rows;
using testing::RowsOf;
using testing::TestEditor;

// Every table qv_VariableList returns starts with these six headings.
const std::vector<std::string> kHeading = {"ModuleName", "ProcKind", "ProcName",
                                           "VarName",    "VarType",  "Used"};

TEST(VariableListTest, RowsByScope) {
  const Rows get = {{"Module1", "3", "Value", "v", "Long", "使用"}};
  const Rows let = {{"Module1", "1", "Value", "変数宣言無", "", ""}};
  // s never appears after its Dim; m counts as used through " m(" in "m(1, 2) = 0", found thanks
  // to the blank put in front of each statement.
  const Rows total = {{"Module1", "0", "Total", "s", "Long", "未使用"},
                      {"Module1", "0", "Total", "m(1 To 2, 1 To 3)", "Double", "使用"}};
  // "c" stands only as the last word of "Set mItems = c".
  const Rows cls = {{"Class1", "0", "Class_Initialize", "c", "New Collection", "未使用"}};
  const Rows form = {{"UserForm1", "0", "CommandButton1_Click", "名前", "String * 10", "使用"}};
  auto with = [](std::initializer_list<Rows> parts) {
    Rows all = {kHeading};
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    std::string name;
    long line;
    int scope;
    Rows expected;
  };
  // Scope 2 ignores the line, so 99 is accepted; scope 2 on the unknown "Nope" matches no
  // component and gives the headings alone; scope 3 from UserForm1 covers the whole project in
  // component order.
  const Case cases[] = {
      {"Module1", 7, 1, with({get})},
      {"Module1", 4, 1, with({get})},  // comment line counted to the Get
      {"Module1", 12, 1, with({let})},
      {"Module1", 16, 1, with({total})},
      {"Module1", 2, 1, with({})},  // declarations section
      {"Module1", 99, 2, with({get, let, total})},
      {"Decls", 1, 2, with({})},
      {"Nope", 1, 2, with({})},
      {"UserForm1", 1, 3, with({get, let, total, cls, form})},
  };
  for (const auto& c : cases) {
    TestEditor ed;
    AddSampleProject(ed);
    SCOPED_TRACE(c.name + " line " + std::to_string(c.line) + " scope " + std::to_string(c.scope));
    EXPECT_EQ(RowsOf(qv_VariableList(c.name, c.line, c.scope)), c.expected);
    EXPECT_TRUE(ed.ui.messages.empty());
  }
}

TEST(VariableListTest, UnknownComponentReportsThroughTheLocatorAndGivesNoRows) {
  TestEditor ed;
  AddSampleProject(ed);
  // For scope 1 the locator is asked about "Nope" and reports through the editor's messages; the
  // table keeps only its headings.
  EXPECT_EQ(RowsOf(qv_VariableList("Nope", 1, 1)), Rows{kHeading});
  ASSERT_EQ(ed.ui.messages.size(), 2u);
  EXPECT_EQ(ed.ui.messages[0], "qv_ModuleProcInfo");
}

// Name, type and used mark of each variable of a Sub with the given body.
TEST(VariableListTest, DeclaratorsAndUse) {
  struct Case {
    std::vector<std::string> body;
    Rows expected;  // VarName, VarType, Used
  };
  // "x = a ' a comment" marks a used because cutting the comment leaves "x = a " with a trailing
  // blank; "abc = 1" matches neither " ab " nor " ab("; a statement holding " Dim " is never
  // searched, so the If line neither uses a nor declares c; "ReDim a(10)" uses "a()" through "
  // a(".
  const Case cases[] = {
      // Declared together, they do not mark each other used.
      {{"Dim a, b As Long"}, {{"a", "(Variant)", "未使用"}, {"b", "Long", "未使用"}}},
      // A name as the last word of a statement is not counted.
      {{"Dim a As Long, b As Long: b = a"}, {{"a", "Long", "未使用"}, {"b", "Long", "使用"}}},
      {{"Dim a As Long", "x = a"}, {{"a", "Long", "未使用"}}},
      {{"Dim a As Long", "x = a ' a comment"}, {{"a", "Long", "使用"}}},
      {{"Dim a As Long", "a = 1"}, {{"a", "Long", "使用"}}},
      {{"Dim ab As Long", "abc = 1", "x = ab(1)"}, {{"ab", "Long", "使用"}}},
      {{"Dim ab As Long", "abc = 1"}, {{"ab", "Long", "未使用"}}},
      {{"Dim a As Long", "If a > 0 Then Dim c As Long"}, {{"a", "Long", "未使用"}}},
      {{"Dim a() As Long", "ReDim a(10)"}, {{"a()", "Long", "使用"}}},
      {{"Dim x As Long: y = x + 1"}, {{"x", "Long", "使用"}}},
      {{"Dim m(1 To 2, 1 To 3) As Double", "m(1, 2) = 0"},
       {{"m(1 To 2, 1 To 3)", "Double", "使用"}}},
      {{"Dim t As String * 10, u As New Collection"},
       {{"t", "String * 10", "未使用"}, {"u", "New Collection", "未使用"}}},
      {{"Dim a As Long, _", "    b As String"},
       {{"a", "Long", "未使用"}, {"b", "String", "未使用"}}},
      {{"Dim a As Long ' count, b"}, {{"a", "Long", "未使用"}}},
      // Parentheses that never close: the declarator takes every piece left.
      {{"Dim a(1, b As Long"}, {{"a(1, b", "Long", "未使用"}}},
      // Colons inside a literal or a comment make no statement of their own.
      {{"MsgBox \"注意:Dim z As Long\""}, {{"変数宣言無", "", ""}}},
      {{"x = 1 ' 注意: Dim z"}, {{"変数宣言無", "", ""}}},
      // Only statements that begin with "Dim " declare here.
      {{"Static n As Long", "Const k = 1", "dim q"}, {{"変数宣言無", "", ""}}},
  };
  for (const auto& c : cases) {
    TestEditor ed;
    std::vector<std::string> lines = {"Sub T()"};
    lines.insert(lines.end(), c.body.begin(), c.body.end());
    lines.push_back("End Sub");
    ed.AddModule("M", lines);
    SCOPED_TRACE(c.body.front());
    Rows got;
    for (const auto& row : qv_ProcVariables("M", 2)) {
      ASSERT_EQ(row.size(), 6u);
      EXPECT_EQ(row[0], "M");
      EXPECT_EQ(row[1], "0");
      EXPECT_EQ(row[2], "T");
      got.push_back({row[3], row[4], row[5]});
    }
    EXPECT_EQ(got, c.expected);
  }
}

// A procedure declared once per #If branch, each branch with its own Dim
// lines, around one body: the body's use counts for the Dims of every branch.
TEST(VariableListTest, DimsInIfBranchesUsedInTheSharedBody) {
  TestEditor ed;
  // Three headers, one per #If branch, share one body and one End Function.
  ed.AddModule("M", {"#If VBA7 Then", "Private Function Handle(ByVal w As LongPtr) As LongPtr",
                     "    Dim h As LongPtr", "#ElseIf Mac Then",
                     "Private Function Handle(ByVal w As Long) As Long", "    Dim h As Long",
                     "#Else", "Private Function Handle(ByVal w As Long) As Long",
                     "    Dim h As Long, unused As Long", "#End If", "    h = w",
                     "    Handle = h", "End Function"});
  const Rows expected = {kHeading,
                         {"M", "0", "Handle", "h", "LongPtr", "使用"},
                         {"M", "0", "Handle", "h", "Long", "使用"},
                         {"M", "0", "Handle", "h", "Long", "使用"},
                         {"M", "0", "Handle", "unused", "Long", "未使用"}};
  // The #If line, the later headers at 5 and 8, and End Function at 13 all give the Dims of every
  // branch, and h counts as used for each through "h = w".
  for (long line : {1L, 5L, 8L, 13L}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(RowsOf(qv_VariableList("M", line, 1)), expected);
  }
  // Module scope lists the procedure once, not once per header.
  EXPECT_EQ(RowsOf(qv_VariableList("M", 1, 2)), expected);
  EXPECT_TRUE(ed.ui.messages.empty());
}

TEST(VariableListTest, Statements) {
  struct Case {
    std::vector<std::string> body;
    std::vector<std::string> expected;  // without "Sub T()" and "End Sub"
  };
  // The part before a colon keeps its trailing blank and the part after is trimmed; "Retry:" and
  // "Prompt:=" split like any colon; an apostrophe or colon after an odd count of quotes is kept;
  // blank and comment-only lines give nothing.
  const Case cases[] = {
      {{"a = 1 : b = 2"}, {"a = 1 ", "b = 2"}},
      {{"x = \"a:b\" & c"}, {"x = \"a:b\" & c"}},
      {{"x = 1 ' note: y"}, {"x = 1 "}},
      {{"s = \"it's\" ' it's"}, {"s = \"it's\" "}},
      {{"x = \"open: 'y"}, {"x = \"open: 'y"}},
      {{"' only a comment", "", "   "}, {}},
      {{"Retry:"}, {"Retry"}},
      {{"MsgBox Prompt:=\"x\""}, {"MsgBox Prompt", "=\"x\""}},
      {{": a = 1"}, {"", "a = 1"}},
      {{"Call F(1, _", "    2) ' c"}, {"Call F(1, 2) "}},
      // A line of a blank and an underscore goes on, first or later.
      {{" _", "a = 1", "b = a + _", " _", "  1"}, {"a = 1", "b = a + 1"}},
  };
  for (const auto& c : cases) {
    TestEditor ed;
    std::vector<std::string> lines = {"Sub T()"};
    lines.insert(lines.end(), c.body.begin(), c.body.end());
    lines.push_back("End Sub");
    ed.AddModule("M", lines);
    SCOPED_TRACE(c.body.front());
    std::vector<std::string> expected = {"Sub T()"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    expected.push_back("End Sub");
    // In the last case " _" trims to "_", which is dropped as the line goes on, leaving "a = 1";
    // "b = a + _" drops its "_", takes "_" from " _", drops that too, then takes "1", giving "b =
    // a + 1".
    EXPECT_EQ(qv_ProcStatements("M", 1), expected);
  }
}

TEST(VariableListTest, NothingOutsideAProcedure) {
  TestEditor ed;
  ed.AddModule("M", {"Option Explicit", "Sub T()", "End Sub"});
  EXPECT_TRUE(qv_ProcStatements("M", 1).empty());
  EXPECT_TRUE(qv_ProcVariables("M", 1).empty());
}

TEST(VariableListTest, ParensBalanced) {
  const std::pair<const char*, bool> cases[] = {
      {"", true}, {"a(1, 2)", true}, {"a(1", false}, {"b)", false}, {")(", true},
  };
  // Only the counts are compared, so ")(" passes as balanced.
  for (const auto& [text, balanced] : cases) EXPECT_EQ(qv_ParensBalanced(text), balanced) << text;
}

}  // namespace
}  // namespace trevalo
