// The editor's rendering, fact by fact: each table holds lines as a user
// might write them and the line the editor stores.
#include "vba/render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/vba_generator.h"
#include "vba/tokens.h"

namespace trevalo {
namespace {

// One table row: the lines in `in` are rendered together from a fresh start, as consecutive lines
// of a module, and `out` holds the lines expected back, one for each input line.
struct Case {
  std::vector<std::string> in;
  std::vector<std::string> out;
};

// Renders each case once and compares the result with the table, then renders that result again
// and requires it to come back unchanged. Every table therefore also checks that a rendered line
// renders to itself. A failure names only the first input line, so a case of several lines is
// found by its first line.
void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const std::vector<std::string> once = RenderedLines(c.in);
    EXPECT_EQ(once, c.out) << "input: " << c.in.front();
    // Rendering is idempotent.
    EXPECT_EQ(RenderedLines(once), once) << "second rendering of: " << c.in.front();
  }
}

// Keywords get their fixed case, and runs of blanks between keyword words shrink to one: "end
// if" and "endif" both become "End If". DefType letter ranges are upper-cased and lose the blanks
// around the dash, so "A - c" becomes "A-C".
TEST(RenderTest, KeywordsTakeTheirFixedSpelling) {
  Check({
      {{"DIM total AS LONG"}, {"Dim total As Long"}},
      {{"if ready then"}, {"If ready Then"}},
      {{"endif"}, {"End If"}},
      {{"end   if"}, {"End If"}},
      {{"elseif n > 2 then"}, {"ElseIf n > 2 Then"}},
      {{"option explicit"}, {"Option Explicit"}},
      {{"#IF DEBUGGING THEN"}, {"#If DEBUGGING Then"}},
      {{"#endif"}, {"#End If"}},
      {{"#else"}, {"#Else"}},
      {{"#const TRACE = 1"}, {"#Const TRACE = 1"}},
      {{"deflng m-p, s"}, {"DefLng M-P, S"}},
      {{"defstr A - c"}, {"DefStr A-C"}},
      {{"on error resume next"}, {"On Error Resume Next"}},
      {{"do until done: loop"}, {"Do Until done: Loop"}},
      {{"for each cell in cells: next"}, {"For Each cell In cells: Next"}},
  });
}

// Words such as Binary, Base, Module, Lib, Alias, PtrSafe, Step, Output, Random, Line, Name and
// Property are keywords only inside the statement that gives them that role. Used as variable
// names they keep the user's lower case, as each pair of a statement and an assignment below
// shows.
TEST(RenderTest, ContextualKeywordsOnlyInTheirStatements) {
  Check({
      {{"option compare database"}, {"Option Compare Database"}},
      {{"option compare binary"}, {"Option Compare Binary"}},
      {{"option base 1"}, {"Option Base 1"}},
      {{"option private module"}, {"Option Private Module"}},
      {{"text = binary & base & module"}, {"text = binary & base & module"}},
      {{"public declare ptrsafe sub Sleep lib \"kernel32\" (byval ms as long)"},
       {"Public Declare PtrSafe Sub Sleep Lib \"kernel32\" (ByVal ms As Long)"}},
      {{"declare function GetX lib \"u\" alias \"GetXA\" () as long"},
       {"Declare Function GetX Lib \"u\" Alias \"GetXA\" () As Long"}},
      {{"lib = alias + ptrsafe"}, {"lib = alias + ptrsafe"}},
      {{"for k = 10 to 0 step -2"}, {"For k = 10 To 0 Step -2"}},
      {{"step = 3"}, {"step = 3"}},
      {{"open path for append access write lock read as #3"},
       {"Open path For Append Access Write Lock Read As #3"}},
      {{"open path for binary as #f"}, {"Open path For Binary As #f"}},
      {{"output = random"}, {"output = random"}},
      {{"redim preserve arr(0 to n)"}, {"ReDim Preserve arr(0 To n)"}},
      {{"line input #2, buffer"}, {"Line Input #2, buffer"}},
      {{"line = 4"}, {"line = 4"}},
      {{"name oldPath as newPath"}, {"Name oldPath As newPath"}},
      {{"name = \"x\""}, {"name = \"x\""}},
      {{"private property let size(byval v as long)"},
       {"Private Property Let size(ByVal v As Long)"}},
      {{"end property"}, {"End Property"}},
      {{"property = 1"}, {"property = 1"}},
  });
}

