// Formatting never changes what the code does: every pass, alone and inside
// run-all, over the bundled example and over generated messy modules, keeps
// the code's tokens, stays within the language's limits, and a second run
// changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "editor/module_file.h"
#include "formatter/meaning_check.h"
#include "platform/env.h"
#include "platform/files.h"
#include "testing/format_harness.h"
#include "testing/render_check.h"
#include "testing/test_editor.h"
#include "testing/vba_generator.h"
#include "undo/undo_store.h"
#include "vba/tokens.h"

namespace trevalo {
namespace {

using testing::NamedPass;

// Renders each token as its kind letter, a colon and its text, separated by single blanks, so a
// whole token stream compares as one string. A statement end gives a bare ";" and a colon inside a
// single-line If gives a bare "i:", since neither has text worth showing. For example "x = 1"
// comes out as "w:x p:= n:1 ;".
std::string Kinds(const std::vector<Token>& tokens) {
  std::string out;
  for (const Token& t : tokens) {
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case TokenKind::kWord: out += "w:" + t.text; break;
      case TokenKind::kNumber: out += "n:" + t.text; break;
      case TokenKind::kString: out += "s:" + t.text; break;
      case TokenKind::kDate: out += "d:" + t.text; break;
      case TokenKind::kBracketed: out += "b:" + t.text; break;
      case TokenKind::kPunct: out += "p:" + t.text; break;
      case TokenKind::kLabel: out += "l:" + t.text; break;
      case TokenKind::kComment: out += "c:" + t.text; break;
      case TokenKind::kEnd: out += ";"; break;
      case TokenKind::kInlineColon: out += "i:"; break;
    }
  }
  return out;
}

// Each case gives physical lines and the expected token string. The cases pin down these rules: a
// continuation mark joins lines, even after a comment. A colon ends the statement after a date
// literal but stays inline inside a single-line If. "Else:" at a line start is a word and not a
// label, while "Retry:" and a leading "10" are labels. An unterminated string runs to the end of
// its line.
TEST(VbaTokensTest, ReadsTheLanguage) {
  struct Case {
    std::vector<std::string> lines;
    std::string tokens;
  } cases[] = {
      {{"s = \"it\"\"s: 'x'\" ' it's"}, "w:s p:= s:\"it\"\"s: 'x'\" c:' it's ;"},
      {{"x = a + _", "    b ' c _", "   more"}, "w:x p:= w:a p:+ w:b c:' c more ;"},
      {{"d = #1/2/2001 10:30:00 AM#: Print #1, d"},
       "w:d p:= d:#1/2/2001 10:30:00 AM# ; w:Print p:# n:1 p:, w:d ;"},
      {{"n% = t$ & rs!Name & 1.5E+3 & &HFF&"},
       "w:n% p:= w:t$ p:& w:rs p:! w:Name p:& n:1.5E+3 p:& n:&HFF& ;"},
      {{"合計 = 合計 + 金額"}, "w:合計 p:= w:合計 p:+ w:金額 ;"},
      {{"Retry: x = 1", "Else: y = 2", "10 z = 3"},
       "l:Retry: w:x p:= n:1 ; w:Else ; w:y p:= n:2 ; l:10 w:z p:= n:3 ;"},
      {{"If a Then b = 1: c = 2 Else d = 3", "If a Then", "e = 4: f = 5"},
       "w:If w:a w:Then w:b p:= n:1 i: w:c p:= n:2 w:Else w:d p:= n:3 ; w:If w:a w:Then ; "
       "w:e p:= n:4 ; w:f p:= n:5 ;"},
      {{"MsgBox Prompt:=\"a\", Title:=[Sheet 1]", "Rem it's: all comment"},
       "w:MsgBox w:Prompt p::= s:\"a\" p:, w:Title p::= b:[Sheet 1] ; c:Rem it's: all comment ;"},
      {{"s = \"open: no end"}, "w:s p:= s:\"open: no end ;"},
  };
  for (const Case& c : cases) {
    // The first input line is streamed into the failure message, so a failing case can be told
    // apart from the others.
    EXPECT_EQ(Kinds(TokenizeVba(c.lines)), c.tokens) << c.lines.front();
  }
}

// MeaningDifference compares before and after lines; by default only layout may change. Each
// AllowedChanges flag lets one kind of edit through. Setting clicked restricts comment moves,
// deletions and template insertion to the listed procedures; the cases show an edit elsewhere is
// reported.
TEST(MeaningCheckTest, TellsLayoutFromMeaning) {
  AllowedChanges none;
  AllowedChanges dims;
  dims.dims_split = true;
  AllowedChanges moved;
  moved.comments_moved = true;
  AllowedChanges deleted;
  deleted.comments_deleted = true;
  AllowedChanges templ;
  templ.template_inserted = true;
  // The same, clicked on Sub F only.
  const std::vector<ProcedureKey> only_f = {{"f", 0}};
  // The copies keep their flag and only narrow where it applies.
  AllowedChanges moved_in_f = moved;
  moved_in_f.clicked = only_f;
  AllowedChanges deleted_in_f = deleted;
  deleted_in_f.clicked = only_f;
  AllowedChanges templ_in_f = templ;
  templ_in_f.template_text = "概要：";
  templ_in_f.clicked = only_f;
  // same is true when the two versions must count as meaning the same, that is when
  // MeaningDifference returns no value.
  struct Case {
    const char* what;
    std::vector<std::string> before;
    std::vector<std::string> after;
    AllowedChanges allowed;
    bool same;
  } cases[] = {
      {"re-indented and split at colons", {"Sub F()", "a = 1: b = 2 ' c", "End Sub"},
       {"Sub F()", "    a = 1", "    b = 2' c", "", "End Sub"}, none, true},
      {"wrapped at blanks", {"x = Foo(aaaa, bbbb)"}, {"x = Foo(aaaa, _", "  bbbb)"}, none, true},
      {"single-line If cut at its colon", {"If a Then b: c"}, {"If a Then b", "c"}, none, false},
      {"label cut from its colon", {"Retry: x = 1"}, {"Retry", "x = 1"}, none, false},
      {"named argument cut", {"F A:=1"}, {"F A:", "=1"}, none, false},
      {"string literal broken", {"s = \"a b\""}, {"s = \"a _", "b\""}, none, false},
      {"date literal broken", {"d = #1/2/2001 10:30#"}, {"d = #1/2/2001 _", "10:30#"}, none, false},
      {"comment lost", {"x = 1 ' c"}, {"x = 1"}, none, false},
      {"comment lost when only moving", {"x = 1 ' c"}, {"x = 1"}, moved, false},
      {"comment moved up", {"Sub F()", "x = 1 ' c", "End Sub"}, {"Sub F()", "' c", "x = 1", "End Sub"},
       moved, true},
      {"declaration's comment moved above it, still its procedure's",
       {"Sub E()", "End Sub", "Sub F() ' c", "End Sub"},
       {"Sub E()", "End Sub", "' c", "Sub F()", "End Sub"}, moved, true},
      {"comment moved in the declarations section", {"Dim x ' c"}, {"' c", "Dim x"}, moved,
       false},
      {"comment moved into another procedure",
       {"Sub E()", "x = 1 ' c", "End Sub", "Sub F()", "End Sub"},
       {"Sub E()", "x = 1", "End Sub", "Sub F()", "' c", "End Sub"}, moved, false},
      {"comment moved in a procedure not clicked",
       {"Sub E()", "x = 1 ' c", "End Sub", "Sub F()", "End Sub"},
       {"Sub E()", "' c", "x = 1", "End Sub", "Sub F()", "End Sub"}, moved_in_f, false},
      {"comment moved where only deleting is allowed", {"Sub F()", "x = 1 ' c", "End Sub"},
       {"Sub F()", "' c", "x = 1", "End Sub"}, deleted, false},
      {"comment moved without leave", {"x = 1 ' c"}, {"' c", "x = 1"}, none, false},
      {"comment deleted", {"Sub F()", "x = 1 ' c", "' d", "End Sub"}, {"Sub F()", "x = 1", "", "End Sub"},
       deleted, true},
      {"comment deleted in the declarations section", {"Dim x ' c", "Sub F()", "End Sub"},
       {"Dim x", "Sub F()", "End Sub"}, deleted, false},
      {"comment deleted in a procedure not clicked",
       {"Sub E()", "x = 1 ' c", "End Sub", "Sub F()", "End Sub"},
       {"Sub E()", "x = 1", "End Sub", "Sub F()", "End Sub"}, deleted_in_f, false},
      {"comment deleted in the procedure clicked",
       {"Sub E()", "x = 1 ' c", "End Sub", "Sub F()", "y = 1 ' d", "End Sub"},
       {"Sub E()", "x = 1 ' c", "End Sub", "Sub F()", "y = 1", "End Sub"}, deleted_in_f, true},
      {"code lost with the comment", {"x = 1 ' c"}, {""}, deleted, false},
      {"comment text made code", {"' a _", "b = 1"}, {"' a", "b = 1"}, none, false},
      {"Dim list split", {"Dim a As Long, m(1, 2), c"}, {"Dim a As Long", "Dim m(1, 2)", "Dim c"},
       dims, true},
      {"Dim list split without leave", {"Dim a, b"}, {"Dim a", "Dim b"}, none, false},
      {"array bounds cut", {"Dim m(1, 2)"}, {"Dim m(1", "Dim 2)"}, dims, false},
      {"template comment", {"Sub F(a, _", "b)", "x = 1", "End Sub"},
       {"Sub F(a, _", "b)", "''概要：", "x = 1", "End Sub"}, templ, true},
      {"template comment elsewhere", {"Sub F()", "x = 1", "End Sub"},
       {"Sub F()", "x = 1", "''概要：", "End Sub"}, templ, false},
      {"template comment under a procedure not clicked", {"Sub E()", "End Sub", "Sub F()", "End Sub"},
       {"Sub E()", "''概要：", "End Sub", "Sub F()", "End Sub"}, templ_in_f, false},
      {"template comment under the procedure clicked", {"Sub E()", "End Sub", "Sub F()", "End Sub"},
       {"Sub E()", "End Sub", "Sub F()", "''概要：  -Last Update-2001/02/03-14:05", "End Sub"},
       templ_in_f, true},
      {"template comment of another text", {"Sub F()", "End Sub"},
       {"Sub F()", "''TODO", "End Sub"}, templ_in_f, false},
      {"template comment again under an earlier one", {"Sub F()", "''概要：", "End Sub"},
       {"Sub F()", "''概要：", "''概要：", "End Sub"}, templ_in_f, true},
      {"word changed", {"x = 1"}, {"y = 1"}, none, false},
      {"blanks inside a word", {"Dim Assets As Long"}, {"Dim  As sets As Long"}, none, false},
  };
  for (const Case& c : cases) {
    // d holds a description of the difference when one is found, and nothing when the versions
    // match.
    const auto d = MeaningDifference(c.before, c.after, c.allowed);
    // The description is appended to the failure message only when there is one.
    EXPECT_EQ(!d.has_value(), c.same) << c.what << (d ? ": " + *d : "");
  }
}

// LimitViolation only blames a change, judging the after lines against the before lines. A line
// already over the limit may stay or shrink, and a statement that already had 26 continuations may
// keep them. Here "    " plus 1020 y's gives 1024 characters, one past the 1023 limit, so that
// case fails.
TEST(MeaningCheckTest, LimitsOfTheLanguage) {
  // Here 1030 characters is already past 1023 before any pass runs.
  const std::string long_line(1030, 'x');
  std::vector<std::string> continued;
  // This gives 26 lines ending in " _", then "z" closes the statement, for 26 continuations in
  // all.
  for (int i = 0; i < 26; ++i) continued.push_back("a" + std::to_string(i) + " _");
  continued.push_back("z");
  struct Case {
    const char* what;
    std::vector<std::string> before, after;
    bool ok;
  } cases[] = {
      {"line made too long", {"    x = 1", std::string(1020, 'y')}, {"x = 1", "    " + std::string(1020, 'y')},
       false},
      {"long line left as it was", {long_line}, {long_line}, true},
      {"long line made shorter", {"  " + long_line}, {long_line}, true},
      {"statement given 26 continuations", {"a0 b"}, continued, false},
      {"statement that had them", continued, continued, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!LimitViolation(c.before, c.after).has_value(), c.ok) << c.what;
  }
}

// The faults the meaning check found in the passes, each in a small module:
// the pass must leave what the code (or a comment's text) says as it was.
TEST(PassMeaningTest, FaultsFoundStayFixed) {
  // settings are written as key=value lines before the pass runs; after is the exact expected
  // module text.
  const struct {
    const char* what;
    FormattingPass pass;
    std::vector<std::string> settings;
    std::vector<std::string> before, after;
  } cases[] = {
      {"wrapping keeps a date literal whole", qv_BreakOtherLines,
       {"optCRoth=optCRoth_all", "cboCR=20"},
       {"Sub A()", "d = #1/2/2001 10:30:00 AM#", "End Sub"},
       {"Sub A()", "d = _", "#1/2/2001 10:30:00 AM#", "End Sub"}},
      {"wrapping keeps a bracketed name whole", qv_BreakOtherLines,
       {"optCRoth=optCRoth_all", "cboCR=16"},
       {"Sub A()", "x = [Sheet 1].Range", "End Sub"},
       {"Sub A()", "x = _", "[Sheet 1].Range", "End Sub"}},
      {"a Rem line is comment, never wrapped", qv_BreakOtherLines,
       {"optCRoth=optCRoth_all", "cboCR=10"},
       {"Sub A()", "Rem it's a long: remark", "End Sub"},
       {"Sub A()", "Rem it's a long: remark", "End Sub"}},
      {"a Rem line is not cut at its colons", qv_SplitStatements, {"chkOTsplit=True"},
       {"Sub A()", "Rem a: b = 1", "x = 1: Rem c: d = 2", "End Sub"},
       {"Sub A()", "Rem a: b = 1", "x = 1", "Rem c: d = 2", "End Sub"}},
      {"a cut never makes a number a line label", qv_SplitStatements, {"chkOTsplit=True"},
       {"Sub A()", "x = 1: 30", "End Sub"}, {"Sub A()", "x = 1: 30", "End Sub"}},
      {"a Rem comment and its continuation stay", qv_DeleteComments, {"chkCM_del=True"},
       {"Sub A()", "Rem it's _", "  still remark", "x = 1 ' gone", "End Sub"},
       {"Sub A()", "Rem it's _", "  still remark", "x = 1 ", "End Sub"}},
      {"Rem right before an apostrophe is still Rem", qv_DeleteComments, {"chkCM_del=True"},
       {"Sub A()", "Rem'old: note", "End Sub"}, {"Sub A()", "Rem'old: note", "End Sub"}},
      {"a Rem comment keeps its apostrophe", qv_MoveComments, {"optCMon=optCMon_up"},
       {"Sub A()", "Rem don't", "End Sub"}, {"Sub A()", "Rem don't", "End Sub"}},
      {"the End line keeps its comment rather than give it to the next procedure",
       qv_MoveComments, {"optCMon=optCMon_down"},
       {"Sub A()", "x = 1 ' one", "End Sub ' a", "Sub B()", "End Sub"},
       {"Sub A()", "x = 1 ", "' one", "End Sub ' a", "Sub B()", "End Sub"}},
      {"a blank line that ends a continued statement stays", qv_DeleteBlankLines,
       {"chkOTnullRow=True"},
       {"Sub A()", "x = 1 _", "", "", "y = 2", "End Sub"},
       {"Sub A()", "x = 1 _", "", "y = 2", "End Sub"}},
      {"a comment after a continuation mark stays, or the line would go on",
       qv_DeleteComments, {"chkCM_del=True"},
       {"Sub A()", "x = 1 _ ' c", "y = 2", "End Sub"},
       {"Sub A()", "x = 1 _ ' c", "y = 2", "End Sub"}},
      {"a line that goes on from the line above is no Dim statement", qv_OneVarPerDim,
       {"chkOTdim_cr=True"},
       {"Sub A()", "x = Array(1, _", "Dim a, b)", "End Sub"},
       {"Sub A()", "x = Array(1, _", "Dim a, b)", "End Sub"}},
      {"a lone continuation mark keeps its blank", qv_IndentKeywords, {"cboOTind_num=4"},
       {"Sub A()", "x = 1 + _", "    _", "    2", "_ ", "End Sub"},
       {"Sub A()", "x = 1 + _", " _", "2", "_", "End Sub"}},
      {"a comment's lone mark keeps its blank", qv_IndentCommentLines,
       {"optCMoff=optCMoff_const", "cboCMoff_num=0"},
       {"Sub A()", "  ' a _", "     _", "  b = 1", "End Sub"},
       {"Sub A()", "' a _", " _", "b = 1", "End Sub"}},
      {"a mark inside an open string continues nothing", qv_InsertTemplateComment,
       {"txtCMinsert=t"},
       {"Sub A(Optional s = \"a _", "x = 1", "End Sub"},
       {"Sub A(Optional s = \"a _", "''t", "x = 1", "End Sub"}},
      {"a declaration going on past the module's end takes no template",
       qv_InsertTemplateComment, {"txtCMinsert=t"},
       {"Sub A() ' note _"}, {"Sub A() ' note _"}},
      {"a mark followed by blanks still continues", qv_InsertTemplateComment,
       {"txtCMinsert=t"},
       {"Sub A(a, _  ", "b)", "End Sub"}, {"Sub A(a, _  ", "b)", "''t", "End Sub"}},
  };
  // Each case gets its own editor, so no module or setting leaks from one case into the next.
  for (const auto& c : cases) {
    testing::TestEditor editor;
    editor.AddModule("Module1", c.before);
    // Settings must be written before the pass is called, or the pass would run with whatever was
    // stored before.
    editor.WriteSettings(c.settings);
    c.pass("Module1", 1);
    const std::vector<std::string> after = editor.Lines("Module1");
    EXPECT_EQ(after, c.after) << c.what;
    // The allowed changes come from the pass and its settings. The meaning check then judges the
    // pass by the same rules the reliability runs use, not just by the expected text.
    AllowedChanges allowed = AllowedChangesOf(c.pass, c.settings);
    EXPECT_EQ(MeaningDifference(c.before, after, allowed), std::nullopt) << c.what;
  }
}

// No pass makes a line longer than 1023 characters or gives a statement
// more than 24 continuations, whatever its settings ask for.
TEST(PassMeaningTest, PassesStayWithinTheLimits) {
  // "x = a" plus 60 more terms. Wrapping at width 1 would want a break at almost every blank, far
  // more than the continuation limit allows.
  std::string many_words = "x = a";
  for (int i = 0; i < 60; ++i) many_words += " + a" + std::to_string(i);
  // Here 5 + 1010 + 1 = 1016 characters. Two nested indents of 8 would add 16 and reach 1032, past
  // 1023.
  const std::string near_limit = "y = \"" + std::string(1010, 'z') + "\"";
  std::string many_args = "Sub Many(";
  // This gives 40 parameters, a0 to a39, all on the declaration line.
  for (int i = 0; i < 40; ++i) many_args += (i ? ", a" : "a") + std::to_string(i);
  many_args += ")";
  const struct {
    const char* what;
    FormattingPass pass;
    std::vector<std::string> settings;
    std::vector<std::string> before;
    // The last case sets this false: aligning As there would push a line past the limit, so the
    // pass must leave the module as it was.
    bool changes = true;  // the pass has work to do within the limits
  } cases[] = {
      {"wrapping at every word", qv_BreakOtherLines, {"optCRoth=optCRoth_all", "cboCR=1"},
       {"Sub A()", many_words, "End Sub"}},
      {"breaking at 40 arguments", qv_BreakFirstLine, {}, {many_args, "End Sub"}},
      {"indenting a line near the limit", qv_IndentKeywords,
       {"cboOTind_num=8", "key_Sub=C0Ninc1", "key_If=CcNinc1"},
       {"Sub A()", "If a Then", "If b Then", near_limit, "End If", "End If", "End Sub"}},
      {"indenting a comment near the limit", qv_IndentCommentLines,
       {"optCMoff=optCMoff_const", "cboCMoff_num=50"},
       {"Sub A()", "'" + std::string(1000, 'c'), "End Sub"}},
      {"aligning As past the limit", qv_AlignAs, {"chkOTdim_as=True"},
       {"Sub A()", "Dim " + std::string(1010, 'v') + " As Long", "Dim w As " + std::string(1015, 't'),
        "End Sub"},
       false},
  };
  for (const auto& c : cases) {
    testing::TestEditor editor;
    editor.AddModule("Module1", c.before);
    // An empty settings list is replaced by one explicit line, so the editor always gets some
    // settings written.
    editor.WriteSettings(c.settings.empty() ? std::vector<std::string>{"chkOTsplit=False"}
                                            : c.settings);
    c.pass("Module1", 1);
    const std::vector<std::string> after = editor.Lines("Module1");
    // This shows the case still exercises the pass: a pass that silently did nothing would pass
    // the two limit checks trivially.
    EXPECT_EQ(after != c.before, c.changes) << c.what;
    EXPECT_EQ(LimitViolation(c.before, after), std::nullopt) << c.what;
    EXPECT_EQ(MeaningDifference(c.before, after, AllowedChangesOf(c.pass, c.settings)), std::nullopt) << c.what;
  }
}

// A command clicked with its undo snapshot, then undone, gives the module
// back to the byte: also where the pass would have moved the procedure's
// bounds (its End after a colon, a comment below its End line) and where
// the file ends without a line ending.
TEST(PassMeaningTest, UndoGivesBackWhatItSaved) {
  // file holds whole module file bytes with CRLF line ends; the last case deliberately lacks a
  // final line ending.
  const struct {
    const char* what;
    FormattingPass pass;
    std::string setting;
    std::string file;
  } cases[] = {
      {"End after a colon", qv_SplitStatements, "chkOTsplit=True",
       "Attribute VB_Name = \"M\"\r\nSub B(): x = 1: End Sub\r\n' note\r\nSub C()\r\nEnd Sub\r\n"},
      {"comment on the End line", qv_MoveComments, "optCMon=optCMon_down",
       "Attribute VB_Name = \"M\"\r\nSub B()\r\nx = 1 ' one\r\nEnd Sub ' two\r\nSub C()\r\nEnd Sub\r\n"},
      {"no line ending at the end", qv_SplitStatements, "chkOTsplit=True",
       "Attribute VB_Name = \"M\"\r\nSub B()\r\na = 1: b = 2\r\nEnd Sub"},
  };
  for (const auto& c : cases) {
    testing::TestEditor editor;
    // The previous TMPDIR, or its absence, is kept so it can be restored after the case. The
    // variable points at the editor's own directory while the case runs.
    const std::optional<std::string> old_tmpdir = env::Get("TMPDIR");
    env::Set("TMPDIR", editor.dir);
    editor.WriteSettings({c.setting});
    // The module is loaded from raw bytes so that ExportText can be compared with the original
    // byte for byte.
    VBComponent& m = editor.project->VBComponents().LoadBytes(c.file, "M.bas", editor.dir);
    editor.Activate("M", 1);
    // The snapshot must be taken before the pass; undo restores what was saved here.
    qv_SaveUndo();
    c.pass("M", 1);
    // This guards the case itself: if the pass changed nothing, the undo check below would prove
    // nothing.
    EXPECT_NE(m.ExportText(), c.file) << c.what << ": the pass changed nothing";
    qv_Undo();
    EXPECT_EQ(m.ExportText(), c.file) << c.what;
    // Passing the optional restores an unset TMPDIR as unset, not as an empty value.
    env::Set("TMPDIR", old_tmpdir);
  }
}

// The settings the modules are formatted with: the factory settings, and
// every option on in a few combinations of the option groups.
struct SettingsCase {
  const char* name;
  // These are the user settings lines written to the editor before formatting.
  std::vector<std::string> user;
};

std::vector<SettingsCase> SettingsCases() {
  // The factory settings are read from the source tree. The three other sets are built from them,
  // each with a different pair of comment options.
  const std::vector<std::string> factory = testing::FactorySettings(TREVALO_SOURCE_DIR);
  return {
      {"factory", factory},
      {"all on, comments up", testing::AllOnSettings(factory, "optCMon_up", "optCMoff_up", false, 40)},
      {"all on, comments down",
       testing::AllOnSettings(factory, "optCMon_down", "optCMoff_down", false, 60)},
      {"all on, comments deleted",
       testing::AllOnSettings(factory, "optCMon_up", "optCMoff_const", true, 30)},
  };
}

// A module's file name, which also decides its kind by extension, and its raw file bytes.
struct Module {
  std::string name;
  std::string bytes;
};

std::vector<Module> ExampleModules() {
  std::vector<Module> out;
  for (const char* f : {"Budget.bas", "Invoice.cls", "frmEntry.frm"}) {
    // Files are read as bytes, so line endings and encoding reach the loader unchanged.
    out.push_back({f, files::ReadBytes(std::string(TREVALO_SOURCE_DIR) + "/examples/Budget/" + f)});
  }
  return out;
}

std::vector<Module> GeneratedModules() {
  std::vector<Module> out;
  // There are 30 generated modules, seeds 1 to 30, each named Gen<seed> and loaded as
  // Gen<seed>.bas.
  for (std::uint64_t seed = 1; seed <= 30; ++seed) {
    const std::string name = "Gen" + std::to_string(seed);
    out.push_back({name + ".bas", testing::GenerateModuleFile(seed, name)});
  }
  return out;
}

// Run with the editor's rendering on and off.
class ReliabilityTest : public ::testing::TestWithParam<RenderMode> {
 protected:
  // The rendering mode is set before any module is loaded, so every Load in the test sees it.
  void SetUp() override { editor_.vbe.SetRendering(GetParam()); }

