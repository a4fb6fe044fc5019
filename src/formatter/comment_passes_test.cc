/*
 * Tests for the three comment passes, plus a shared frame run over eight formatting passes.
 * RunPass builds a test editor holding one module and a settings file, runs a pass with the cursor
 * on a given line, and returns the module's lines. Proc wraps a body in Sub Demo and adds a second
 * procedure, so each expectation also checks that nothing outside the cursor's procedure changes.
 * Most cases are tables looped over with SCOPED_TRACE, so a failure names its case.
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

// Settings are given as "key=value" lines. The check inside makes every call also assert that the
// pass showed no message.
Lines RunPass(FormattingPass pass, const Lines& settings, const Lines& module, long cursor) {
  testing::TestEditor ed;
  ed.AddModule("Module1", module);
  ed.WriteSettings(settings);
  pass("Module1", cursor);
  EXPECT_TRUE(ed.ui.messages.empty());
  return ed.Lines("Module1");
}

// Wraps body lines in a procedure; a second procedure after it must never be
// touched by a pass run with the cursor in the first.
Lines Proc(const Lines& body) {
  Lines m = {"Option Explicit", "Sub Demo()"};
  m.insert(m.end(), body.begin(), body.end());
  // The code line of Sub Other has a comma in its comment and a comment after code, which delete
  // or move would change if a pass reached past End Sub.
  m.insert(m.end(), {"End Sub", "Sub Other()", "    q = 1 ' keep: a, b", "End Sub"});
  return m;
}

// ---- the frame every pass shares ----

struct PassCase {
  const char* label;
  FormattingPass pass;
};

// The frame tests below loop over all eight of these passes.
const PassCase kAllPasses[] = {
    {"DeleteComments", qv_DeleteComments},   {"MoveComments", qv_MoveComments},
    {"IndentCommentLines", qv_IndentCommentLines}, {"OneVarPerDim", qv_OneVarPerDim},
    {"AlignAs", qv_AlignAs},                 {"SplitStatements", qv_SplitStatements},
    {"DeleteBlankLines", qv_DeleteBlankLines}, {"InsertTemplateComment", qv_InsertTemplateComment},
};

const Lines kBusy = {
    "Option Explicit",
    "Dim g As Long, h As Long ' module level",
    "",
    "Sub Demo()",
    "",
    "    Dim a As Long, b As Long ' two",
    "    a = 1: b = 2   ' set",
    "        ' lonely",
    "End Sub",
};

TEST(CommentPasses, EveryPassLeavesTheDeclarationsSectionAlone) {
  const Lines all_on = {"chkCM_del=True", "optCMon=optCMon_up", "optCMoff=optCMoff_const",
                        "cboCMoff_num=4", "chkOTdim_cr=True", "chkOTdim_as=True",
                        "chkOTsplit=True", "chkOTnullRow=True", "txtCMinsert=x"};
  for (const auto& c : kAllPasses) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(RunPass(c.pass, all_on, kBusy, 2), kBusy);
  }
}

TEST(CommentPasses, EveryPassStopsWithTheMessageWhenSettingsCannotBeRead) {
  for (const auto& c : kAllPasses) {
    SCOPED_TRACE(c.label);
    testing::TestEditor ed;
    ed.AddModule("Module1", kBusy);
    // The test expects exactly one message, kMsgIniUnreadable, and the module unchanged.
    c.pass("Module1", 6);  // no settings file written
    EXPECT_EQ(ed.Lines("Module1"), kBusy);
    EXPECT_EQ(ed.ui.messages, Lines{kMsgIniUnreadable});
  }
}

TEST(CommentPasses, EveryPassWithItsOptionOffChangesNothing) {
  const Lines all_off = {"chkCM_del=False",   "optCMon=optCMon_non",  "optCMoff=optCMoff_non",
                         "chkOTdim_cr=False", "chkOTdim_as=False",    "chkOTsplit=False",
                         "chkOTnullRow=False"};
  for (const auto& c : kAllPasses) {
    // Without a switch it could not be turned off, so it is left out of this case.
    if (c.pass == qv_InsertTemplateComment) continue;  // it has no switch
    SCOPED_TRACE(c.label);
    EXPECT_EQ(RunPass(c.pass, all_off, kBusy, 6), kBusy);
  }
}

// ---- deleting ----

TEST(CommentPasses, DeleteCutsEachLineBeforeItsComment) {
  const Lines body = {
      "    x = 1   ' note",
      "    s = \"it's\"",
      "    s = \"it's\" ' real 'second",
      "' only a comment",
      "        ' indented comment",
      "    MsgBox \"a: 'b'\"  'c",
      "    If x Then y = 2 Else y = 3 '",
      "    t = \"unterminated 'x",
  };
  // A line with a comment is written back trimmed, so it loses its indentation but keeps the
  // blanks before the apostrophe: "    x = 1   ' note" becomes "x = 1   ". Lines without a comment
  // are not rewritten, and the apostrophes in "it's" and in the unterminated string stand inside a
  // literal.
  const Lines expected = {
      "x = 1   ",
      "    s = \"it's\"",
      "s = \"it's\" ",
      "",
      "",
      "MsgBox \"a: 'b'\"  ",
      "If x Then y = 2 Else y = 3 ",
      "    t = \"unterminated 'x",
  };
  EXPECT_EQ(RunPass(qv_DeleteComments, {"chkCM_del=True"}, Proc(body), 3), Proc(expected));
  // A missing key leaves the pass on.
  EXPECT_EQ(RunPass(qv_DeleteComments, {"cboCR=80"}, Proc(body), 3), Proc(expected));
}

TEST(CommentPasses, DeleteEmptiesTheLinesACommentGoesOnIn) {
  const Lines body = {
      "    x = 1 ' first _",
      "   this is comment too _",
      "",
      "    y = 2",
  };
  // The first line's comment ends in " _", so the next line is comment text and is emptied. The
  // empty line after it also follows a " _" line and is carried too. "y = 2" follows an empty
  // line, so it is code again.
  const Lines expected = {"x = 1 ", "", "", "    y = 2"};
  EXPECT_EQ(RunPass(qv_DeleteComments, {"chkCM_del=True"}, Proc(body), 3), Proc(expected));
}

TEST(CommentPasses, DeleteLeavesACommentThatGoesOnPastTheProcedure) {
  const Lines module = {
      "Sub A()",
      "    x = 1 ' gone",
      "End Sub ' runs on _",
      "   into the next procedure",
      "Sub B()",
      "End Sub",
  };
  Lines expected = module;
  expected[1] = "x = 1 ";
  EXPECT_EQ(RunPass(qv_DeleteComments, {"chkCM_del=True"}, module, 2), expected);
}

// ---- moving ----

const Lines kMoveBody = {
    "    x = 1 ' set x",
    "    s = \"it's\" ' quote's here",
    "    ' comment only",
    "    y = 2",
    "    z = Foo(1, _",
    "            2) ' after call",
    "    w = 3 ' goes on _",
    "        still comment",
};

TEST(CommentPasses, MoveUpPutsEachCommentAboveItsCode) {
  // Each comment goes above its code at the code's indentation, and the code keeps the blank
  // before where the comment was. "after call" goes above the whole two-line statement. The " _"
  // comment on the w line is not moved.
  const Lines expected = {
      "    ' set x",
      "    x = 1 ",
      "    ' quote's here",
      "    s = \"it's\" ",
      "    ' comment only",
      "    y = 2",
      "    ' after call",  // above the statement, not inside it
      "    z = Foo(1, _",
      "            2) ",
      "    w = 3 ' goes on _",
      "        still comment",
  };
  EXPECT_EQ(RunPass(qv_MoveComments, {"optCMon=optCMon_up"}, Proc(kMoveBody), 3), Proc(expected));
}

TEST(CommentPasses, MoveDownPutsEachCommentBelowItsCode) {
  // A moved-down comment takes the indentation of the line it came from, so "after call" gets the
  // 12 blanks of "            2)".
  const Lines expected = {
      "    x = 1 ",
      "    ' set x",
      "    s = \"it's\" ",
      "    ' quote's here",
      "    ' comment only",
      "    y = 2",
      "    z = Foo(1, _",
      "            2) ",
      "            ' after call",
      "    w = 3 ' goes on _",
      "        still comment",
  };
  EXPECT_EQ(RunPass(qv_MoveComments, {"optCMon=optCMon_down"}, Proc(kMoveBody), 3), Proc(expected));
}

TEST(CommentPasses, MoveExaminesEveryMovedLineOnce) {
  // Three commented lines in a row grow the procedure by three; a second run
  // moves nothing more.
  const Lines body = {"    a = 1 'one", "    b = 2 'two", "    c = 3 'three"};
  const Lines once = {"    'one", "    a = 1 ", "    'two", "    b = 2 ",
                      "    'three", "    c = 3 "};
  testing::TestEditor ed;
  ed.AddModule("Module1", Proc(body));
  ed.WriteSettings({"optCMon=optCMon_up"});
  qv_MoveComments("Module1", 3);
  EXPECT_EQ(ed.Lines("Module1"), Proc(once));
  // After the first run, every line holds either a comment alone or code alone, so the second run
  // moves nothing.
  qv_MoveComments("Module1", 3);
  EXPECT_EQ(ed.Lines("Module1"), Proc(once));
}

TEST(CommentPasses, MoveSettingsReadInFileOrder) {
  const Lines body = {"    a = 1 'one"};
  const Lines up = {"    'one", "    a = 1 "};
  struct Case {
    Lines settings;
    Lines expected;
  } cases[] = {
      {{"optCMon=optCMon_down", "optCMon=optCMon_up"}, up},  // the later one counts
      {{"optCMon=optCMon_up", "optCMon=optCMon_non"}, body},  // "non" ends the pass
      {{"optCMon=optCMon_non", "optCMon=optCMon_up"}, body},
      {{"optCMon=sideways"}, body},
      {{"cboCR=80"}, body},
  };
  // With "sideways" or no optCMon key at all the mode stays unset, so the body comes back
  // unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.front());
    EXPECT_EQ(RunPass(qv_MoveComments, c.settings, Proc(body), 3), Proc(c.expected));
  }
}

// ---- indenting comment-only lines ----

TEST(CommentPasses, IndentCommentLinesByMode) {
  const Lines module = {
      "Option Explicit",
      "' above",
      "Sub Demo()",
      "        x = 1",
      "' after x",
      "  ",
      "    ' before y",
      "    y = 2 ' long _",
      "text carried on",
      "' after carried",
      "End Sub",
      "",
  };
  struct Case {
    Lines settings;
    Lines changed;  // lines 2, 5, 6, 7, 9, 10, 12
  } cases[] = {
      {{"optCMoff=optCMoff_const", "cboCMoff_num=4"},
       {"    ' above", "    ' after x", "    ", "    ' before y", "    text carried on",
        "    ' after carried", "    "}},
      {{"cboCMoff_num=2"},  // no mode given: constant
       {"  ' above", "  ' after x", "  ", "  ' before y", "  text carried on",
        "  ' after carried", "  "}},
      {{"optCMoff=optCMoff_up", "cboCMoff_num=0"},
       {"' above", "        ' after x", "        ", "        ' before y", "    text carried on",
        "    ' after carried", ""}},
      {{"optCMoff=optCMoff_up", "cboCMoff_num=4"},
       {"    ' above", "            ' after x", "            ", "            ' before y",
        "        text carried on", "        ' after carried", "    "}},
      {{"optCMoff=optCMoff_down", "cboCMoff_num=4"},
       // The module's last line has no line below: no indentation, no n.
       {"    ' above", "        ' after x", "        ", "        ' before y",
        "    text carried on", "    ' after carried", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.front());
    Lines expected = module;
    const int at[] = {1, 4, 5, 6, 8, 9, 11};
    for (int i = 0; i < 7; ++i) expected[at[i]] = c.changed[i];
    EXPECT_EQ(RunPass(qv_IndentCommentLines, c.settings, module, 4), expected);
  }
  const Lines none = {"optCMoff=optCMoff_non", "cboCMoff_num=4"};
  EXPECT_EQ(RunPass(qv_IndentCommentLines, none, module, 4), module);
}

TEST(CommentPasses, IndentNeverAsksForALineOutsideTheModule) {
  const Lines module = {
      "   ' top of module",
      "Sub Demo()",
      "    x = 1",
      "End Sub",
      "    ' trailing",
      "",
      "      ",
  };
  struct Case {
    Lines settings;
    Lines expected;
  } cases[] = {
      {{"optCMoff=optCMoff_up", "cboCMoff_num=4"},
       {"' top of module", "Sub Demo()", "    x = 1", "End Sub", "    ' trailing", "    ",
        "    "}},
      // Below the End line no code follows: each line takes the indentation of
      // the line under it, and the module's last line gets none.
      {{"optCMoff=optCMoff_down", "cboCMoff_num=4"},
       {"    ' top of module", "Sub Demo()", "    x = 1", "End Sub", "' trailing", "      ",
        ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.front());
    EXPECT_EQ(RunPass(qv_IndentCommentLines, c.settings, module, 3), c.expected);
  }
}

TEST(CommentPasses, IndentKeepsLinesWithinTheLineLimit) {
  // A requested indentation of 5000 is cut down so that the line ends up 1023 characters long, the
  // " ' note" text included. For -3 and for "abc" the test expects no blanks at all, which leaves
  // the 6 characters of "' note". The cursor is on the Sub line.
  const Lines module = {"Sub Demo()", "  ' note", "End Sub"};
  const struct {
    const char* n;
    std::size_t length;
  } cases[] = {{"cboCMoff_num=5000", 1023}, {"cboCMoff_num=-3", 6}, {"cboCMoff_num=abc", 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    const Lines out = RunPass(qv_IndentCommentLines, {"optCMoff=optCMoff_const", c.n}, module, 1);
    EXPECT_EQ(text::Length(out[1]), c.length);
    EXPECT_TRUE(text::EndsWith(out[1], "' note"));
  }
}

}  // namespace
}  // namespace trevalo