// The library's functions, constants and objects take the library's case, even as members
// (Err.Raise, bag.Add). Names from a host such as range or cells, and names the user declares, are
// not in that list and stay as typed.
TEST(RenderTest, LibraryNamesTakeTheLibrarysSpelling) {
  Check({
      {{"answer = msgbox(\"Go?\", vbyesno + vbquestion)"},
       {"answer = MsgBox(\"Go?\", vbYesNo + vbQuestion)"}},
      {{"s = trim$(lcase$(s)) & vbnewline"}, {"s = Trim$(LCase$(s)) & vbNewLine"}},
      {{"v = iif(isnull(v), empty, v)"}, {"v = IIf(IsNull(v), Empty, v)"}},
      {{"t = NOW: d = date$"}, {"t = Now: d = Date$"}},
      {{"set bag = new collection"}, {"Set bag = New Collection"}},
      {{"err.raise vbobjecterror + 7"}, {"Err.Raise vbObjectError + 7"}},
      {{"n = err.number: err.clear"}, {"n = Err.Number: Err.Clear"}},
      {{"debug.assert ok"}, {"Debug.Assert ok"}},
      {{"bag.add item, key"}, {"bag.Add item, key"}},
      {{"x = vba.mid$(s, 2)"}, {"x = VBA.Mid$(s, 2)"}},
      {{"dim o as object"}, {"Dim o As Object"}},
      // Host names and user names keep their spelling.
      {{"range(\"A1\").value = cells(1, 2).text"}, {"range(\"A1\").value = cells(1, 2).text"}},
      {{"myTotal = MYTOTAL + 1"}, {"myTotal = MYTOTAL + 1"}},
      // A name declared by the user keeps the user's spelling where it is declared.
      {{"dim left as long"}, {"Dim left As Long"}},
      {{"function format(byval v)"}, {"Function format(ByVal v)"}},
      // Named arguments keep the spelling they are written with.
      {{"msgbox title:=\"t\", prompt:=\"p\""}, {"MsgBox title:=\"t\", prompt:=\"p\""}},
  });
}

// Compiler constants take their fixed case only in conditional-compilation directives. A user's
// constant such as mytarget stays as written.
TEST(RenderTest, CompilerConstantsInDirectives) {
  Check({
      {{"#if vba7 and win64 then"}, {"#If VBA7 And Win64 Then"}},
      {{"#elseif mac or win32 then"}, {"#ElseIf Mac Or Win32 Then"}},
      {{"#if vba6 or win16 or mytarget then"}, {"#If VBA6 Or Win16 Or mytarget Then"}},
  });
}

// In a Declare with no Alias, the declared procedure name keeps its case even when it matches a
// library name, while the keywords around it are still recased.
TEST(RenderTest, DeclareWithoutAliasKeepsItsNamesCase) {
  Check({
      {{"private declare ptrsafe function beep lib \"kernel32\" (byval f as long, byval d as long) "
        "as long"},
       {"Private Declare PtrSafe Function beep Lib \"kernel32\" (ByVal f As Long, ByVal d As Long) "
        "As Long"}},
      {{"declare sub outputdebugstringa lib \"kernel32\" (byval s as string)"},
       {"Declare Sub outputdebugstringa Lib \"kernel32\" (ByVal s As String)"}},
  });
}

