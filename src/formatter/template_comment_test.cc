/*
 * Tests qv_InsertTemplateComment with a fresh test editor for each case. Each case adds a module,
 * writes settings, runs the pass with a cursor line and compares the module's whole text with the
 * expected one. The fixture sets the clock and time zone through environment variables, so every
 * time stamp reads the same, and the message list must stay empty.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "testing/scoped_env.h"
#include "formatter/passes.h"
#include "platform/text.h"
#include "testing/test_editor.h"

namespace trevalo {
namespace {

using Lines = std::vector<std::string>;

// Sets an environment variable for the life of the object.
using ::trevalo::testing::ScopedEnv;

class TemplateComment : public ::testing::Test {
 protected:
  // 2001-02-03 14:05:00 in UTC.
  ScopedEnv epoch_{"SOURCE_DATE_EPOCH", "981209100"};
  ScopedEnv tz_{"TZ", "UTC"};
};

const Lines kModule = {
    "Option Explicit",
    "' about Demo",
    "",
    "Public Function Demo(ByVal a As Long, _",
    "                     ByVal b As Long, _",
    "                     ByVal c As Long) As Long",
    "    Demo = a + b + c",
    "End Function",
    "Sub Other()",
    "    x = 1",
    "End Sub",
};

TEST_F(TemplateComment, InsertsBelowTheWholeDeclaration) {
  // The last case shows that a repeated key takes its last value; a case with no txtCMinsert entry
  // inserts the bare "''".
  const struct {
    Lines settings;
    const char* line;
  } cases[] = {
      {{"txtCMinsert=Author: me", "chkCMtimestmp=False"}, "''Author: me"},
      {{"chkCMtimestmp=False", "txtCMinsert="}, "''"},
      {{"cboCR=80"}, "''"},
      {{"txtCMinsert=a=b"}, "''a"},  // the value ends at the next "="
      {{"txtCMinsert=note", "chkCMtimestmp=True"}, "''note  -Last Update-2001/02/03-14:05"},
      {{"chkCMtimestmp=True"}, "''  -Last Update-2001/02/03-14:05"},
      {{"txtCMinsert=old", "chkCMtimestmp=True", "txtCMinsert=作成者", "chkCMtimestmp=False"},
       "''作成者"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    testing::TestEditor ed;
    ed.AddModule("Module1", kModule);
    ed.WriteSettings(c.settings);
    // The cursor on the comment above the declaration: the place depends on
    // the declaration line only.
    qv_InsertTemplateComment("Module1", 2);
    Lines expected = kModule;
    expected.insert(expected.begin() + 6, c.line);
    EXPECT_EQ(ed.Lines("Module1"), expected);
    EXPECT_TRUE(ed.ui.messages.empty());
  }
}

TEST_F(TemplateComment, SecondUseGoesAboveTheFirst) {
  testing::TestEditor ed;
  ed.AddModule("Module1", kModule);
  ed.WriteSettings({"txtCMinsert=first"});
  qv_InsertTemplateComment("Module1", 10);
  ed.WriteSettings({"txtCMinsert=second"});
  qv_InsertTemplateComment("Module1", 10);
  Lines expected = kModule;
  expected.insert(expected.begin() + 9, {"''second", "''first"});
  EXPECT_EQ(ed.Lines("Module1"), expected);
}

// The 1100 characters overflow the room. The suffix has 31 characters, so 1023 - 2 - 31 leaves 990
// x's, and the line comes out at exactly 1023.
TEST_F(TemplateComment, ATooLongTextIsShortenedToTheLineLimit) {
  testing::TestEditor ed;
  ed.AddModule("Module1", kModule);
  ed.WriteSettings({"txtCMinsert=" + std::string(1100, 'x'), "chkCMtimestmp=True"});
  qv_InsertTemplateComment("Module1", 10);
  const std::string inserted = ed.Lines("Module1")[9];
  EXPECT_EQ(text::Length(inserted), 1023u);
  EXPECT_TRUE(text::EndsWith(inserted, "xx  -Last Update-2001/02/03-14:05"));
}

}  // namespace
}  // namespace trevalo
