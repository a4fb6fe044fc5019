// A generator of messy VBA modules.
#include "testing/vba_generator.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace trevalo::testing {

namespace {

// Every Pick and Chance draws the next random number, so for a given seed the order of calls fixes
// the module. Lines collect in out_; Module() moves them out, so each Generator makes one module.
class Generator {
 public:
  // Seed 0 gives state 1 rather than zero, the state from which the xorshift steps never move.
  explicit Generator(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}

  std::vector<std::string> Module() {
    Add(0, "Option Explicit");
    if (Chance(50)) Add(0, "' モジュール: it's the \"generated\" one");
    Add(0, "Private Const TITLE As String = \"集計: 'A'\"");
    if (Chance(50)) Add(0, "Private m_count As Long, m_name As String");
    // Two to five procedures, each possibly preceded by a blank line and a comment.
    const int procedures = 2 + Pick(4);
    for (int p = 0; p < procedures; ++p) {
      if (Chance(60)) out_.emplace_back("");
      if (Chance(50)) Add(0, Pick({"' 処理の説明: it's here", "'' 作成者 \"x\"", "' note _",
                                   "Rem 古い形式のコメント: yes"}));
      // A comment ending in " _" continues, so its next line is generated as comment text.
      if (!out_.empty() && out_.back() == "' note _") Add(0, "   continued note: a, b");
      Procedure(p);
    }
    if (Chance(50)) out_.emplace_back("");
    return std::move(out_);
  }

