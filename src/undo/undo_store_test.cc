// The undo store's file: what a snapshot writes, what undo reads back, and
// the empty store a reset leaves.
#include "undo/undo_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/files.h"
#include "testing/test_editor.h"

namespace trevalo {
namespace {

namespace fs = std::filesystem;

class UndoStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_tmpdir_ = env::Get("TMPDIR");
    temp_ = ed_.dir + "/tmp";
    fs::create_directory(files::NativePath(temp_));
    env::Set("TMPDIR", temp_);
    qv_ResetUndoStore();
  }
  void TearDown() override { env::Set("TMPDIR", old_tmpdir_); }

  std::string StorePath() const { return temp_ + "/TrevaloU.ini"; }
  std::string Store() const { return files::ReadBytes(StorePath()); }

  testing::TestEditor ed_;
  std::string temp_;
  std::optional<std::string> old_tmpdir_;
};

TEST_F(UndoStoreTest, ResetLeavesAnEmptyStoreAndNoStrayFile) {
  files::WriteAtomic(StorePath(), "[Old0]\r\nkey_0=\"x\r\n");
  qv_ResetUndoStore();
  EXPECT_EQ(Store(), "");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(temp_)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"TrevaloU.ini"});
}

// One entry per line from the procedure's first line (the comment and blank
// line above the declaration count to it), keys from key_0, an opening quote
// and the text as it stands; a new snapshot replaces the section's old one.
TEST_F(UndoStoreTest, SnapshotWritesOneKeyPerLineUnderProjectComponentProcKind) {
  ed_.AddModule("Utils", {"Option Explicit", "' 合計を返す", "", "Function Total(a As Long) As Long",
                          "    Total = a  ", "End Function", "Sub Other()", "End Sub"});
  ed_.Activate("Utils", 5);
  qv_SaveUndo();
  const std::string total_v1 =
      "[Project1UtilsTotal0]\r\n"
      "key_0=\"' 合計を返す\r\n"
      "key_1=\"\r\n"
      "key_2=\"Function Total(a As Long) As Long\r\n"
      "key_3=\"    Total = a  \r\n"
      "key_4=\"End Function\r\n";
  EXPECT_EQ(Store(), total_v1);

  ed_.Activate("Utils", 7);
  qv_SaveUndo();
  const std::string other = "[Project1UtilsOther0]\r\nkey_0=\"Sub Other()\r\nkey_1=\"End Sub\r\n";
  EXPECT_EQ(Store(), total_v1 + other);

  auto& module = ed_.project->VBComponents().Item("Utils").CodeModule();
  module.DeleteLines(2, 2);  // Total now starts at its declaration
  ed_.Activate("Utils", 3);
  qv_SaveUndo();
  EXPECT_EQ(Store(),
            "[Project1UtilsTotal0]\r\n"
            "key_0=\"Function Total(a As Long) As Long\r\n"
            "key_1=\"    Total = a  \r\n"
            "key_2=\"End Function\r\n" +
                other);
}

TEST_F(UndoStoreTest, PropertyKindsGetSectionsOfTheirOwn) {
  ed_.AddModule("Class1",
                {"Private v As Long", "Property Get Value() As Long", "    Value = v",
                 "End Property", "Property Let Value(ByVal x As Long)", "    v = x", "End Property"},
                kClassModule);
  ed_.Activate("Class1", 3);
  qv_SaveUndo();
  ed_.Activate("Class1", 6);
  qv_SaveUndo();
  EXPECT_EQ(Store(),
            "[Project1Class1Value3]\r\n"
            "key_0=\"Property Get Value() As Long\r\n"
            "key_1=\"    Value = v\r\n"
            "key_2=\"End Property\r\n"
            "[Project1Class1Value1]\r\n"
            "key_0=\"Property Let Value(ByVal x As Long)\r\n"
            "key_1=\"    v = x\r\n"
            "key_2=\"End Property\r\n");
}

// Undo takes each line from the second character after the entry's first
// "=": whatever stands in the quote's place is dropped, later "=" stay, and
// blanks at either end come back as they were.
TEST_F(UndoStoreTest, UndoTakesEachLineFromTheSecondCharacterAfterTheFirstEquals) {
  struct Case {
    const char* entry;
    const char* line;
  };
  const Case cases[] = {
      {"key_0=\"Sub Main()", "Sub Main()"},
      {"key_1='    s = \"a=b\"", "    s = \"a=b\""},
      {"key_2=\"", ""},
      {"key_3=\"    x = 1   ", "    x = 1   "},
      {"key_4=\"   ", "   "},
      {"key_5=\"    MsgBox \"完了\"", "    MsgBox \"完了\""},
      {"key_6=\"End Sub", "End Sub"},
  };
  std::string section = "[Project1Module1Main0]\r\n";
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    section += std::string(c.entry) + "\r\n";
    expected.push_back(c.line);
  }
  files::WriteAtomic(StorePath(), section);
  ed_.AddModule("Module1", {"Sub Main()", "    y = 2", "End Sub"});
  ed_.Activate("Module1", 2);
  qv_Undo();
  EXPECT_EQ(ed_.Lines("Module1"), expected);
  EXPECT_TRUE(ed_.ui.messages.empty());
}

// "Mod1" + "Ab" and "Mod1A" + "b" name the same section. The snapshot of Ab
// must not replace b's code.
TEST_F(UndoStoreTest, SnapshotOfAnotherProcedureUnderTheSameSectionNameIsNotRestored) {
  ed_.AddModule("Mod1", {"Sub Ab()", "    a = 1", "End Sub"});
  ed_.AddModule("Mod1A", {"Sub b()", "    b = 2", "End Sub"});
  ed_.Activate("Mod1", 2);
  qv_SaveUndo();
  ed_.Activate("Mod1A", 2);
  qv_Undo();
  EXPECT_EQ(ed_.Lines("Mod1A"), (std::vector<std::string>{"Sub b()", "    b = 2", "End Sub"}));
  EXPECT_EQ(ed_.ui.messages, std::vector<std::string>{kMsgNoUndoData});
}

}  // namespace
}  // namespace trevalo