// A tab expands to the next multiple of four columns. For example, "ab = 1" is 6 characters, so
// its tab fills columns 6 and 7 with two blanks; "abcd = 1" is 8 characters, so it gets four
// blanks to reach 12; "  \t" reaches column 4. Leading blanks with no tab are kept as they are.
TEST(RenderTest, IndentationAndTabs) {
  Check({
      {{"        total = 0"}, {"        total = 0"}},
      {{"\ttotal = 0"}, {"    total = 0"}},
      {{"  \tx = 1"}, {"    x = 1"}},
      {{"\t\tx = 1"}, {"        x = 1"}},
      {{"ab = 1\t' note"}, {"ab = 1  ' note"}},
      {{"abcd = 1\t' note"}, {"abcd = 1    ' note"}},
      {{"\t' indented note"}, {"    ' indented note"}},
  });
}

// Most runs of blanks shrink to one, but some gaps keep the column of what follows. For example,
// in "total  =  1    '" the quote sits at index 15; the code shrinks to "total = 1" (9
// characters), so six blanks are written. "private   x      as long" has As at index 17 and
// becomes "Private x" plus eight blanks. After a colon, "a=1:     b=2" has b at index 9, and "a =
// 1:" plus three blanks keeps it there.
TEST(RenderTest, RunsOfBlanksBecomeOneExceptWidenedGaps) {
  Check({
      {{"total   =    price   *  count"}, {"total = price * count"}},
      {{"if   a   then   b = 1"}, {"If a Then b = 1"}},
      {{"with     sheet"}, {"With sheet"}},
      {{"exit     function"}, {"Exit Function"}},
      {{"redim buf(10)      as byte"}, {"ReDim buf(10) As Byte"}},
      {{"dim    count As Long"}, {"Dim count As Long"}},
      // Before a comment the column stays, also when the code before shrinks.
      {{"total  =  1    ' kept in column"}, {"total = 1      ' kept in column"}},
      {{"a  =  1 ' c"}, {"a = 1   ' c"}},
      // A widened gap before As in a declaration keeps the column.
      {{"dim first     as long"}, {"Dim first     As Long"}},
      {{"private   x      as long"}, {"Private x        As Long"}},
      {{"public y   as string, zz    as long"}, {"Public y   As String, zz    As Long"}},
      {{"const max   as long = 9"}, {"Const max   As Long = 9"}},
      {{"static cnt  as integer"}, {"Static cnt  As Integer"}},
      {{"    member(0 to 9)    as byte"}, {"    member(0 To 9)    As Byte"}},
      {{"    code    as string * 4"}, {"    code    As String * 4"}},
      // Parameters are no such declaration.
      {{"sub run(byval a    as long)"}, {"Sub run(ByVal a As Long)"}},
      // After a separating colon a widened gap keeps the column; one blank stays one.
      {{"a = 1:    b = 2"}, {"a = 1:    b = 2"}},
      {{"a=1:     b=2"}, {"a = 1:   b = 2"}},
      {{"a = 1:b = 2"}, {"a = 1: b = 2"}},
      // The gap before a separating colon goes.
      {{"a = 1    : b = 2"}, {"a = 1: b = 2"}},
      // Enum members collapse.
      {{"    first     = 1"}, {"    first = 1"}},
  });
}

// A comment gets one blank before it only when it had none. Its text, including inner and trailing
// blanks, is never touched, unlike code, whose trailing blanks are dropped. Rem is recased, but
// the words after it are not. An apostrophe inside a string does not start a comment.
TEST(RenderTest, CommentsGetOneBlankAndStayAsWritten) {
  Check({
      {{"x = 1'note"}, {"x = 1 'note"}},
      {{"x = 1 '  spaced   note  "}, {"x = 1 '  spaced   note  "}},
      {{"' ALL CAPS dim as if"}, {"' ALL CAPS dim as if"}},
      {{"rem   remark text"}, {"Rem   remark text"}},
      {{"x = 1: REM after"}, {"x = 1: Rem after"}},
      {{"   '   indented"}, {"   '   indented"}},
      {{"s = \"it's\" ' it's"}, {"s = \"it's\" ' it's"}},
  });
}

