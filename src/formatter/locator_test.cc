// The procedure locator and the line helpers.
#include "formatter/locator.h"

#include <gtest/gtest.h>

#include "testing/test_editor.h"

namespace trevalo {
namespace {

using testing::TestEditor;

// The trailing numbers are the 1-based line numbers that the tests pass.
const std::vector<std::string> kModule = {
    "Option Explicit",                        // 1
    "",                                       // 2
    "' Reads the value.",                     // 3
    "Public Property Get Value() As Long",    // 4
    "    Value = 1",                          // 5
    "End Property",                           // 6
    "Public Sub Work()",                      // 7
    "End Sub",                                // 8
    "Public Property Let Value(v As Long)",   // 9
    "End Property",                           // 10
};

TEST(LocatorTest, FillsTheRecordOnlyOnSuccess) {
  TestEditor ed;
  ed.AddModule("M", kModule);
  ASSERT_TRUE(qv_ModuleProcInfo("M", 3));
  EXPECT_EQ(ModuleProcInfo.ProcName, "Value");
  EXPECT_EQ(ModuleProcInfo.ProcKind, 3);
  EXPECT_EQ(ModuleProcInfo.FirstLine, 2);
  EXPECT_EQ(ModuleProcInfo.BodyLine, 4);
  EXPECT_EQ(ModuleProcInfo.LastLine, 6);

  EXPECT_FALSE(qv_ModuleProcInfo("M", 1)) << "declarations section";
  EXPECT_FALSE(qv_ModuleProcInfo("M", 11)) << "past the end";
  EXPECT_EQ(ModuleProcInfo.ProcName, "Value");
  EXPECT_TRUE(ed.ui.messages.empty());

  ASSERT_TRUE(qv_ModuleProcInfo("M", 10));
  EXPECT_EQ(ModuleProcInfo.ProcKind, 1);
  EXPECT_EQ(ModuleProcInfo.FirstLine, 9);
}

// The earlier success fills the record, so the test can show that the failed call leaves it
// untouched. The second message is the host application's name, which is "Trevalo" in the test
// editor.
TEST(LocatorTest, AnUnreachableModuleShowsTwoMessages) {
  TestEditor ed;
  ed.AddModule("M", kModule);
  ASSERT_TRUE(qv_ModuleProcInfo("M", 7));
  EXPECT_FALSE(qv_ModuleProcInfo("Missing", 7));
  EXPECT_EQ(ed.ui.messages, (std::vector<std::string>{"qv_ModuleProcInfo", "Trevalo"}));
  EXPECT_EQ(ModuleProcInfo.ProcName, "Work");
}

TEST(LocatorTest, TheSecondOfTwoProceduresOfOneNameIsNotLocated) {
  TestEditor ed;
  ed.AddModule("M", {"#If Win64 Then", "Sub F()", "End Sub", "#Else", "Sub F()", "End Sub",
                     "#End If"});
  EXPECT_TRUE(qv_ModuleProcInfo("M", 2));
  EXPECT_FALSE(qv_ModuleProcInfo("M", 5));
  EXPECT_EQ(ModuleProcInfo.LastLine, 3);
}

// One declaration per #If branch around a shared body: every line, the
// second declaration's included, is located as the one procedure.
TEST(LocatorTest, DeclarationsInIfBranchesAreOneProcedure) {
  TestEditor ed;
  ed.AddModule("M", {"Option Explicit", "#If VBA7 Then", "Private Function Handle() As LongPtr",
                     "#Else", "Private Function Handle() As Long", "#End If", "Handle = 0",
                     "End Function"});
  // FirstLine 2 is the #If line and BodyLine 3 the first declaration. Every line from 2 to 8 maps
  // to the same record.
  for (long line = 2; line <= 8; ++line) {
    ASSERT_TRUE(qv_ModuleProcInfo("M", line)) << line;
    EXPECT_EQ(ModuleProcInfo.ProcName, "Handle");
    EXPECT_EQ(ModuleProcInfo.ProcKind, 0);
    EXPECT_EQ(ModuleProcInfo.FirstLine, 2);
    EXPECT_EQ(ModuleProcInfo.BodyLine, 3);
    EXPECT_EQ(ModuleProcInfo.LastLine, 8);
  }
}

TEST(LocatorTest, ActiveLineIsTheStartOfTheSelection) {
  TestEditor ed;
  ed.AddModule("A", {"x"});
  ed.AddModule("B", kModule);
  ed.Activate("B", 1);
  ed.vbe.ActiveCodePane().SetSelection(5, 3, 8, 1);
  EXPECT_EQ(qv_ActiveModuleName(), "B");
  EXPECT_EQ(qv_ActiveLine(), 5);
}

// The cases cover an apostrophe inside a literal, an unterminated literal (every apostrophe has an
// odd count of quotes before it, so the whole line is code), doubled quotes, and multibyte text.
TEST(LocatorTest, SplitCommentRespectsStringLiterals) {
  struct Case {
    const char* text;
    const char* code;
    const char* comment;
  } cases[] = {
      {"", "", ""},
      {"    ", "", ""},
      {"   ' only a comment ", "", "' only a comment"},
      {"  x = 1   ' note 'quoted'", "x = 1", "' note 'quoted'"},
      {"s = \"it's\" ' real", "s = \"it's\"", "' real"},
      {"s = \"unterminated ' no comment", "s = \"unterminated ' no comment", ""},
      {"s = \"a\"\"b\" ' c \"d\"", "s = \"a\"\"b\"", "' c \"d\""},
      {"t = \"日本語\" ' コメント", "t = \"日本語\"", "' コメント"},
  };
  for (const Case& c : cases) {
    SplitLine s = qv_SplitComment(c.text);
    EXPECT_EQ(s.code, c.code) << c.text;
    EXPECT_EQ(s.comment, c.comment) << c.text;
  }
  // A doubled quote makes the count even.
  EXPECT_TRUE(qv_OddQuotes("a \"b"));
  EXPECT_FALSE(qv_OddQuotes("a \"\"b"));
}

}  // namespace
}  // namespace trevalo