  // Load loads the module and makes its code pane the active one, since the passes work on the
  // active pane. In kVbe mode it first checks that the editor's rendering kept the file's meaning.
  VBComponent& Load(const Module& m) {
    VBComponent& c = editor_.project->VBComponents().LoadBytes(m.bytes, m.name, editor_.dir);
    editor_.vbe.SetActiveCodePane(&c.CodeModule().CodePane());
    if (GetParam() == RenderMode::kVbe) {
      // The module as stored means what the file means, and storing it
      // again changes nothing.
      std::vector<std::string> written;
      // These are the code lines as the file writes them, before the editor renders anything.
      for (const StoredLine& l : ParseModuleFile(m.bytes, m.name).code) written.push_back(l.text);
      const auto stored = testing::CodeLines(c.CodeModule());
      const auto changed = testing::RenderingChangedMeaning(written, stored);
      // gtest evaluates the streamed message only when the expectation fails, so *changed is read
      // only when it holds a value.
      EXPECT_FALSE(changed) << m.name << ": " << *changed;
      // Rendering the stored lines again must give them back unchanged.
      EXPECT_EQ(RenderedLines(stored), stored) << m.name << ": rendered twice";
    }
    return c;
  }
  // Removing each component after use keeps the shared editor from filling up with modules across
  // loads.
  void Unload(VBComponent& c) { editor_.project->VBComponents().Remove(c); }

