// The editor's line operations and procedure queries over a realistic module.
#include "editor/code_module.h"

#include <gtest/gtest.h>

#include <random>

#include "editor/editor_error.h"
#include "testing/test_editor.h"

namespace trevalo {
namespace {

using testing::TestEditor;

// Line numbers are noted at the right of each line.
const std::vector<std::string> kModule = {
    "Option Explicit",                                           // 1
    "Private Declare Function GetTickCount Lib \"kernel32\" () As Long",  // 2
    "Private Type Point",                                        // 3
    "    X As Long",                                             // 4
    "End Type",                                                  // 5
    "Public Enum Mode",                                          // 6
    "    Fast = 1",                                              // 7
    "End Enum",                                                  // 8
    "Private m_count As Long _",                                 // 9
    "    ' not a comment: continues the declaration",            // 10
    "",                                                          // 11
    "' Adds one.",                                               // 12
    "#Const DEBUG_MODE = 1",                                     // 13
    "Public Sub Add()",                                          // 14
    "    m_count = m_count + 1 ' End Sub in a comment",          // 15
    "    Debug.Print \"End Sub\"",                               // 16
    "End Sub",                                                   // 17
    "",                                                          // 18
    "Private Static Function Twice(ByVal a As Long, _",          // 19
    "                              ByVal b As Long) As Long",    // 20
    "    Twice = a * 2",                                         // 21
    "End Function",                                              // 22
    "Friend Property Get Count() As Long",                       // 23
    "    Count = m_count",                                       // 24
    "End Property",                                              // 25
    "' between",                                                 // 26
    "Public Property Let Count(ByVal v As Long)",                // 27
    "    m_count = v",                                           // 28
    "End Property",                                              // 29
    "Property Set Target(ByVal o As Object)",                    // 30
    "End Property",                                              // 31
    "",                                                          // 32
    "' trailing comment",                                        // 33
};

// One line to ask ProcOfLine about, the name and kind it must give, and what the by-name queries
// must then give for that procedure; count is the ProcCountLines answer, that is last minus start
// plus one.
struct ProcCase {
  long line;
  const char* name;
  int kind;
  long start, body, count;
};

TEST(CodeModuleTest, ProcedureQueriesFollowTheEditorsRules) {
  TestEditor ed;
  CodeModule& m = ed.AddModule("Utils", kModule).CodeModule();
  EXPECT_EQ(m.CountOfDeclarationLines(), 10);
  // The blank, comment and #Const lines above a declaration belong to the procedure below it. Add
  // starts at 11, its declaration (the body line) is 14, and it runs 11 to 17, or 7 lines. The
  // Property Get at 23 follows End Function directly, so its start and body are both 23. The lines
  // after the last End Property belong to Target, which gives 30 to 33.
  const ProcCase cases[] = {
      {11, "Add", 0, 11, 14, 7},      {12, "Add", 0, 11, 14, 7},
      {17, "Add", 0, 11, 14, 7},      {18, "Twice", 0, 18, 19, 5},
      {20, "Twice", 0, 18, 19, 5},    {23, "Count", 3, 23, 23, 3},
      {26, "Count", 1, 26, 27, 4},    {30, "Target", 2, 30, 30, 4},
      {33, "Target", 2, 30, 30, 4},
  };
  for (const ProcCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Starting from -1 shows whether ProcOfLine really set the kind.
    int kind = -1;
    EXPECT_EQ(m.ProcOfLine(c.line, kind), c.name);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(m.ProcStartLine(c.name, c.kind), c.start);
    EXPECT_EQ(m.ProcBodyLine(c.name, c.kind), c.body);
    EXPECT_EQ(m.ProcCountLines(c.name, c.kind), c.count);
  }
  for (long line : {1L, 5L, 9L, 10L, 34L, 0L}) {
    int kind = 7;
    EXPECT_EQ(m.ProcOfLine(line, kind), "") << line;
  }
  // Count exists as a Get (3) and a Let (1) but not as a Set (2), so asking for kind 2 throws.
  EXPECT_THROW(m.ProcStartLine("Count", 2), EditorError);
  EXPECT_EQ(m.ProcBodyLine("twice", 0), 19) << "names compare without case";
}

TEST(CodeModuleTest, QueriesFollowEdits) {
  TestEditor ed;
  CodeModule& m = ed.AddModule("Utils", kModule).CodeModule();
  m.InsertLines(15, "    If x Then\r\n        y = 1\r\n    End If");
  EXPECT_EQ(m.ProcCountLines("Add", 0), 10);
  EXPECT_EQ(m.ProcBodyLine("Twice", 0), 22);
  m.DeleteLines(14, 7);  // the whole Add procedure but its End line and the block above
  int kind;
  EXPECT_EQ(m.ProcOfLine(14, kind), "Twice");
  EXPECT_EQ(m.ProcStartLine("Twice", 0), 11);
  // Twice now runs 11 to 17, or 7 lines. Its old End Function at 18 no longer closes it.
  m.ReplaceLine(17, "End Sub");  // ends Twice early: its old End line is now stray code
  EXPECT_EQ(m.ProcCountLines("Twice", 0), 7);
  // A declaration with no End line of its own ends where the next one starts.
  m.ReplaceLine(14, "Public Function Renamed()");
  EXPECT_EQ(m.ProcOfLine(12, kind), "Renamed");
  // Renamed takes the blank line at 14 as its declaration and has no End line, so it ends where
  // Twice's declaration begins at 15. That gives 11 to 14, or 4 lines.
  EXPECT_EQ(m.ProcCountLines("Renamed", 0), 4);
  EXPECT_EQ(m.ProcStartLine("Twice", 0), 15);
  // This removes Twice's declaration, its continued line and the End Sub at 17, so no procedure
  // named Twice is left.
  m.DeleteLines(15, 3);
  EXPECT_THROW(m.ProcBodyLine("Twice", 0), EditorError);
}

// What a fresh reading of the text says, to hold the edited module against.
std::vector<ProcedureBlock> FreshReading(const std::vector<std::string>& lines, long* declarations) {
  ProcedureIndex index;
  index.Build(static_cast<long>(lines.size()),
              [&](long i) -> std::string_view { return lines[i - 1]; });
  *declarations = index.declaration_lines();
  return index.Blocks();
}

// Long runs of random edits (the kinds the passes and undo make: one line for
// one, one for several, inserts, deletes, whole procedures cut and put back)
// over text full of declarations, End lines, continuations and comments: after
// every edit the lines and every procedure query must match a fresh reading.
void EditAtRandomAndCompare(const std::vector<std::string>& pieces, unsigned seed) {
  // A fixed seed makes every run, and any failure, come out the same each time.
  std::mt19937 rnd(seed);
  auto piece = [&] { return pieces[rnd() % pieces.size()]; };
  for (int run = 0; run < 30; ++run) {
    TestEditor ed;
    std::vector<std::string> model;
    for (int i = 0; i < 60; ++i) model.push_back(piece());
    CodeModule& m = ed.AddModule("M", model).CodeModule();
    for (int step = 0; step < 300; ++step) {
      const long n = static_cast<long>(model.size());
      // at runs from 1 to n + 1. Only an insert may use n + 1, which appends; the other edits skip
      // it.
      const long at = 1 + static_cast<long>(rnd() % static_cast<unsigned>(n + 1));
      switch (rnd() % 6) {
        case 0:
        case 1:
          if (at <= n) {
            std::string text = piece();
            m.ReplaceLine(at, text);
            model[at - 1] = text;
          }
          break;
        case 2:
          if (at <= n) {
            std::string a = piece(), b = piece();
            // One line is replaced by two, which is the case where ReplaceLine splices several
            // lines in.
            m.ReplaceLine(at, a + "\r\n" + b);
            model[at - 1] = a;
            model.insert(model.begin() + at, b);
          }
          break;
        case 3: {
          std::string text = piece();
          m.InsertLines(at, text);
          model.insert(model.begin() + (at - 1), text);
          break;
        }
        case 4:
          // Deletes happen only while the module has more than five lines, so it does not shrink
          // to nothing. The count is cut at the module's end.
          if (at <= n && n > 5) {
            const long count = std::min<long>(1 + rnd() % 8, n - at + 1);
            m.DeleteLines(at, count);
            model.erase(model.begin() + (at - 1), model.begin() + (at - 1 + count));
          }
          break;
        // The model is not touched here. Cutting lines and putting them back one at a time must
        // leave the same text, while the index goes through every step between.
        default: {
          // Cut a stretch and put it back a line at a time, as undo does.
          if (at > n) break;
          const long count = std::min<long>(1 + rnd() % 12, n - at + 1);
          std::vector<std::string> cut(model.begin() + (at - 1), model.begin() + (at - 1 + count));
          m.DeleteLines(at, count);
          for (long k = 0; k < count; ++k) m.InsertLines(at + k, cut[k]);
          break;
        }
      }
      // Ask between edits only now and then, as the passes do.
      if (rnd() % 3 != 0) continue;
      SCOPED_TRACE("run " + std::to_string(run) + " step " + std::to_string(step));
      ASSERT_EQ(m.CountOfLines(), static_cast<long>(model.size()));
      long declarations = 0;
      const std::vector<ProcedureBlock> want = FreshReading(model, &declarations);
      ASSERT_EQ(m.CountOfDeclarationLines(), declarations);
      const std::vector<ProcedureBlock>& got = m.Procedures();
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t b = 0; b < want.size(); ++b) {
        EXPECT_EQ(got[b].name, want[b].name);
        EXPECT_EQ(got[b].kind, want[b].kind);
        EXPECT_EQ(got[b].start, want[b].start);
        EXPECT_EQ(got[b].body, want[b].body);
        EXPECT_EQ(got[b].end, want[b].end);
        EXPECT_EQ(got[b].last, want[b].last);
      }
      for (long line = 0; line <= m.CountOfLines() + 1; ++line) {
        int kind = -1;
        const std::string name = m.ProcOfLine(line, kind);
        const auto b = m.ProcedureAt(line);
        ASSERT_EQ(name, b ? b->name : "") << line;
        if (b) {
          // The by-name query must answer for the first block of that name and kind in a fresh
          // reading, which is what find_if picks.
          EXPECT_EQ(m.ProcStartLine(b->name, b->kind),
                    std::find_if(want.begin(), want.end(), [&](const ProcedureBlock& w) {
                      return w.kind == b->kind && w.name == b->name;
                    })->start);
        }
      }
      for (long line = 1; line <= m.CountOfLines(); ++line) ASSERT_EQ(m.Line(line), model[line - 1]);
      // StoredLines gathers the gap buffer into one piece. Later steps go on editing after that
      // gathering, so the buffer is used again once it has been compacted.
      if (step % 5 == 0) {
        // The file layer takes the lines in one piece; editing goes on after.
        const std::vector<StoredLine>& stored = m.StoredLines();
        ASSERT_EQ(stored.size(), model.size());
        for (std::size_t k = 0; k < model.size(); ++k) ASSERT_EQ(stored[k].text, model[k]);
      }
    }
  }
}

TEST(CodeModuleTest, EditsKeepTheQueriesEqualToAFreshReading) {
  EditAtRandomAndCompare(
      {"Sub A()", "Public Function B(x) As Long", "Private Property Get C()",
       "Property Let C(v)", "End Sub", "End Function", "End Property", "", "' comment",
       "    x = 1", "    y = 2 _", "    Sub D() _", "#Const X = 1", "Dim m As Long",
       "    Debug.Print \"End Sub\"", "End Sub ' done", "' End Sub _", "Static Sub E()",
       "x = \"Sub F()\"", "    End If"},
      20240601);
}

// The same with #If constructs around declarations of one name: an edit of
// an #If line joins or parts declarations far below it.
TEST(CodeModuleTest, EditsOfIfBranchesKeepTheQueriesEqualToAFreshReading) {
  EditAtRandomAndCompare(
      {"#If VBA7 Then", "#ElseIf Win64 Then", "#Else", "#End If", "#If X Then", "#EndIf",
       "Function F() As LongPtr", "Function F() As Long", "Property Get F()", "Sub G()",
       "End Function", "End Sub", "End Property", "    F = 1", "", "' #Else", "    y = 2 _",
       "#Const X = 1"},
      20261213);
}

TEST(CodeModuleTest, LineOperationsCheckTheirRange) {
  TestEditor ed;
  CodeModule& m = ed.AddModule("M", {"a", "b", "c"}).CodeModule();
  // Lines are joined with CR LF and no final one. A count of 0 gives an empty string for any start
  // up to one past the last line.
  EXPECT_EQ(m.Lines(1, 3), "a\r\nb\r\nc");
  EXPECT_EQ(m.Lines(2, 0), "");
  EXPECT_THROW(m.Lines(3, 2), EditorError);
  EXPECT_THROW(m.ReplaceLine(4, "x"), EditorError);
  EXPECT_THROW(m.DeleteLines(2, 3), EditorError);
  // 4 is the last place InsertLines accepts, where it appends; 5 is outside.
  EXPECT_THROW(m.InsertLines(5, "x"), EditorError);
  // The LF and the CR each break the text, which appends the three lines d, e and f.
  m.InsertLines(4, "d\ne\rf");
  // An empty text is still one line, an empty one, inserted before a.
  m.InsertLines(1, "");
  EXPECT_EQ(m.Lines(1, m.CountOfLines()), "\r\na\r\nb\r\nc\r\nd\r\ne\r\nf");
  // The count defaults to 1, so only the empty line goes.
  m.DeleteLines(1);
  // The CR LF turns one line into two, x and y, and the lines after move down by one.
  m.ReplaceLine(1, "x\r\ny");
  EXPECT_EQ(m.Lines(1, m.CountOfLines()), "x\r\ny\r\nb\r\nc\r\nd\r\ne\r\nf");
}

TEST(CodeModuleTest, TwoProceduresOfOneNameAnswerForTheFirst) {
  TestEditor ed;
  CodeModule& m = ed.AddModule("M", {"#If VBA7 Then", "Sub F()", "End Sub", "#Else", "Sub F()",
                                     "End Sub", "#End If"})
                      .CodeModule();
  int kind;
  EXPECT_EQ(m.ProcOfLine(5, kind), "F");
  EXPECT_EQ(m.ProcBodyLine("F", 0), 2);
  EXPECT_EQ(m.Procedures().size(), 2u);
  // The #End If after the second End Sub belongs to the second F.
  EXPECT_EQ(m.Procedures()[1].last, 7);
}

// A procedure declared once per branch of an #If construct around one body
// is one procedure; every other declaration still ends the one above.
TEST(CodeModuleTest, ProceduresDeclaredInIfBranches) {
  // The fields are what Procedures() must report for a block: start (its first line, taking in the
  // lines above it), body (its declaration), end and last.
  struct Block {
    const char* name;
    int kind;
    long start, body, end, last;
  };
  struct Case {
    const char* what;
    std::vector<std::string> module;
    std::vector<Block> blocks;
  };
  const std::vector<Case> cases = {
      {"one declaration per branch around a shared body",
       {"Option Explicit", "#If VBA7 Then", "Private Function Handle() As LongPtr", "#Else",
        "Private Function Handle() As Long", "#End If", "    Handle = 1", "End Function",
        "Sub After()", "End Sub"},
       {{"Handle", 0, 2, 3, 8, 8}, {"After", 0, 9, 9, 10, 10}}},
      {"a Property Get and Let pair, each declared twice",
       {"#If VBA7 Then", "Property Get Ptr() As LongPtr", "#Else", "Property Get Ptr() As Long",
        "#End If", "    Ptr = m", "End Property", "#If VBA7 Then",
        "Property Let Ptr(ByVal v As LongPtr)", "#Else", "Property Let Ptr(ByVal v As Long)",
        "#End If", "    m = v", "End Property"},
       {{"Ptr", 3, 1, 2, 7, 7}, {"Ptr", 1, 8, 9, 14, 14}}},
      {"#ElseIf and #Else, names in other case, a nested construct between",
       {"#If Win64 Then", "Function F() As LongLong", "#If DEBUG_MODE Then", "#Else", "#End If",
        "#ElseIf VBA7 Then", "function f() As LongPtr", "#else", "Function F() As Long",
        "#End If", "F = 0", "End Function"},
       {{"F", 0, 1, 2, 12, 12}}},
      {"Dim lines in each branch",
       {"#If VBA7 Then", "Sub S(ByVal h As LongPtr)", "Dim p As LongPtr", "#Else",
        "Sub S(ByVal h As Long)", "Dim p As Long", "#End If", "p = h", "End Sub"},
       {{"S", 0, 1, 2, 9, 9}}},
      {"another name in the later branch ends the procedure",
       {"#If VBA7 Then", "Function F() As LongPtr", "#Else", "Function G() As Long", "#End If",
        "End Function"},
       {{"F", 0, 1, 2, 3, 3}, {"G", 0, 4, 4, 6, 6}}},
      {"another kind in the later branch ends the procedure",
       {"#If VBA7 Then", "Property Get P()", "#Else", "Property Let P(v)", "#End If",
        "End Property"},
       {{"P", 3, 1, 2, 3, 3}, {"P", 1, 4, 4, 6, 6}}},
      {"the same name without a branch between ends the procedure",
       {"#If VBA7 Then", "Sub F()", "Sub F()", "#End If", "End Sub"},
       {{"F", 0, 1, 2, 2, 2}, {"F", 0, 3, 3, 5, 5}}},
      {"a branch of a construct begun after the declaration does not count",
       {"#If A Then", "Sub F()", "#If B Then", "#Else", "Sub F()", "#End If", "#End If",
        "End Sub"},
       {{"F", 0, 1, 2, 4, 4}, {"F", 0, 5, 5, 8, 8}}},
      {"nor does a branch of another construct once the declaration's has ended",
       {"#If A Then", "Sub F()", "#End If", "#If B Then", "#Else", "Sub F()", "#End If",
        "End Sub"},
       {{"F", 0, 1, 2, 5, 5}, {"F", 0, 6, 6, 8, 8}}},
      {"two whole procedures, one per branch, stay two",
       {"#If VBA7 Then", "Sub F()", "End Sub", "#Else", "Sub F()", "End Sub", "#End If"},
       {{"F", 0, 1, 2, 3, 3}, {"F", 0, 4, 5, 6, 7}}},
      {"damaged: the #End If is missing",
       {"#If VBA7 Then", "Function F() As LongPtr", "#Else", "Function F() As Long", "F = 0",
        "End Function", "Sub G()", "End Sub"},
       {{"F", 0, 1, 2, 6, 6}, {"G", 0, 7, 7, 8, 8}}},
      {"damaged: the End line is missing",
       {"#If VBA7 Then", "Function F() As LongPtr", "#Else", "Function F() As Long", "#End If",
        "F = 0", "Sub G()", "End Sub"},
       {{"F", 0, 1, 2, 6, 6}, {"G", 0, 7, 7, 8, 8}}},
      {"damaged: an #End If with no #If ends the declaration's construct",
       {"Sub F()", "#End If", "#Else", "Sub F()", "End Sub"},
       {{"F", 0, 1, 1, 3, 3}, {"F", 0, 4, 4, 5, 5}}},
      {"damaged: an #Else with no #If above is read as a later branch (only the lines below "
       "the declaration are read)",
       {"Sub F()", "#Else", "Sub F()", "End Sub"},
       {{"F", 0, 1, 1, 4, 4}}},
      {"an #If line continued, a declaration continued, a declaration in a comment",
       {"#If VBA7 And _", "  Win64 Then", "Sub F(a, _", "  b)", "#Else", "' Sub F()",
        "Sub F( _", "  a, b)", "#End If", "End Sub"},
       {{"F", 0, 1, 3, 10, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor ed;
    CodeModule& m = ed.AddModule("M", c.module).CodeModule();
    const std::vector<ProcedureBlock>& got = m.Procedures();
    ASSERT_EQ(got.size(), c.blocks.size());
    for (std::size_t b = 0; b < got.size(); ++b) {
      SCOPED_TRACE(b);
      EXPECT_EQ(got[b].name, c.blocks[b].name);
      EXPECT_EQ(got[b].kind, c.blocks[b].kind);
      EXPECT_EQ(got[b].start, c.blocks[b].start);
      EXPECT_EQ(got[b].body, c.blocks[b].body);
      EXPECT_EQ(got[b].end, c.blocks[b].end);
      EXPECT_EQ(got[b].last, c.blocks[b].last);
    }
    // The queries by line and by name say the same, from every line.
    for (const Block& want : c.blocks) {
      // Only the first block of each name and kind is checked by name. A later one of the same
      // name and kind gets no by-name answer of its own.
      if (&want != &*std::find_if(c.blocks.begin(), c.blocks.end(), [&](const Block& o) {
            return o.kind == want.kind && std::string(o.name) == want.name;
          })) {
        continue;  // the second of one name and kind: the queries by name answer for the first
      }
      // Every line from start to last must name this block's procedure and kind.
      for (long line = want.start; line <= want.last; ++line) {
        int kind = -1;
        EXPECT_EQ(m.ProcOfLine(line, kind), want.name) << line;
        EXPECT_EQ(kind, want.kind) << line;
      }
      EXPECT_EQ(m.ProcStartLine(want.name, want.kind), want.start);
      EXPECT_EQ(m.ProcBodyLine(want.name, want.kind), want.body);
      // The count by name covers start to last, trailing lines included.
      EXPECT_EQ(m.ProcCountLines(want.name, want.kind), want.last - want.start + 1);
    }
  }
}

// Each line is read on its own as a possible procedure declaration. Only Sub, Function and
// Property lines count, with their modifiers, and a type suffix such as $ is left out of the name.
TEST(CodeModuleTest, DeclarationRecognition) {
  struct Case {
    const char* code;
    bool is_proc;
    const char* name;
    int kind;
  } cases[] = {
      {"Sub Main()", true, "Main", 0},
      {"Public Static Sub S(a)", true, "S", 0},
      {"private function f$(x)", true, "f", 0},
      {"Friend Property Let Value(v)", true, "Value", 1},
      {"Property Set Obj(o)", true, "Obj", 2},
      {"Public Property Get Item(i) As Variant", true, "Item", 3},
      {"Private Declare Sub Sleep Lib \"kernel32\" (ByVal ms As Long)", false, "", 0},
      {"Private Sub_Count As Long", false, "", 0},
      {"Public Event Changed()", false, "", 0},
      {"Property = 5", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string name;
    int kind = -1;
    EXPECT_EQ(ParseProcedureDeclaration(c.code, &name, &kind), c.is_proc) << c.code;
    if (c.is_proc) {
      EXPECT_EQ(name, c.name) << c.code;
      EXPECT_EQ(kind, c.kind) << c.code;
    }
  }
  EXPECT_TRUE(IsProcedureEnd("End Sub"));
  // A trailing colon and blanks still make an End line. A bare End, End If, or EndSub written as
  // one word does not.
  EXPECT_TRUE(IsProcedureEnd("End Function: "));
  EXPECT_FALSE(IsProcedureEnd("End"));
  EXPECT_FALSE(IsProcedureEnd("End If"));
  EXPECT_FALSE(IsProcedureEnd("EndSub"));
}

}  // namespace
}  // namespace trevalo

namespace trevalo {
namespace {

// Every line that enters a module is stored as the editor renders it, and a
// continued statement written line by line is rendered once its last line is in.
TEST(CodeModuleRenderingTest, LinesAreStoredRendered) {
  testing::TestEditor ed;
  // Rendering goes on before the module is loaded, so the loaded lines are stored rendered as
  // well.
  ed.vbe.SetRendering(RenderMode::kVbe);
  VBComponent& c = ed.AddModule("M", {"sub run()", "x=1'one", "end sub"});
  CodeModule& m = c.CodeModule();
  // Rendering capitalises keywords, puts blanks around = and before a comment, and keeps the
  // comment text as it is.
  EXPECT_EQ(ed.Lines("M"), (std::vector<std::string>{"Sub run()", "x = 1 'one", "End Sub"}));
  m.ReplaceLine(2, "  y=2'two");
  EXPECT_EQ(m.Line(2), "  y = 2 'two");
  // Both lines come in at once and end the statement, so both are rendered.
  m.InsertLines(3, "z=a+ _\r\n  b'three");
  EXPECT_EQ(m.Line(3), "z = a + _");
  EXPECT_EQ(m.Line(4), "  b 'three");
  // Line by line, as the passes write a wrapped statement: the first line
  // goes on past what was given and stays as written until the last comes.
  m.InsertLines(5, "w=a+ _");
  // The line ends with a continuation, so it stays as written until the line that ends the
  // statement is in.
  EXPECT_EQ(m.Line(5), "w=a+ _");
  m.InsertLines(6, "  b'four");
  EXPECT_EQ(m.Line(5), "w = a + _");
  EXPECT_EQ(m.Line(6), "  b 'four");
  int kind = 0;
  EXPECT_EQ(m.ProcOfLine(6, kind), "run");
  // Off: as given.
  ed.vbe.SetRendering(RenderMode::kNone);
  m.ReplaceLine(2, "y=2'two");
  EXPECT_EQ(m.Line(2), "y=2'two");
  // On again, the same text is rendered: a line stored unrendered is not
  // taken as already rendered.
  ed.vbe.SetRendering(RenderMode::kVbe);
  m.ReplaceLine(2, "y=2'two");
  EXPECT_EQ(m.Line(2), "y = 2 'two");
  // The text is already rendered and marked as such, so ReplaceLine stores it again through the
  // quick path.
  m.ReplaceLine(2, "y = 2 'two");
  EXPECT_EQ(m.Line(2), "y = 2 'two");
}


// A rewrite is left out only when making it would change nothing: each case
// is asked, then rewritten for real, and the module compared.
TEST(CodeModuleRenderingTest, RewriteKeepsLinesOnlyWhenTheRewriteChangesNothing) {
  using Lines = std::vector<std::string>;
  // Each case loads a module, stored rendered or not, then asks whether rewriting count lines from
  // line with rewrite would leave it unchanged. A statement begun above, a continued line that the
  // rewrite does not end, the module's last line, or a line count that differs from count all give
  // false.
  const struct {
    const char* label;
    Lines module;
    bool rendered_on_load;
    long line, count;
    Lines rewrite;
    bool keeps;
  } cases[] = {
      {"a rendered statement", {"x = 1", "y = 2", "z"}, true, 2, 1, {"y = 2"}, true},
      {"a rendered continued statement", {"x = 1", "y = a + _", "    b", "z"}, true, 2, 2,
       {"y = a + _", "    b"}, true},
      {"other text", {"x = 1", "y = 2", "z"}, true, 2, 1, {"y = 3"}, false},
      {"lines stored unrendered", {"x = 1", "y=2", "z"}, false, 2, 1, {"y=2"}, false},
      {"a statement begun above", {"x = 1 + _", "y", "z"}, true, 2, 1, {"y"}, false},
      {"a statement going on below", {"x = 1", "y = a + _", "    b", "z"}, true, 2, 1,
       {"y = a + _"}, false},
      {"the last line", {"x = 1", "y = 2"}, true, 2, 1, {"y = 2"}, false},
      {"fewer lines", {"x = 1", "y = 2", "z = 3", "w"}, true, 2, 2, {"y = 2"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TestEditor ed;
    ed.vbe.SetRendering(c.rendered_on_load ? RenderMode::kVbe : RenderMode::kNone);
    CodeModule& m = ed.AddModule("M", c.module).CodeModule();
    // Rendering is on for the question and the rewrite, whatever it was when the module loaded.
    ed.vbe.SetRendering(RenderMode::kVbe);
    const Lines before = ed.Lines("M");
    EXPECT_EQ(m.RewriteKeepsLines(c.line, c.count, c.rewrite), c.keeps);
    // The rewrite is the exact sequence RewriteKeepsLines describes: one delete, then one insert
    // per line, in order.
    m.DeleteLines(c.line, c.count);
    for (std::size_t k = 0; k < c.rewrite.size(); ++k) {
      m.InsertLines(c.line + static_cast<long>(k), c.rewrite[k]);
    }
    // Only a true answer is checked against the module. A false answer does not promise that
    // anything changes.
    if (c.keeps) {
      EXPECT_EQ(ed.Lines("M"), before);
    }
  }
  // A line ending other than the module's own would become the module's own.
  TestEditor ed;
  ed.vbe.SetRendering(RenderMode::kVbe);
  CodeModule& m = ed.AddModule("M", {"x = 1", "y = 2", "z"}).CodeModule();
  std::vector<StoredLine> stored = m.StoredLines();
  // The middle line gets an LF ending while the default stays CR LF. A line inserted again would
  // get CR LF, so the rewrite would change the file.
  stored[1].eol = "\n";
  m.SetStoredLines(stored);
  EXPECT_FALSE(m.RewriteKeepsLines(2, 1, {"y = 2"}));
}

}  // namespace
}  // namespace trevalo