// Binary operators get one blank on each side; a unary sign loses the blank before its operand.
// "report - 5" reads as a call that passes -5, so the sign glues to the number, while in "n = a
// -b" the minus has an operand on its left and is binary. Reversed comparison pairs are written in
// their usual order.
TEST(RenderTest, OperatorsGetOneBlankEachSide) {
  Check({
      {{"r=a+b-c*d/e\\f"}, {"r = a + b - c * d / e \\ f"}},
      {{"s = a & b"}, {"s = a & b"}},
      {{"s = \"x\"&\"y\""}, {"s = \"x\" & \"y\""}},
      {{"ok = a<>b and c<=d or e>=f xor g<h"}, {"ok = a <> b And c <= d Or e >= f Xor g < h"}},
      {{"ok = a mod 3 = 0 eqv b imp c"}, {"ok = a Mod 3 = 0 Eqv b Imp c"}},
      {{"ok = name like \"A*\""}, {"ok = name Like \"A*\""}},
      {{"ok = obj is nothing"}, {"ok = obj Is Nothing"}},
      {{"p = (x) ^ 2"}, {"p = (x) ^ 2"}},
      // Unary minus and plus stay glued.
      {{"n = - k"}, {"n = -k"}},
      {{"n = a * - b"}, {"n = a * -b"}},
      {{"n = a - - b"}, {"n = a - -b"}},
      {{"n = a + + b"}, {"n = a + +b"}},
      {{"case - 1"}, {"Case -1"}},
      {{"debug.print - n"}, {"Debug.Print -n"}},
      {{"n = -(a + b)"}, {"n = -(a + b)"}},
      {{"report - 5"}, {"report -5"}},
      {{"n = a -b"}, {"n = a - b"}},
      // Reversed comparison pairs are turned round.
      {{"ok = a=>b"}, {"ok = a >= b"}},
      {{"ok = a =< b"}, {"ok = a <= b"}},
      {{"ok = a >< b"}, {"ok = a <> b"}},
  });
}

// A statement call with its argument in parentheses gets a blank before "(" (report (total)),
// while a function call or an index inside an expression, or on the left of an assignment, loses
// it. Empty parentheses stay glued. A leading or empty argument gets ", " so that every comma is
// followed by one blank. Named arguments keep ":=" glued to both sides. A dot that starts a With
// member keeps the blank before it.
TEST(RenderTest, CommasParenthesesAndCalls) {
  Check({
      {{"v = Array( 3 ,4 , 5 )"}, {"v = Array(3, 4, 5)"}},
      {{"x = f (a, b)"}, {"x = f(a, b)"}},
      {{"x = arr (1) (2)"}, {"x = arr(1)(2)"}},
      {{"report(total)"}, {"report (total)"}},
      {{"report (total)"}, {"report (total)"}},
      {{"report()"}, {"report()"}},
      {{"report(a), b"}, {"report (a), b"}},
      {{"report  a ,b"}, {"report a, b"}},
      {{"report ,b"}, {"report , b"}},
      {{"report, b"}, {"report , b"}},
      {{"sheet.show(1)"}, {"sheet.show (1)"}},
      {{"arr(3) = 4"}, {"arr(3) = 4"}},
      {{"arr (3) = 4"}, {"arr(3) = 4"}},
      {{"items(2).value = 4"}, {"items(2).value = 4"}},
      {{"flag = not(done)"}, {"flag = Not (done)"}},
      {{"if not(done) then exit sub"}, {"If Not (done) Then Exit Sub"}},
      {{"debug.print(total)"}, {"Debug.Print (total)"}},
      {{"debug.print a;b,c;"}, {"Debug.Print a; b, c;"}},
      {{"debug.print tab(4);\"x\";spc(2);\"y\""}, {"Debug.Print Tab(4); \"x\"; Spc(2); \"y\""}},
      {{"show x:=1,y:=2"}, {"show x:=1, y:=2"}},
      {{"show x := 1"}, {"show x:=1"}},
      {{"put #4,,rec"}, {"Put #4, , rec"}},
      {{"print #1,a;b"}, {"Print #1, a; b"}},
      {{"close #4,#5"}, {"Close #4, #5"}},
      {{"s = len(t) + lenb(t) + ubound(a)"}, {"s = Len(t) + LenB(t) + UBound(a)"}},
      {{"e = error$(11)"}, {"e = Error$(11)"}},
      // The member of a With object is no syntax error and keeps its blank.
      {{"with form"}, {"With form"}},
      {{"    .caption = \"t\""}, {"    .caption = \"t\""}},
      {{"    x = .left + .width"}, {"    x = .left + .width"}},
      {{"report .Member"}, {"report .Member"}},
      {{"s = rs!name & rs![Full Name]"}, {"s = rs!name & rs![Full Name]"}},
  });
}