  // Every single pass, then the ten passes of run-all one by one, then the
  // run-all command itself: each keeps the meaning, and formatting again
  // changes nothing.
  void CheckModules(const std::vector<Module>& modules) {
    // Settings form the outer loop, so each settings set is written once and covers every module.
    for (const SettingsCase& s : SettingsCases()) {
      editor_.WriteSettings(s.user);
      for (const Module& m : modules) {
        SCOPED_TRACE(std::string(s.name) + ", " + m.name);
        for (const NamedPass& p : testing::SinglePasses()) {
          // Each pass starts from a freshly loaded module, so one pass's output never becomes
          // another's input.
          VBComponent& c = Load(m);
          EXPECT_EQ(testing::RunOnEveryProcedure(c, {p}), std::nullopt);
          // Inserting the template is skipped for the twice-run check, because the meaning check
          // accepts a second template comment under an earlier one.
          if (p.pass != qv_InsertTemplateComment) {
            const auto once = testing::CodeLines(c.CodeModule());
            EXPECT_EQ(testing::RunOnEveryProcedure(c, {p}), std::nullopt);
            EXPECT_EQ(testing::CodeLines(c.CodeModule()), once) << p.name << " run twice";
          }
          // Exporting must still work after the pass; the text itself is not compared.
          EXPECT_NO_THROW(c.ExportText());
          Unload(c);
        }
        // This runs the run-all passes one by one in run-all's order on a fresh copy, checking
        // each step separately from the command.
        VBComponent& stepwise = Load(m);
        EXPECT_EQ(testing::RunOnEveryProcedure(stepwise, testing::RunAllOrder()), std::nullopt);
        Unload(stepwise);

        VBComponent& c = Load(m);
        EXPECT_EQ(testing::RunAllOnEveryProcedure(c), std::nullopt);
        // The module is formatted until nothing changes, and a failure to get there is reported.
        EXPECT_EQ(testing::FormatToFixedPoint(c, testing::RunAllOrder()), std::nullopt);
        const auto fixed = testing::CodeLines(c.CodeModule());
        // The result is ignored here; only whether the lines moved is checked next.
        testing::RunAllOnEveryProcedure(c);
        EXPECT_EQ(testing::CodeLines(c.CodeModule()), fixed) << "formatted module changed again";
        EXPECT_NO_THROW(c.ExportText());
        Unload(c);
      }
    }
  }

  // One editor serves the whole test, and modules come and go through Load and Unload.
  testing::TestEditor editor_;
};

TEST_P(ReliabilityTest, BundledExampleKeepsItsMeaning) { CheckModules(ExampleModules()); }

TEST_P(ReliabilityTest, GeneratedModulesKeepTheirMeaning) { CheckModules(GeneratedModules()); }

// Each test runs twice: once with the editor's rendering and once without.
INSTANTIATE_TEST_SUITE_P(Rendering, ReliabilityTest,
                         ::testing::Values(RenderMode::kVbe, RenderMode::kNone),
                         [](const ::testing::TestParamInfo<RenderMode>& info) {
                           // The parameter names become the test name suffixes "vbe" and "none".
                           return info.param == RenderMode::kVbe ? std::string("vbe")
                                                                 : std::string("none");
                         });

}  // namespace
}  // namespace trevalo
