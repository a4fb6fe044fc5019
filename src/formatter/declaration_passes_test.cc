/*
 * Checks the two declaration passes on a TestEditor: a module and a settings list are loaded, the
 * pass runs with the cursor on a given line, and the whole module is compared afterwards. Proc
 * wraps each body in Sub Demo and appends Sub Other with a two-variable Dim, so every expected
 * module also shows that line left as it stood.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatter/passes.h"
#include "testing/test_editor.h"

namespace trevalo {
namespace {

using Lines = std::vector<std::string>;

// Any message the pass shows the user fails the check, apart from the comparison of lines the
// caller makes.
Lines RunPass(FormattingPass pass, const Lines& settings, const Lines& module, long cursor) {
  testing::TestEditor ed;
  ed.AddModule("Module1", module);
  ed.WriteSettings(settings);
  pass("Module1", cursor);
  EXPECT_TRUE(ed.ui.messages.empty());
  return ed.Lines("Module1");
}

// The body inside a procedure, followed by one the pass must not reach.
Lines Proc(const Lines& body) {
  Lines m = {"Sub Demo()"};
  m.insert(m.end(), body.begin(), body.end());
  m.insert(m.end(), {"End Sub", "Sub Other()", "    Dim p As Long, q As Long", "End Sub"});
  return m;
}

// The blanks before a comment are dropped, so "c   ' a, b's" becomes "c' a, b's". "a,b" has no
// comma followed by a blank and is not cut. Commas inside parentheses, inside a literal or after a
// colon stay. " _" gets a Dim of its own. Static, ReDim, lower-case "dim" and a Dim line that
// continues a comment are left alone. Each piece keeps its own line's indentation, including none.
TEST(DeclarationPasses, OneVarPerDimCutsOnlyBetweenVariables) {
  const struct {
    Lines body;
    Lines expected;
  } cases[] = {
      {{"    Dim a As Long, b As String, c"},
       {"    Dim a As Long", "    Dim b As String", "    Dim c"}},
      {{"    Dim a As Long, b As String, c   ' a, b's"},
       {"    Dim a As Long", "    Dim b As String", "    Dim c' a, b's"}},
      {{"    Dim a,b"}, {"    Dim a,b"}},
      {{"    Dim m(1 To 2, 1 To 3) As Long, n As Long"},
       {"    Dim m(1 To 2, 1 To 3) As Long", "    Dim n As Long"}},
      // The colon ends the Dim statement; the call after it stays whole.
      {{"    Dim i As Long, j As Long: GetIndex Key, i, j"},
       {"    Dim i As Long", "    Dim j As Long: GetIndex Key, i, j"}},
      {{"    Dim s As String: s = \"a, b\""}, {"    Dim s As String: s = \"a, b\""}},
      // The continuation mark gets a Dim of its own, so the next line still
      // completes a declaration.
      {{"    Dim a As Long, _", "        b As Long, c As Long"},
       {"    Dim a As Long", "    Dim _", "        b As Long, c As Long"}},
      {{"    Static a, b", "    ReDim r(1, 2)", "    x = Max(a, b)", "    dim a, b"},
       {"    Static a, b", "    ReDim r(1, 2)", "    x = Max(a, b)", "    dim a, b"}},
      {{"    ' commented out _", "    Dim a, b"}, {"    ' commented out _", "    Dim a, b"}},
      {{"    Dim 名前 As String, 値 As Long"}, {"    Dim 名前 As String", "    Dim 値 As Long"}},
      {{"Dim a, b", "  Dim c, d, e"},
       {"Dim a", "Dim b", "  Dim c", "  Dim d", "  Dim e"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.front());
    EXPECT_EQ(RunPass(qv_OneVarPerDim, {"chkOTdim_cr=True"}, Proc(c.body), 1), Proc(c.expected));
  }
}

// The widest text before the first As is "Dim Assets", 10 characters, so "Dim x", which has no As,
// gets 5 trailing blanks. "Assets" and "Astring" lack a blank after "As". The As in the literal
// does not count. "Dim v, _" is skipped both when measuring and when rewriting.
const Lines kAlignBody = {
    "    Dim a As Long",
    "    Dim bbb As String ' the b's",
    "Dim x",
    "    Dim a2 As Long, b2 As Long",
    "    Dim Assets As Astring",
    "    Dim t As String: t = \"x  As  y\"",
    "    Dim c   As   Long",
    "    Dim v, _",
    "        w As Long",
    "    x = 1 ' Dim not As here",
};

TEST(DeclarationPasses, AlignAsPutsEveryAsInOneColumn) {
  const Lines expected = {
      "    Dim a      As Long",
      "    Dim bbb    As String' the b's",
      "Dim x     ",
      "    Dim a2     As Long, b2 As Long",
      "    Dim Assets As Astring",
      "    Dim t      As String: t = \"x  As  y\"",
      "    Dim c      As Long",
      "    Dim v, _",  // blanks after its " _" would end the statement
      "        w As Long",
      "    x = 1 ' Dim not As here",
  };
  testing::TestEditor ed;
  ed.AddModule("Module1", Proc(kAlignBody));
  ed.WriteSettings({"chkOTdim_as=True"});
  qv_AlignAs("Module1", 1);
  EXPECT_EQ(ed.Lines("Module1"), Proc(expected));
  // The trimmed heads give the same width, 10, so every line is rewritten to the same text.
  qv_AlignAs("Module1", 1);
  EXPECT_EQ(ed.Lines("Module1"), Proc(expected));
}

// Width is counted in characters: "Dim 名前" is 6 and "Dim abcdef" is 10, so 名前 gets 4 blanks of
// padding and then the blank before As.
TEST(DeclarationPasses, AlignAsCountsCharacters) {
  const Lines body = {"  Dim 名前 As String", "Dim abcdef As Long"};
  const Lines expected = {"  Dim 名前     As String", "Dim abcdef As Long"};
  EXPECT_EQ(RunPass(qv_AlignAs, {"chkOTdim_as=True"}, Proc(body), 2), Proc(expected));
}

// The wide line is 1000 characters with no As, so the width is 1000. "Dim c As X" grows to 1005
// characters and fits. The b line would reach 4 + 1000 + 4 + 30 = 1038 and is left as it was.
TEST(DeclarationPasses, AlignAsLeavesALineThatWouldPassTheLineLimit) {
  const std::string wide = "Dim " + std::string(996, 'a');
  const Lines body = {wide, "    Dim b As " + std::string(30, 'L'), "Dim c As X"};
  const Lines expected = {wide, body[1], "Dim c" + std::string(995, ' ') + " As X"};
  EXPECT_EQ(RunPass(qv_AlignAs, {"chkOTdim_as=True"}, Proc(body), 2), Proc(expected));
}

// Neither line begins with Dim, and As stands only in a comment or after code. The settings hold
// no pass switch.
TEST(DeclarationPasses, ProcedureWithoutDeclarationsIsLeftAlone) {
  const Lines body = {"    x = 1: y = 2 ' As, ", "    Debug.Print x As"};
  for (auto pass : {qv_OneVarPerDim, qv_AlignAs}) {
    EXPECT_EQ(RunPass(pass, {"cboCR=80"}, Proc(body), 2), Proc(body));
  }
}

}  // namespace
}  // namespace trevalo
