/*
 * Checks the keyword indentation pass. Settings rows "key_<keyword>=<class>" build the table, and
 * "cboOTind_num" gives the blanks per level. The pass runs with the cursor on a line, and the
 * module is compared afterwards. Every result is indented a second time and must come out the
 * same. The cases cover class arithmetic, the single-line If, keyword matching and order, comments
 * and code continued with " _", parsing of the unit, and the 1023-character line limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatter/passes.h"
#include "platform/text.h"
#include "settings/settings_file.h"
#include "testing/test_editor.h"

namespace trevalo {
namespace {

using Lines = std::vector<std::string>;

// Four blanks per level. Sub sets the level after it to 1, and If opens one level. Else, ElseIf
// and Case step back one for their own line only. Select Case opens two levels and End Select
// closes both. For example, Select Case at level 1 leaves 3, so Case 1 is written at 2 (8 blanks)
// and d = 1 at 3 (12 blanks).
const Lines kTable = {
    "cboOTind_num=4",          "key_Sub=C0Ninc1",        "key_If=CcNinc1",
    "key_Else=Cdec1Nc",        "key_ElseIf=Cdec1Nc",     "key_End If=Cdec1Ndec1",
    "key_End Sub=Cdec1Ndec1",  "key_Select Case=CcNinc2", "key_Case=Cdec1Nc",
    "key_End Select=Cdec2Ndec2",
};

// Runs the pass with the cursor on `cursor`; returns the module afterwards.
Lines Indent(const Lines& settings, const Lines& module, long cursor) {
  testing::TestEditor ed;
  ed.AddModule("Module1", module);
  ed.WriteSettings(settings);
  qv_IndentKeywords("Module1", cursor);
  return ed.Lines("Module1");
}

// Rows are added after kTable. For cboOTind_num the later row is the one that counts.
Lines With(Lines base, const Lines& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

TEST(IndentKeywords, WorkedExampleAndSecondRunChangesNothing) {
  const Lines module = {
      "Option Explicit",
      "   ' about Demo",
      "  Sub Demo()",
      "x = 1",
      "      If x > 0 Then",
      "y = Foo(1, _",
      "  2, _",
      "         3)",
      "Else",
      "  y = 0   'note",
      "        End If",
      "If x = 1 Then z = 2",
      "If a And _",
      "b Then",
      "c = 1",
      "End If",
      "Select Case x",
      "Case 1",
      "d = 1",
      "Case Else",
      "d = 2",
      "End Select",
      "   End Sub",
      "Sub Other()",
      "   q = 1",
      "End Sub",
  };
  const Lines expected = {
      "Option Explicit",
      "' about Demo",
      "Sub Demo()",
      "    x = 1",
      "    If x > 0 Then",
      "        y = Foo(1, _",
      "        2, _",
      "        3)",
      "    Else",
      "        y = 0'note",
      "    End If",
      "    If x = 1 Then z = 2",
      "    If a And _",
      "        b Then",
      "        c = 1",
      "    End If",
      "    Select Case x",
      "        Case 1",
      "            d = 1",
      "        Case Else",
      "            d = 2",
      "    End Select",
      "End Sub",
      "Sub Other()",
      "   q = 1",
      "End Sub",
  };
  const Lines once = Indent(kTable, module, 7);
  EXPECT_EQ(once, expected);
  // Indenting the result again must change nothing.
  EXPECT_EQ(Indent(kTable, once, 7), expected);
}

struct Case {
  const char* what;
  Lines settings;
  Lines module;  // the cursor is on line 1
  Lines expected;
};

// With no End Sub row, the Case-first table makes "Case Else" a Cdec1Nc line at level 0, so x = 1
// and End Sub stay at level 1. The Case Else-first table drops every later line to 0. Foo bar's
// unknown class takes the If line's level, 1, while the current level stays 2. Two leading End If
// lines take the level to -1. The next If opens to 0 and the one after to 1, so only x = 1 gets
// blanks.
TEST(IndentKeywords, Cases) {
  // With unit 500 at level 1, this 600-character line has 1023 - 600 = 423 blanks of room and gets
  // 423. The 1030-character line below has no room and loses its 2 blanks, while "z = 1" gets the
  // full 500.
  const std::string long_code = "x = \"" + std::string(594, 'a') + "\"";  // 600 characters
  const std::string too_long = "y = \"" + std::string(1024, 'b') + "\"";
  // A line after a comment ending in " _" is comment text kept at the level before, so "End If
  // could be read as code" and "  If a Then" close and open nothing. Continued code such as "Else
  // b = 2" takes its first line's level. A lone "_" that had a blank before it keeps at least one.
  // "3x" counts as 3, while "abc" and "-2" count as 0. The line after End Sub lies outside the
  // procedure and stays as it was.
  const std::vector<Case> cases = {
      {"a single-line If keeps the level around it and opens nothing",
       kTable,
       {"Sub T()", "If a Then b = 1", "If c Then", "If d Then e = 1", "x = 1", "End If", "End Sub"},
       {"Sub T()", "    If a Then b = 1", "    If c Then", "        If d Then e = 1", "        x = 1",
        "    End If", "End Sub"}},
      {"a continued single-line If is still single-line",
       kTable,
       {"Sub T()", "If x Then _", "y = 1", "z = 1", "End Sub"},
       {"Sub T()", "    If x Then _", "    y = 1", "    z = 1", "End Sub"}},
      {"a keyword must be followed by a blank or end the code",
       kTable,
       {"Sub T()", "Iffy = 1", "EndIf", "x = 1", "End Sub"},
       {"Sub T()", "    Iffy = 1", "    EndIf", "    x = 1", "End Sub"}},
      {"ElseIf is looked up like any line",
       kTable,
       {"Sub T()", "If a Then", "x = 1", "ElseIf b Then", "x = 2", "End If", "End Sub"},
       {"Sub T()", "    If a Then", "        x = 1", "    ElseIf b Then", "        x = 2", "    End If",
        "End Sub"}},
      {"the first of two overlapping keywords wins (Case first)",
       {"cboOTind_num=2", "key_Sub=C0Ninc1", "key_Case=Cdec1Nc", "key_Case Else=Cdec1Ndec1"},
       {"Sub T()", "Case Else", "x = 1", "End Sub"},
       {"Sub T()", "Case Else", "  x = 1", "  End Sub"}},
      {"the first of two overlapping keywords wins (Case Else first)",
       {"cboOTind_num=2", "key_Sub=C0Ninc1", "key_Case Else=Cdec1Ndec1", "key_Case=Cdec1Nc"},
       {"Sub T()", "Case Else", "x = 1", "End Sub"},
       {"Sub T()", "Case Else", "x = 1", "End Sub"}},
      {"comment-only, blank and commented lines",
       kTable,
       {"Sub T()", "If a Then", "   ' note", "", "x = 1   ' tail", "End If", "End Sub"},
       {"Sub T()", "    If a Then", "        ' note", "        ", "        x = 1' tail", "    End If",
        "End Sub"}},
      {"an unknown class keeps the level of the line before",
       With(kTable, {"key_Foo=Bogus"}),
       {"Sub T()", "If a Then", "Foo bar", "y = 1", "End If", "End Sub"},
       {"Sub T()", "    If a Then", "    Foo bar", "        y = 1", "    End If", "End Sub"}},
      {"below level 0 no blanks are written but the arithmetic goes on",
       kTable,
       {"Sub T()", "End If", "End If", "If a Then", "If b Then", "x = 1", "End If", "End If", "End Sub"},
       {"Sub T()", "End If", "End If", "If a Then", "If b Then", "    x = 1", "End If", "End If",
        "End Sub"}},
      {"unit 0 removes every indentation",
       With(kTable, {"cboOTind_num=0"}),
       {"Sub T()", "  If a Then", "      x = 1", "  End If", "End Sub"},
       {"Sub T()", "If a Then", "x = 1", "End If", "End Sub"}},
      {"without a unit entry the unit is 0",
       {"key_Sub=C0Ninc1"},
       {"Sub T()", "    x = 1", "End Sub"},
       {"Sub T()", "x = 1", "End Sub"}},
      {"the last unit entry counts; a unit with trailing text counts its digits",
       With(kTable, {"cboOTind_num=3x"}),
       {"Sub T()", "x = 1", "End Sub"},
       {"Sub T()", "   x = 1", "End Sub"}},
      {"a unit that is not a number counts as 0",
       With(kTable, {"cboOTind_num=abc"}),
       {"Sub T()", "  x = 1", "End Sub"},
       {"Sub T()", "x = 1", "End Sub"}},
      {"a negative unit counts as 0",
       With(kTable, {"cboOTind_num=-2"}),
       {"Sub T()", "  x = 1", "End Sub"},
       {"Sub T()", "x = 1", "End Sub"}},
      {"a line that continues a comment is comment text, not a keyword line",
       kTable,
       {"Sub T()", "If a Then", "x = 1 ' note _", "End If could be read as code", "y = 1", "End If",
        "End Sub"},
       {"Sub T()", "    If a Then", "        x = 1' note _", "        End If could be read as code",
        "        y = 1", "    End If", "End Sub"}},
      {"a comment continued over several lines keeps its own text",
       kTable,
       {"Sub T()", "' first _", "  and more  'words _", "  If a Then", "x = 1", "End Sub"},
       {"Sub T()", "    ' first _", "    and more  'words _", "    If a Then", "    x = 1", "End Sub"}},
      {"a comment goes on past a line of a blank and an underscore",
       kTable,
       {"Sub T()", "x = 1 ' note _", " _", " a, ' b", "End Sub"},
       {"Sub T()", "    x = 1' note _", "    _", "    a, ' b", "End Sub"}},
      {"code goes on past a line of a blank and an underscore",
       kTable,
       {"Sub T()", "If a Then b = 1 _", " _", "Else b = 2", "x = 1", "End Sub"},
       {"Sub T()", "    If a Then b = 1 _", "    _", "    Else b = 2", "    x = 1", "End Sub"}},
      {"a statement still continuing at the end of the module",
       kTable,
       {"Sub T()", "End Sub", "If a And _"},
       {"Sub T()", "End Sub", "If a And _"}},
      {"indentation never pushes a line past 1023 characters",
       {"cboOTind_num=500", "key_Sub=C0Ninc1"},
       {"Sub T()", long_code, "  " + too_long, "z = 1", "End Sub"},
       {"Sub T()", std::string(423, ' ') + long_code, too_long, std::string(500, ' ') + "z = 1",
        std::string(500, ' ') + "End Sub"}},
  };
  // Each case puts the cursor on "Sub T()".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Lines once = Indent(c.settings, c.module, 1);
    EXPECT_EQ(once, c.expected);
    EXPECT_EQ(Indent(c.settings, once, 1), c.expected);
  }
}

TEST(IndentKeywords, LeavesModuleAloneWithoutProcedureOrSettings) {
  const Lines module = {"Option Explicit", "Sub T()", "  x = 1", "End Sub"};
  {
    testing::TestEditor ed;
    ed.AddModule("Module1", module);
    ed.WriteSettings(kTable);
    // Option Explicit stands before any procedure, so the pass changes nothing.
    qv_IndentKeywords("Module1", 1);  // the declarations section
    EXPECT_EQ(ed.Lines("Module1"), module);
  }
  {
    testing::TestEditor ed;
    ed.AddModule("Module1", module);
    // With no settings written, the module stays as it was and exactly one message is shown.
    qv_IndentKeywords("Module1", 3);  // no settings file
    EXPECT_EQ(ed.Lines("Module1"), module);
    EXPECT_EQ(ed.ui.messages, Lines{kMsgIniUnreadable});
  }
}

}  // namespace
}  // namespace trevalo
