/*
 * Tests two formatting passes through a test editor: each test loads a module, switches the pass's
 * option on in the settings, runs the pass at a cursor line and compares the module's lines with
 * those expected. The statement-splitting cases run the pass twice, so a second run must leave its
 * result unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatter/passes.h"
#include "testing/test_editor.h"

namespace trevalo {
namespace {

using Lines = std::vector<std::string>;

// The body inside a procedure, followed by one the pass must not reach.
Lines Proc(const Lines& body) {
  Lines m = {"Sub Demo()"};
  m.insert(m.end(), body.begin(), body.end());
  m.insert(m.end(), {"End Sub", "Sub Other()", "    q = 1: r = 2", "", "End Sub"});
  return m;
}

TEST(SplitBlank, SplitStatementsCutsOnlyColonsThatEndAStatement) {
  const struct {
    Lines body;
    Lines expected;
  } cases[] = {
      {{"    a = 1: b = 2"}, {"    a = 1", "    b = 2"}},
      {{"    a = 1: b = 2   ' two's: x"}, {"    a = 1", "    b = 2' two's: x"}},
      {{"    MsgBox \"Time: now\": c = 3"}, {"    MsgBox \"Time: now\"", "    c = 3"}},
      {{"    名前 = \"値: x\": 番号 = 1"}, {"    名前 = \"値: x\"", "    番号 = 1"}},
      {{"    a = 1:"}, {"    a = 1", "    "}},
      {{"    x = 1 ' a: b"}, {"    x = 1 ' a: b"}},
      // Colons that separate nothing still have the line rewritten.
      {{"    s = \"a:b\"   ' c"}, {"    s = \"a:b\"' c"}},
      {{"    MsgBox Prompt:=\"Hi\", Buttons:=vbOKOnly: d = 1"},
       {"    MsgBox Prompt:=\"Hi\", Buttons:=vbOKOnly", "    d = 1"}},
      {{"    t = #10:30:00 AM#: u = 1", "    Print #1, a: Close #1"},
       {"    t = #10:30:00 AM#", "    u = 1", "    Print #1, a", "    Close #1"}},
      // Labels keep their colon; a statement word is no label.
      {{"Retry:", "  Retry: a = 1: b = 2", "10: c = 1: d = 2", "  Beep: Beep"},
       {"Retry:", "  Retry: a = 1", "  b = 2", "10: c = 1", "d = 2", "  Beep: Beep"}},
      {{"    If x Then", "    Else: a = 1", "    End If: b = 2"},
       {"    If x Then", "    Else", "    a = 1", "    End If", "    b = 2"}},
      // Every colon of a single-line If belongs to it.
      {{"    If x Then a = 1: b = 2 Else c = 3: d = 4"},
       {"    If x Then a = 1: b = 2 Else c = 3: d = 4"}},
      {{"    If x Then _", "        a = 1: b = 2"}, {"    If x Then _", "        a = 1: b = 2"}},
      {{"    a = 0: If x Then a = 1: b = 2"}, {"    a = 0", "    If x Then a = 1: b = 2"}},
      {{"    x = Foo(1, _", "        2): y = 3"}, {"    x = Foo(1, _", "        2)", "        y = 3"}},
      {{"    a = 1: _", "        b = 2: c = 3"}, {"    a = 1: _", "        b = 2", "        c = 3"}},
      // Text a comment carries into the next line is never cut.
      {{"    a = 1 ' note: more _", "still: comment"}, {"    a = 1 ' note: more _", "still: comment"}},
      {{"    a = 1: b = 2", "    c = 3: d = 4"},
       {"    a = 1", "    b = 2", "    c = 3", "    d = 4"}},
  };
  for (const auto& c : cases) {
    // Labels a failure with the case's first body line, since all the cases share one loop.
    SCOPED_TRACE(c.body.front());
    testing::TestEditor ed;
    ed.AddModule("Module1", Proc(c.body));
    ed.WriteSettings({"chkOTsplit=True"});
    qv_SplitStatements("Module1", 1);
    EXPECT_EQ(ed.Lines("Module1"), Proc(c.expected));
    // The split lines hold no colon left to cut, so a second run must change nothing.
    qv_SplitStatements("Module1", 1);
    EXPECT_EQ(ed.Lines("Module1"), Proc(c.expected)) << "second run";
  }
}

TEST(SplitBlank, DeleteBlankLinesKeepsOnlyTheBlankThatContinuesAComment) {
  const Lines module = {
      "Option Explicit",
      "",
      "Sub A()",
      "",
      "    a = 1",
      "End Sub",
      "",
      "",
      "' about B",
      "Sub B()",
      "    b = 1",
      "",
      "   ",
      "",
      "    c = 1 ' goes on _",
      "",
      "    d = 1",
      "End Sub",
      "",
      "  ",
  };
  const Lines expected = {
      "Option Explicit", "", "Sub A()", "", "    a = 1", "End Sub",
      "' about B", "Sub B()", "    b = 1", "    c = 1 ' goes on _", "", "    d = 1", "End Sub",
  };
  testing::TestEditor ed;
  ed.AddModule("Module1", module);
  ed.WriteSettings({"chkOTnullRow=True"});
  qv_DeleteBlankLines("Module1", 11);
  EXPECT_EQ(ed.Lines("Module1"), expected);
  // The pass must finish without showing the user any message.
  EXPECT_TRUE(ed.ui.messages.empty());
}

}  // namespace
}  // namespace trevalo