 private:
  // An xorshift step on state_ followed by a multiply of the output; only state_ carries over
  // between calls.
  std::uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  // A value from 0 to n-1; n must be positive.
  int Pick(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  // Chance(35) is true when Pick(100) gives 0 to 34.
  bool Chance(int percent) { return Pick(100) < percent; }
  template <std::size_t N>
  std::string Pick(const std::array<std::string_view, N>& a) {
    return std::string(a[Pick(static_cast<int>(N))]);
  }
  std::string Pick(std::initializer_list<std::string_view> a) {
    return std::string(*(a.begin() + Pick(static_cast<int>(a.size()))));
  }

  // Indentation as people leave it: mostly right, sometimes anything.
  std::string Indent(int level) {
    // At level 2: usually 8 spaces, 4 when r is 1, and any width from 0 to 12 when r is 0.
    int n = level * 4;
    const int r = Pick(10);
    if (r == 0) n = Pick(13);
    if (r == 1) n = level * 2;
    return std::string(static_cast<std::size_t>(n), ' ');
  }

  // Only lines made through Add are indented; lines pushed straight onto out_ (labels, blanks,
  // declarations) start at column 0.
  void Add(int level, const std::string& text) { out_.push_back(Indent(level) + text); }

  std::string TrailingComment() {
    if (!Chance(20)) return "";
    return Pick({" ' it's done", "   ' \"quoted\": yes", " '合計を更新", " ' a, b, c", "'x"});
  }

  std::string Arguments() {
    static constexpr std::array<std::string_view, 8> kArgs = {
        "ByVal 名前 As String", "Optional ByVal n As Long = 10", "ByRef total As Currency",
        "Optional s As String = \"a, b: c\"", "ByVal d As Date", "rng As Range",
        "ParamArray rest() As Variant", "ByVal flag As Boolean"};
    // Zero to four arguments, taken from consecutive entries that wrap at 7; for example,
    // Pick(7)=5 with n=3 gives entries 5, 6 and 0.
    const int n = Pick(5);
    std::string out;
    for (int i = 0; i < n; ++i) {
      if (i > 0) out += ", ";
      out += kArgs[(Pick(7) + i) % 7];
    }
    return out;
  }

  void Procedure(int p) {
    const std::string scope = Pick({"", "Public ", "Private "});
    // Kinds 0–2 give a Sub, 3–4 a Function and 5 a Property Get; the name ends in p.
    const int kind = Pick(6);
    std::string name = Pick({"集計", "Report", "Calc", "更新処理", "Check"}) + std::to_string(p);
    std::string head;
    std::string end;
    if (kind <= 2) {
      head = "Sub " + name + "(" + Arguments() + ")";
      end = "End Sub";
    } else if (kind <= 4) {
      head = "Function " + name + "(" + Arguments() + ") As " + Pick({"Long", "String", "Variant"});
      end = "End Function";
    } else {
      head = "Property Get " + name + "() As Long";
      end = "End Property";
    }
    head = scope + head;
    // Some declarations are already broken over lines.
    std::size_t comma = head.find(", ");
    while (comma != std::string::npos &&
           std::count(head.begin(), head.begin() + static_cast<long>(comma), '"') % 2 == 1) {
      comma = head.find(", ", comma + 1);
    }
    if (comma != std::string::npos && Chance(30)) {
      // The first line keeps the comma and gets " _". The second starts after ", " at comma+2, so
      // no argument is lost.
      out_.push_back(head.substr(0, comma + 1) + " _");
      out_.push_back("        " + head.substr(comma + 2) + TrailingComment());
    } else {
      out_.push_back(head + TrailingComment());
    }
    Declarations();
    const bool handler = Chance(40);
    if (handler) Add(1, "On Error GoTo ErrHandler");
    if (Chance(30)) out_.emplace_back("Retry:");
    Body(1, 2 + Pick(3));
    if (handler) {
      // substr(4) drops "End ", giving "Exit Sub", "Exit Function" or "Exit Property".
      Add(1, "Exit " + end.substr(4));
      out_.emplace_back("ErrHandler:");
      Add(1, "MsgBox \"エラー: \" & Err.Description, vbCritical, TITLE");
      if (Chance(50)) Add(1, "Resume Next");
    }
    out_.push_back(end + TrailingComment());
  }

  void Declarations() {
    const int n = 1 + Pick(3);
    for (int i = 0; i < n; ++i) {
      switch (Pick(9)) {
        case 0: Add(1, "Dim a As Long, b As String, c" + TrailingComment()); break;
        case 1: Add(1, "Dim 金額 As Currency, 件数 As Long"); break;
        case 2: Add(1, "Dim m(1 To 3, 1 To 2) As Double, k As Integer"); break;
        case 3: Add(1, "Dim s As String: s = \"x: y, z\""); break;
        case 4: Add(1, "Dim p As Long ' counter, it's \"p\""); break;
        case 5:
          Add(1, "Dim q As Variant, _");
          Add(2, "w As Long");
          break;
        case 6: Add(1, "Dim n%, t$, 合計 As Long"); break;
        case 7: Add(1, "Dim Assets As Long, Ask As String"); break;
        default: Add(1, "Dim rng As Range"); break;
      }
    }
  }

  void Body(int level, int statements) {
    for (int i = 0; i < statements; ++i) {
      // New blocks open only below level 4, which bounds the nesting.
      if (level < 4 && Chance(35)) {
        Block(level);
      } else {
        Simple(level);
      }
      // One in ten statements is followed by a blank or a whitespace-only line.
      if (Chance(10)) out_.push_back(Chance(50) ? "" : "    ");
    }
  }

  void Block(int level) {
    switch (Pick(6)) {
      case 0:
        Add(level, Pick({"If x > 0 Then", "If s = \"a:b\" Or _", "If 合計 > 100 Then"}));
        // The continued If gets its second line, which holds "Then" both inside a string and as
        // the keyword.
        if (out_.back().ends_with(" _")) Add(level + 1, "t$ = \"Then\" Then");
        Body(level + 1, 1 + Pick(2));
        if (Chance(40)) {
          Add(level, "ElseIf x < -1 Then");
          Body(level + 1, 1);
        }
        if (Chance(50)) {
          Add(level, "Else");
          Body(level + 1, 1);
        }
        Add(level, "End If");
        break;
      case 1:
        Add(level, "For i = 1 To 10" + TrailingComment());
        Body(level + 1, 1 + Pick(2));
        Add(level, "Next i");
        break;
      case 2:
        Add(level, "Do While x < 10");
        Body(level + 1, 1 + Pick(2));
        Add(level, "Loop");
        break;
      case 3:
        Add(level, "With ws");
        Body(level + 1, 1);
        Add(level, "End With");
        break;
      case 4:
        Add(level, "Select Case x");
        // A Case line with a statement after a colon, followed by a body two levels in.
        Add(level + 1, "Case 1, 2: y = 0");
        Body(level + 2, 1);
        Add(level + 1, "Case Else");
        Body(level + 2, 1);
        Add(level, "End Select");
        break;
      default:
        Add(level, "While n < 3");
        // The While body is always a single simple statement.
        Simple(level + 1);
        Add(level, "Wend");
        break;
    }
  }

  void Simple(int level) {
    // Cases 0 to 22 are listed; 23 falls to default.
    switch (Pick(24)) {
      case 0: Add(level, "x = x + 1" + TrailingComment()); break;
      case 1: Add(level, "s = \"Time: 10:30 - it's late\"" + TrailingComment()); break;
      case 2: Add(level, "s = \"He said \"\"Hi: there\"\"\" & s"); break;
      case 3:
        Add(level, "MsgBox Prompt:=\"保存しました: OK\", Buttons:=vbOKOnly, Title:=\"確認\"");
        break;
      case 4: Add(level, "d = #1/2/2001 10:30:00 AM#" + TrailingComment()); break;
      case 5: Add(level, "Debug.Print \"a: \"; a, b"); break;
      case 6: Add(level, "Call 集計処理(合計, \"部門: A\")"); break;
      case 7: Add(level, "If x > 0 Then y = 1: z = 2 Else y = 0" + TrailingComment()); break;
      case 8: Add(level, "If s = \"a:b\" Then Exit Sub"); break;
      case 9: Add(level, "a = 1: b = 2" + TrailingComment()); break;
      case 10: Add(level, "x = 1 ' it's a \"note\": ok"); break;
      case 11: Add(level, "Set rng = ws.Range(\"A1:B2\")"); break;
      case 12: Add(level, "result$ = Left$(t$, 3) & \"'\" & n%"); break;
      case 13: Add(level, "Rem old style: with a colon"); break;
      case 14: Add(level, "s = s & \"It's \" & CStr(n) & \" o'clock\""); break;
      case 15:
        Add(level, "x = 1 + _");
        Add(level + 1, "2 + _");
        Add(level + 1, "3" + TrailingComment());
        break;
      case 16:
        Add(level,
            "msg = \"The figures for this department: please check them\" & a & \" and \" & b "
            "& \" with the department head before Friday, it's urgent\"" +
                TrailingComment());
        break;
      case 17:
        Add(level,
            "Call WriteLine(ws, r, \"部門\", 合計, 件数, #12/31/2024#, Format$(合計, \"#,##0\"), "
            "vbNullString, True, \"a, b\")");
        break;
      case 18:
        Add(level, Pick({"' it's a comment with \"quotes\": and a colon", "'' 二重の注釈",
                         "' 合計を計算する: x = 1"}));
        break;
      case 19:
        Add(level, "' a long comment that goes on _");
        Add(level, "  in the next line, it's still comment");
        break;
      case 20: Add(level, "ws.Cells(r, 1).Value = [A1].Value: v = Array(1, 2, 3)"); break;
      case 21: Add(level, "If n > 0 Then GoTo Retry"); break;
      case 22: Add(level, "合計 = 合計 + 金額 * 1.08#: 件数 = 件数 + 1"); break;
      default:
        Add(level, "y = IIf(x > 0, \"plus: \", \"minus, 'neg'\") & Space$(2)" + TrailingComment());
        break;
    }
  }

  std::uint64_t state_;
  std::vector<std::string> out_;
};

}  // namespace

// A fresh Generator per call, so the same seed gives the same lines.
std::vector<std::string> GenerateModuleCode(std::uint64_t seed) { return Generator(seed).Module(); }

std::string GenerateModuleFile(std::uint64_t seed, const std::string& name) {
  // The header line comes first; each code line then gets CR LF.
  std::string out = "Attribute VB_Name = \"" + name + "\"\r\n";
  for (const std::string& line : GenerateModuleCode(seed)) out += line + "\r\n";
  return out;
}

}  // namespace trevalo::testing