TEST(RenderTest, LiteralsTakeOneSpellingThatKeepsTheValue) {
  Check({
      {{"d = 2.0"}, {"d = 2#"}},
      {{"d = .25"}, {"d = 0.25"}},
      {{"d = 2.50"}, {"d = 2.5"}},
      {{"d = 7E3"}, {"d = 7000#"}},
      {{"d = 2.5D-2"}, {"d = 0.025"}},
      {{"d = 3E16"}, {"d = 3E+16"}},
      {{"d = 4E-17"}, {"d = 4E-17"}},
      {{"d = 0.0000000000005"}, {"d = 0.0000000000005"}},
      {{"d = 2147483648"}, {"d = 2147483648#"}},
      {{"d = 999999999999999999999"}, {"d = 1E+21"}},
      {{"d = 0.5#"}, {"d = 0.5"}},
      {{"d = 3#"}, {"d = 3#"}},
      {{"n = 12%"}, {"n = 12"}},
      {{"n = 12&"}, {"n = 12&"}},
      {{"n = 50000&"}, {"n = 50000"}},
      {{"n = 7^"}, {"n = 7^"}},
      {{"n = 007"}, {"n = 7"}},
      {{"s = 1.5!"}, {"s = 1.5!"}},
      {{"s = 2.0!"}, {"s = 2!"}},
      {{"c = 1.25@"}, {"c = 1.25@"}},
      {{"h = &hab"}, {"h = &HAB"}},
      {{"h = &h1f%"}, {"h = &H1F"}},
      {{"h = &hffff&"}, {"h = &HFFFF&"}},
      {{"h = &h10000&"}, {"h = &H10000"}},
      {{"o = &o777"}, {"o = &O777"}},
      {{"o = &777"}, {"o = &O777"}},
      {{"x = -2.0"}, {"x = -2#"}},
      // More digits than a Double holds: kept, as the editor would round it.
      {{"d = 2.718281828459045"}, {"d = 2.718281828459045"}},
      {{"d = 98765432109876543210#"}, {"d = 98765432109876543210#"}},
      // Dates.
      {{"t = #3/4/2021#"}, {"t = #3/4/2021#"}},
      {{"t = #2021-3-4#"}, {"t = #3/4/2021#"}},
      {{"t = #4-Mar-2021#"}, {"t = #3/4/2021#"}},
      {{"t = #25/12/2021#"}, {"t = #12/25/2021#"}},
      {{"t = # 3/4/2021 #"}, {"t = #3/4/2021#"}},
      // A tab inside a date literal is a blank there.
      {{"t = #3/4/2021\t10:30#"}, {"t = #3/4/2021 10:30:00 AM#"}},
      {{"t = #3/4/2021 0:00#"}, {"t = #3/4/2021#"}},
      {{"t = #3/4/2021 13:05#"}, {"t = #3/4/2021 1:05:00 PM#"}},
      {{"t = #7:15 am#"}, {"t = #7:15:00 AM#"}},
      {{"t = #0:00:00#"}, {"t = #12:00:00 AM#"}},
      {{"t = #12:30#"}, {"t = #12:30:00 PM#"}},
      {{"t = #1/2/0555#"}, {"t = #1/2/555#"}},
      // A year under 100 goes through the machine's date window: kept.
      {{"t = #3/4/21#"}, {"t = #3/4/21#"}},
      {{"t = #3/4/0021#"}, {"t = #3/4/0021#"}},
      // Strings never change.
      {{"s = \"  Dim  x  \""}, {"s = \"  Dim  x  \""}},
  });
}

