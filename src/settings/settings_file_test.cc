// The settings file: where it is found, how sections are read and written.
#include "testing/scoped_env.h"
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/files.h"
#include "testing/test_editor.h"

namespace trevalo {
namespace {

using testing::TestEditor;

using ::trevalo::testing::ScopedEnv;

// The first block expects the folder with forward slashes even where the variable gives
// backslashes, and the second block expects the empty string for an empty value.
TEST(SettingsFileTest, InstallFolderIsTheAddInPathWithoutItsFileName) {
  {
#ifdef _WIN32
    ScopedEnv home("TREVALO_HOME", "C:\\opt\\Trevalo");
    EXPECT_EQ(qv_InstallFolder(), "C:/opt/Trevalo");
#else
    ScopedEnv home("TREVALO_HOME", "/opt/Trevalo");
    EXPECT_EQ(qv_InstallFolder(), "/opt/Trevalo");
#endif
  }
  {
    // An unusable registry value gives the empty folder.
    ScopedEnv home("TREVALO_HOME", "");
    // An empty path has zero characters, fewer than the twelve of the file name cut from its end,
    // so qv_InstallFolder returns "" rather than a shorter left part.
    EXPECT_EQ(qv_InstallFolder(), "");
  }
}

TEST(SettingsFileTest, ReadersReturnEntriesInFileOrderOrReport) {
  // The editor's ui records each MsgBox call in ui.messages, which is how these tests see the
  // reader and writer report a fault.
  TestEditor ed;
  // No settings have been written yet, so the profile read counts zero entries and the reader
  // reports and returns nullopt.
  EXPECT_FALSE(qv_ReadUserSection().has_value()) << "missing file";
  EXPECT_EQ(ed.ui.messages, std::vector<std::string>{kMsgIniUnreadable});

  // The key key_If appears twice in UserSection; the reader keeps both lines in file order and
  // does not merge entries by key.
  ed.WriteSettings({"key_If=CcNinc1", "cboCR=80", "key_If=Cdec1Nc"}, {"cboCR=70"});
  auto user = qv_ReadUserSection();
  ASSERT_TRUE(user.has_value());
  EXPECT_EQ(*user, (SettingEntries{"key_If=CcNinc1", "cboCR=80", "key_If=Cdec1Nc"}));
  EXPECT_EQ(*qv_ReadDefaultSection(), SettingEntries{"cboCR=70"});

  // An empty section reads like a missing one.
  files::WriteAtomic(qv_IniPath, "[UserSection]\r\n[DefaultSection]\r\na=1\r\n");
  // Messages are cleared so that only the next read's report is checked; UserSection now has zero
  // entries while DefaultSection still has one.
  ed.ui.messages.clear();
  EXPECT_FALSE(qv_ReadUserSection().has_value());
  EXPECT_EQ(ed.ui.messages, std::vector<std::string>{kMsgIniUnreadable});
}

TEST(SettingsFileTest, WriteReplacesTheWholeSectionAndAFailedWriteKeepsIt) {
  TestEditor ed;
  ed.WriteSettings({"cboCR=80", "chkOTsplit=True"}, {"cboCR=70"});
  // The entry "txtCMinsert=a=b" is written and read back whole; only SplitEntry cuts a value at
  // its second "=".
  ASSERT_TRUE(qv_WriteUserSection({"txtCMinsert=a=b", "chkOTsplit=False"}));
  EXPECT_EQ(*qv_ReadUserSection(), (SettingEntries{"txtCMinsert=a=b", "chkOTsplit=False"}));
  // Replacing UserSection leaves DefaultSection as it was.
  EXPECT_EQ(*qv_ReadDefaultSection(), SettingEntries{"cboCR=70"});

  // The file is in the legacy code page, which cannot hold this character.
  files::WriteAtomic(qv_IniPath, "[UserSection]\r\ncboCR=80\r\ntxtCMinsert=\x8a\xe4\r\n");
  ed.ui.messages.clear();
  // WriteSection fails on a character the file cannot hold, so the writer shows the write message
  // and returns false.
  EXPECT_FALSE(qv_WriteUserSection({"txtCMinsert=\xF0\x9F\x99\x82"}));
  EXPECT_EQ(ed.ui.messages, std::vector<std::string>{kMsgIniUnwritable});
  // The failed write kept the earlier section, whose first entry is still "cboCR=80".
  EXPECT_EQ(qv_ReadUserSection()->front(), "cboCR=80");
}

TEST(SettingsFileTest, EntriesSplitAtTheFirstTwoEqualSigns) {
  struct Case {
    const char* item;
    const char* key;
    const char* value;
  } cases[] = {
      {"cboCR=80", "cboCR", "80"},
      {"txtCMinsert=a=b", "txtCMinsert", "a"},
      {"key_End If=Cdec1Ndec1", "key_End If", "Cdec1Ndec1"},
      {"noequals", "noequals", ""},
      {"txtKW_new=", "txtKW_new", ""},
  };
  // For "txtCMinsert=a=b" the first "=" is at 11, the rest is "a=b", and its own "=" at 1 leaves
  // the value "a"; "txtKW_new=" leaves an empty rest and so an empty value.
  for (const Case& c : cases) {
    SettingEntry e = SplitEntry(c.item);
    EXPECT_EQ(e.key, c.key);
    EXPECT_EQ(e.value, c.value);
  }
  // "True" becomes "true" after lowering; "False" and "garbage" are neither "true" nor fully
  // numeric, since strtod stops at their first letter, so both read false.
  EXPECT_TRUE(ReadBool("True"));
  EXPECT_FALSE(ReadBool("False"));
  EXPECT_FALSE(ReadBool("garbage"));
}

}  // namespace
}  // namespace trevalo
