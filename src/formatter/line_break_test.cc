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

// Replaces every `from` character by the text `to`.
std::string Swap(const std::string& s, char from, const std::string& to) {
  std::string out;
  for (char ch : s) {
    if (ch == from) {
      out += to;
    } else {
      out += ch;
    }
  }
  return out;
}

Lines Swap(const Lines& lines, char from, const std::string& to) {
  Lines out;
  for (const std::string& l : lines) out.push_back(Swap(l, from, to));
  return out;
}

// Words "w1" to "wN" joined by blanks.
std::string Words(int n, int from = 1) {
  std::string s;
  for (int k = from; k <= n; ++k) s += (k > from ? " w" : "w") + std::to_string(k);
  return s;
}

TEST(WrapLine, Cases) {
  struct Case {
    const char* what;
    std::string text;
    long columns;
    Lines expected;
  };
  const std::vector<Case> cases = {
      {"each line stays within the column count, indentation kept",
       "    x = Foo(aaaa, bbbb, cccc, dddd)",
       30,
       {"    x = Foo(aaaa, bbbb, cccc, _", "    dddd)"}},
      {"a long comment follows the code directly and is never cut",
       "    x = 1   ' a rather long trailing comment here",
       30,
       {"    x = 1' a rather long trailing comment here"}},
      {"a literal is one word; a word too long for any line gets one of its own",
       "    MsgBox \"one two three four five six\" & x",
       30,
       {"    MsgBox _", "    \"one two three four five six\" _", "    & x"}},
      {"with no column count every word gets a line",
       "a b c",
       0,
       {"a _", "b _", "c"}},
      {"at most 24 continuations: the remaining words stay on the last line",
       Words(30),
       0,
       [] {
         Lines l;
         for (int k = 1; k <= 24; ++k) l.push_back("w" + std::to_string(k) + " _");
         l.push_back(Words(30, 25));
         return l;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(qv_WrapLine(c.text, c.columns), c.expected);
  }
}

TEST(BreakAtArguments, Cases) {
  struct Case {
    const char* what;
    std::string text;
    Lines expected;
  };
  const std::vector<Case> cases = {
      {"each argument aligned after the parenthesis, the comment on the last line",
       "Function F(a As Long, b As String, c As Variant) As Long 'note",
       {"Function F(a As Long, _", std::string(11, ' ') + "b As String, _",
        std::string(11, ' ') + "c As Variant) As Long'note"}},
      {"the indentation counts in the column of the parenthesis",
       "    Private Sub G(x, y)",
       {"    Private Sub G(x, _", std::string(18, ' ') + "y)"}},
      {"a \", \" only in the comment leaves the line as it is",
       "Sub F(a As Long)   ' x, y",
       {"Sub F(a As Long)   ' x, y"}},
      {"a \", \" inside a literal is no separator",
       "Sub F(Optional s As String = \"a, b\", t As Long)",
       {"Sub F(Optional s As String = \"a, b\", _", "      t As Long)"}},
      {"at most 24 continuations: the remaining arguments share the last line",
       [] {
         std::string s = "Sub F(a1";
         for (int k = 2; k <= 30; ++k) s += ", a" + std::to_string(k);
         return s + ")";
       }(),
       [] {
         Lines l = {"Sub F(a1, _"};
         for (int k = 2; k <= 24; ++k) l.push_back("      a" + std::to_string(k) + ", _");
         l.push_back("      a25, a26, a27, a28, a29, a30)");
         return l;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(qv_BreakAtArguments(c.text), c.expected);
  }
}

// Japanese text wraps and aligns exactly as ASCII text of the same number of
// characters: lengths and columns count characters, not bytes.
TEST(LineBreak, JapaneseCountsCharacters) {
  // 'q' stands only in names, literals and comments.
  const std::string wrap_line = "    s = Qqq(\"qqqq qq\", Qq, qqqqq) & qqq  ' qqqq qq";
  for (long columns = 8; columns <= 50; ++columns) {
    SCOPED_TRACE(columns);
    EXPECT_EQ(qv_WrapLine(Swap(wrap_line, 'q', "あ"), columns),
              Swap(qv_WrapLine(wrap_line, columns), 'q', "あ"));
  }
  const std::string decl = "  Function qqq(qq As Long, Optional q As String = \"q, q\") ' qq, q";
  EXPECT_EQ(qv_BreakAtArguments(Swap(decl, 'q', "計")), Swap(qv_BreakAtArguments(decl), 'q', "計"));
}

// Runs `pass` with the cursor on `cursor`; returns the module afterwards.
Lines Run(FormattingPass pass, const Lines& settings, const Lines& module, long cursor) {
  testing::TestEditor ed;
  ed.AddModule("Module1", module);
  ed.WriteSettings(settings);
  pass("Module1", cursor);
  return ed.Lines("Module1");
}

struct PassCase {
  const char* what;
  Lines settings;
  Lines module;
  long cursor;
  Lines expected;
};

// Checks each case, and that a second run over the output changes nothing.
void Check(FormattingPass pass, const std::vector<PassCase>& cases) {
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Lines once = Run(pass, c.settings, c.module, c.cursor);
    EXPECT_EQ(once, c.expected);
    EXPECT_EQ(Run(pass, c.settings, once, c.cursor), c.expected);
  }
}

const Lines kDeclModule = {
    "Option Explicit",
    "' header, with a comma",
    "",
    "Function F(a As Long, b As String, c As Variant) As Long 'note",
    "    F = a",
    "End Function",
};
const Lines kDeclBroken = {
    "Option Explicit",
    "' header, with a comma",
    "",
    "Function F(a As Long, _",
    "           b As String, _",
    "           c As Variant) As Long'note",
    "    F = a",
    "End Function",
};

TEST(BreakFirstLine, Cases) {
  const std::string comment = "' " + std::string(1016, 'c');  // 1018 characters
  Check(qv_BreakFirstLine, {
      {"break at the arguments", {"optCRprc1=optCRprc1_hikisu"}, kDeclModule, 5, kDeclBroken},
      {"no entry for the first line breaks too", {"cboCR=80"}, kDeclModule, 5, kDeclBroken},
      {"treated like other lines: not this pass's job", {"optCRprc1=optCRprc1_oth"}, kDeclModule, 5,
       kDeclModule},
      {"do not edit", {"optCRprc1=optCRprc1_non"}, kDeclModule, 5, kDeclModule},
      {"any entry other than breaking at the arguments stops the pass",
       {"optCRprc1=optCRprc1_hikisu", "optCRprc1=optCRprc1_oth"}, kDeclModule, 5, kDeclModule},
      {"an already broken declaration is joined and broken again",
       {"optCRprc1=optCRprc1_hikisu"},
       {"Sub S(a As Long, _", "   b As Long, c As Long)", "End Sub"}, 1,
       {"Sub S(a As Long, _", "      b As Long, _", "      c As Long)", "End Sub"}},
      {"a declaration with one argument is joined into one line",
       {"optCRprc1=optCRprc1_hikisu"},
       {"Sub S(a _", "     As Long)", "End Sub"}, 1,
       {"Sub S(a As Long)", "End Sub"}},
      {"a line the editor would refuse is not made",
       {"optCRprc1=optCRprc1_hikisu"},
       {"Sub S(a, _", "b) " + comment, "End Sub"}, 1,
       {"Sub S(a, _", "b) " + comment, "End Sub"}},
  });
}

const Lines kProcs = {
    "Option Explicit",
    "Sub Demo(aaaa As Long, bbbb As Long, cccc As Long)",
    "    x = Foo(aaaa, bbbb, cccc, dddd)",
    "    y = 1",
    "    ' a comment-only line that is far longer than thirty",
    "",
    "    z = Bar(aaaa, _",
    "        bbbb, cccc, dddd, eeee)",
    "    w = Baz(1, _",
    "        2)",
    "End Sub   ' an end line comment longer",
    "Sub Next()",
    "    q = Foo(aaaa, bbbb, cccc, dddd)",
    "End Sub",
};

TEST(BreakOtherLines, Cases) {
  const Lines select = {"optCRprc1=optCRprc1_hikisu", "cboCR=30", "optCRoth=optCRoth_select"};
  const Lines all = {"optCRprc1=optCRprc1_non", "cboCR=30", "optCRoth=optCRoth_all"};
  const std::string long_comment = "'" + std::string(999, 'c');
  Check(qv_BreakOtherLines, {
      {"select: single long lines wrap, broken statements and comments stay, the walk "
       "follows the End line as it moves",
       select, kProcs, 3,
       {"Option Explicit", "Sub Demo(aaaa As Long, bbbb As Long, cccc As Long)",
        "    x = Foo(aaaa, bbbb, cccc, _", "    dddd)", "    y = 1",
        "    ' a comment-only line that is far longer than thirty", "", "    z = Bar(aaaa, _",
        "        bbbb, cccc, dddd, eeee)", "    w = Baz(1, _", "        2)",
        "End Sub' an end line comment longer", "Sub Next()", "    q = Foo(aaaa, bbbb, cccc, dddd)",
        "End Sub"}},
      {"select, first line treated like the others",
       {"optCRprc1=optCRprc1_hikisu", "cboCR=30", "optCRoth=optCRoth_select", "optCRprc1=optCRprc1_oth"},
       {"Sub Demo(aaaa As Long, bbbb As Long, cccc As Long)", "End Sub"}, 1,
       {"Sub Demo(aaaa As Long, bbbb As _", "Long, cccc As Long)", "End Sub"}},
      {"no first-line entry: the declaration is treated like the others",
       {"cboCR=30", "optCRoth=optCRoth_select"},
       {"Sub Demo(aaaa As Long, bbbb As Long, cccc As Long)", "End Sub"}, 1,
       {"Sub Demo(aaaa As Long, bbbb As _", "Long, cccc As Long)", "End Sub"}},
      {"all: broken statements are joined and wrapped again, short ones become one line",
       all, kProcs, 3,
       {"Option Explicit", "Sub Demo(aaaa As Long, bbbb As Long, cccc As Long)",
        "    x = Foo(aaaa, bbbb, cccc, _", "    dddd)", "    y = 1",
        "    ' a comment-only line that is far longer than thirty", "",
        "    z = Bar(aaaa, bbbb, cccc, _", "    dddd, eeee)", "    w = Baz(1, 2)",
        "End Sub' an end line comment longer", "Sub Next()", "    q = Foo(aaaa, bbbb, cccc, dddd)",
        "End Sub"}},
      {"a continued declaration is skipped whole",
       {"optCRprc1=optCRprc1_hikisu", "cboCR=30", "optCRoth=optCRoth_all"},
       {"Sub L(aaaa As Long, _", "      bbbb As Long, cccc As Long, dddd As Long)", "End Sub"}, 1,
       {"Sub L(aaaa As Long, _", "      bbbb As Long, cccc As Long, dddd As Long)", "End Sub"}},
      {"do not edit ends the pass before any later entry is read",
       {"cboCR=30", "optCRoth=optCRoth_non", "optCRoth=optCRoth_all"}, kProcs, 3, kProcs},
      {"no mode set changes nothing", {"cboCR=30"}, kProcs, 3, kProcs},
      {"a cboCR with trailing text counts its digits",
       {"cboCR=30abc", "optCRoth=optCRoth_select"},
       {"Sub S()", "    x = Foo(aaaa, bbbb, cccc, dddd)", "End Sub"}, 1,
       {"Sub S()", "    x = Foo(aaaa, bbbb, cccc, _", "    dddd)", "End Sub"}},
      {"lines that continue a comment are never cut (select)",
       select,
       {"Sub C()", "    ' a comment that goes on _", "      and on with words that are no code at all",
        "    x = 1 ' short _", "      words", "End Sub"}, 1,
       {"Sub C()", "    ' a comment that goes on _", "      and on with words that are no code at all",
        "    x = 1 ' short _", "      words", "End Sub"}},
      {"lines that continue a comment are never cut (all), only joined to their comment",
       all,
       {"Sub C()", "    ' a comment that goes on _", "      and on with words that are no code at all",
        "    x = 1 ' short _", "      words", "End Sub"}, 1,
       {"Sub C()", "    ' a comment that goes on _", "      and on with words that are no code at all",
        "    x = 1' short words", "End Sub"}},
      {"Japanese characters count one each: exactly c characters is not too long",
       select,
       {"Sub J()", "    x = \"あいうえおかきくけこさしすせそたちつてと\"", "End Sub"}, 1,
       {"Sub J()", "    x = \"あいうえおかきくけこさしすせそたちつてと\"", "End Sub"}},
      {"a join that would make a line the editor refuses is not made",
       {"cboCR=80", "optCRoth=optCRoth_all"},
       {"Sub G()", "    x = 1 + 2 + 3 + 4 + 5 + 6 + 7 _", "        + 8 " + long_comment, "End Sub"}, 1,
       {"Sub G()", "    x = 1 + 2 + 3 + 4 + 5 + 6 + 7 _", "        + 8 " + long_comment, "End Sub"}},
  });
}

TEST(BreakOtherLines, PassesLeaveModuleAloneWithoutProcedureOrSettings) {
  for (FormattingPass pass : {qv_BreakFirstLine, qv_BreakOtherLines}) {
    {
      testing::TestEditor ed;
      ed.AddModule("Module1", kProcs);
      ed.WriteSettings({"cboCR=30", "optCRoth=optCRoth_all"});
      pass("Module1", 1);  // the declarations section
      EXPECT_EQ(ed.Lines("Module1"), kProcs);
    }
    {
      testing::TestEditor ed;
      ed.AddModule("Module1", kProcs);
      pass("Module1", 3);  // no settings file
      EXPECT_EQ(ed.Lines("Module1"), kProcs);
      EXPECT_EQ(ed.ui.messages, Lines{kMsgIniUnreadable});
    }
  }
}

}  // namespace
}  // namespace trevalo