// Call drops empty parentheses only. Arguments in parentheses stay, and the blank before them
// goes. The column of a trailing comment is kept: in "call refresh() ' now" the quote is at index
// 15, and "Call refresh" (12 characters) gets three blanks. A block Else followed by a statement
// gets a colon; the Else of a single-line If is left alone.
TEST(RenderTest, StatementRewrites) {
  Check({
      {{"call refresh()"}, {"Call refresh"}},
      {{"call refresh ()"}, {"Call refresh"}},
      {{"call sheet.refresh()"}, {"Call sheet.refresh"}},
      {{"call refresh(1)"}, {"Call refresh(1)"}},
      {{"call refresh (1)"}, {"Call refresh(1)"}},
      {{"call refresh() ' now"}, {"Call refresh   ' now"}},
      {{"If a Then", "b = 1", "else b = 2", "End If"},
       {"If a Then", "b = 1", "Else: b = 2", "End If"}},
      {{"else"}, {"Else"}},
      {{"else ' otherwise"}, {"Else ' otherwise"}},
      {{"else: b = 2"}, {"Else: b = 2"}},
      {{"if a then b = 1 else b = 2"}, {"If a Then b = 1 Else b = 2"}},
      {{"if a then refresh(1) else refresh(2)"}, {"If a Then refresh (1) Else refresh (2)"}},
      {{"if a then: b = 1 else c"}, {"If a Then: b = 1 Else c"}},
  });
}

// Labels and line numbers move to column 0, while the statement after them keeps its column. In "
// retry:  x = 1", x is at index 10, so "retry:" is followed by four blanks. In "      100 x = 1",
// x is also at 10, so "100" is followed by seven blanks.
TEST(RenderTest, LabelsAndLineNumbersMoveToColumnOne) {
  Check({
      {{"    retry:"}, {"retry:"}},
      {{"  retry:  x = 1"}, {"retry:    x = 1"}},
      {{"retry: x = 1"}, {"retry: x = 1"}},
      {{"      100 x = 1"}, {"100       x = 1"}},
      {{"100 x = 1"}, {"100 x = 1"}},
      {{"100:"}, {"100:"}},
      {{"  100: x = 1"}, {"100:   x = 1"}},
      {{"    fail: ' here"}, {"fail:     ' here"}},
      // Blanks may stand before a label's colon (it is still a label).
      {{"   again  :  x = 1"}, {"again:       x = 1"}},
      {{"  200 :"}, {"200:"}},
  });
}

// When a line cannot be read with certainty, the whole line is left exactly as written, double
// blanks included. Examples are "&" or "^" right after a name, which can also be type suffixes, an
// unclosed string or bracket, an unbalanced parenthesis, an unknown character, a malformed number,
// a parenthesized call used inside an expression, and a blank after a member dot.
TEST(RenderTest, LinesTheEditorCannotReadStayAsWritten) {
  Check({
      {{"s=s&t"}, {"s=s&t"}},
      {{"n=x^2"}, {"n=x^2"}},
      {{"v = obj ! key"}, {"v = obj ! key"}},
      {{"v  =  obj !key"}, {"v  =  obj !key"}},
      {{"s = \"open"}, {"s = \"open"}},
      {{"x  =  y ? z"}, {"x  =  y ? z"}},
      {{"x  =  (a"}, {"x  =  (a"}},
      {{"x  =  1a"}, {"x  =  1a"}},
      {{"x  =  [open"}, {"x  =  [open"}},
      {{"report(a) + 1"}, {"report(a) + 1"}},
      {{"x = a. b"}, {"x = a. b"}},
  });
}

// Empty and blank-only lines are kept exactly, tab included, even though code lines lose trailing
// blanks and have their tabs expanded.
TEST(RenderTest, BlankLinesAndLineEnds) {
  Check({
      {{""}, {""}},
      {{"    "}, {"    "}},
      {{"\t"}, {"\t"}},
      {{"x = 1    "}, {"x = 1"}},
      {{"End Sub   "}, {"End Sub"}},
  });
}

// " _" continues a line only with a blank before the underscore, and blanks after it are dropped.
// Continuation lines keep their own indentation, and a declaration gap inside them stays. Lines
// that go on a comment are not touched at all. A blank line ends the statement unread, so both
// lines stay as written.
TEST(RenderTest, ContinuedLinesKeepTheirBreaksAndIndentation) {
  Check({
      {{"total = a +   _", "        b"}, {"total = a + _", "        b"}},
      {{"total = a +_", "b"}, {"total = a +_", "b"}},  // no blank before _: not a continuation
      {{"call report(a, _", "   b)"}, {"Call report(a, _", "   b)"}},
      {{"s = \"x\" & _   ", "  \"y\""}, {"s = \"x\" & _", "  \"y\""}},
      {{"dim a as long, _", "    bb     as long"}, {"Dim a As Long, _", "    bb     As Long"}},
      // A comment continued by " _" goes on as comment.
      {{"x = 1 ' note _", "dim   as   if"}, {"x = 1 ' note _", "dim   as   if"}},
      {{"' note _", "   more"}, {"' note _", "   more"}},
      {{"rem  note _", "more"}, {"Rem  note _", "more"}},
      // A blank line inside a continued statement is not read.
      {{"x  =  a + _", ""}, {"x  =  a + _", ""}},
  });
}

TEST(RenderTest, TheLinesOfALogicalLineBegunAboveAreLeftAlone) {
  // The first line belongs to a statement begun above, so it is left as is; "x  =  1" starts fresh
  // and is rendered.
  const std::vector<std::string> in = {"   b  +  c", "x  =  1"};
  EXPECT_EQ(RenderedLines(in, LineStart::kInCode),
            (std::vector<std::string>{"   b  +  c", "x = 1"}));
  // "more  _" continues a comment, so the next line is comment text too; only "y  =  2" is
  // rendered.
  EXPECT_EQ(RenderedLines({"more  _", "  text", "y  =  2"}, LineStart::kInComment),
            (std::vector<std::string>{"more  _", "  text", "y = 2"}));
  // A statement that goes on past the lines given is not read in part.
  EXPECT_EQ(RenderedLines({"x  =  1", "y  =  a + _"}),
            (std::vector<std::string>{"x = 1", "y  =  a + _"}));
}

// A line that ends in " _", even with trailing blanks, continues into the next line, in code or in
// a comment. A comment line without " _" ends the logical line, so the next one starts fresh.
TEST(RenderTest, StartAfterFollowsContinuations) {
  EXPECT_EQ(StartAfter("x = 1", LineStart::kFresh), LineStart::kFresh);
  EXPECT_EQ(StartAfter("x = a + _", LineStart::kFresh), LineStart::kInCode);
  EXPECT_EQ(StartAfter("x = a + _  ", LineStart::kFresh), LineStart::kInCode);
  EXPECT_EQ(StartAfter("x = 1 ' a _", LineStart::kFresh), LineStart::kInComment);
  EXPECT_EQ(StartAfter("b + _", LineStart::kInCode), LineStart::kInCode);
  EXPECT_EQ(StartAfter("text _", LineStart::kInComment), LineStart::kInComment);
  EXPECT_EQ(StartAfter("text", LineStart::kInComment), LineStart::kFresh);
}

// Two short modules are tokenized before and after rendering, and only tokens of kind 0 are
// compared, so the rewrites can change layout, case, literals and punctuation but not this
// sequence.
TEST(RenderTest, RenderingKeepsTheTokens) {
  // Every rewrite above changes layout, letter case, literal spellings or one
  // of the listed statements; the tokens read the same without letter case.
  const std::vector<std::vector<std::string>> modules = {
      {"sub  run( byval  n  as  long )", "  dim  t  as  double:t=n*2.0", "  if t=>1 then call go()",
       "  else t = -  1", "end  sub"},
      {"x = &h1f + &17 + .5 + 1d2 ' c", "y = #3/4/2021# - 1", "s = \"a\"&\"b\""},
  };
  // Lowercases the text of word and label tokens only, so a case change does not count as a
  // difference. Each entry is prefixed by its kind's number, as in "0:dim".
  auto lower_words = [](const std::vector<Token>& toks) {
    std::vector<std::string> out;
    for (const Token& t : toks) {
      std::string s = t.text;
      if (t.kind == TokenKind::kWord || t.kind == TokenKind::kLabel) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      out.push_back(std::to_string(static_cast<int>(t.kind)) + ":" + s);
    }
    return out;
  };
  for (const auto& m : modules) {
    // The module is tokenized before rendering (a) and after rendering (b).
    const auto a = lower_words(TokenizeVba(m));
    const auto b = lower_words(TokenizeVba(RenderedLines(m)));
    // Word and punctuation tokens agree apart from the rewrites, which only
    // remove "(" ")" after Call, add ":" after a block Else, turn "=>" and
    // change literal spellings: count the words, which no rewrite touches.
    auto words = [](const std::vector<std::string>& t) {
      std::vector<std::string> w;
      for (const auto& s : t) {
        // A prefix test at position 0: it keeps entries starting with "0:", that is, tokens whose
        // kind has the value 0. An entry like "10:..." starts with '1' and is not kept.
        if (s.rfind("0:", 0) == 0) w.push_back(s);
      }
      return w;
    };
    // The kept entries must agree in order and in count.
    EXPECT_EQ(words(a), words(b)) << m.front();
  }
}


// The editor stores a line indented anew without rendering it again when
// ReindentKeepsRendering says so: every line of generated modules that
// renders to itself, indented 0 to 9 blanks, must then render to itself.
TEST(RenderTest, ReindentedLinesThatKeepTheirRenderingDo) {
  // Counts indented variants that ReindentKeepsRendering accepted, so the test cannot pass by
  // checking nothing.
  long kept = 0;
  // Thirty seeds give thirty generated modules; the same seed always gives the same module.
  for (std::uint64_t seed = 1; seed <= 30; ++seed) {
    const std::vector<std::string> code = testing::GenerateModuleCode(seed);
    for (const std::string& line : code) {
      // Only lines that are whole statements on their own are used, because a continued line is
      // not rendered alone.
      if (StartAfter(line, LineStart::kFresh) != LineStart::kFresh) continue;
      const std::string rendered = RenderedLines({line}).front();
      // A line whose rendering is not yet a fixed point is skipped, since ReindentKeepsRendering
      // requires a line that renders to itself.
      if (RenderedLines({rendered}).front() != rendered) continue;
      const std::size_t first = rendered.find_first_not_of(' ');
      // The leading blanks are stripped; an all-blank line leaves an empty rest.
      const std::string rest = first == std::string::npos ? "" : rendered.substr(first);
      for (int blanks = 0; blanks < 10; ++blanks) {
        const std::string text = std::string(static_cast<std::size_t>(blanks), ' ') + rest;
        // Only accepted variants are checked, and each accepted one must render to itself
        // unchanged.
        if (!ReindentKeepsRendering(rendered, text)) continue;
        ++kept;
        EXPECT_EQ(RenderedLines({text}).front(), text) << "from: " << rendered;
      }
    }
  }
  // More than 1000 accepted variants are needed over the thirty modules for the check above to
  // count.
  EXPECT_GT(kept, 1000);
  // A label goes to the first column, whatever its indentation; a tab's stop
  // does not move with the indentation.
  EXPECT_FALSE(ReindentKeepsRendering("Retry:   x = 1", "    Retry:   x = 1"));
  // A tab inside a string keeps its tab stop, so the columns after it do not move with the
  // indentation.
  EXPECT_FALSE(ReindentKeepsRendering("    s = \"a\tb\"    ' c", "  s = \"a\tb\"    ' c"));
  // The code differs, not only the indentation, so the answer must be false.
  EXPECT_FALSE(ReindentKeepsRendering("    x = 1", "    x = 2"));
}

}  // namespace
}  // namespace trevalo
