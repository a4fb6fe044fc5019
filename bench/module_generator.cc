// Generates realistic, unformatted VBA modules for the benchmarks.
#include "module_generator.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/encoding.h"

namespace trevalo::bench {

namespace {

// A small deterministic generator: the same seed gives the same module on
// every machine and every run.
class Random {
 public:
  // The seed is multiplied and offset in wrapping 32-bit unsigned arithmetic before it is widened
  // to the 64-bit state.
  explicit Random(unsigned seed) : state_(seed * 2654435761u + 12345u) {}
  unsigned Next() {
    // A linear congruential step that wraps modulo 2^64; the value returned is the top 31 bits of
    // the new state.
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>(state_ >> 33);
  }
  // n must be positive, and the result lies in 0..n-1; for example, Below(5) - 2 in Indent gives
  // -2..2.
  int Below(int n) { return static_cast<int>(Next() % static_cast<unsigned>(n)); }
  // Chance(30) holds when Below(100) is 0 to 29, so percent is the share of the 100 equally likely
  // values.
  bool Chance(int percent) { return Below(100) < percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& v) { return v[Below(static_cast<int>(v.size()))]; }

 private:
  std::uint64_t state_;
};

const std::vector<std::string> kVars = {"i",     "j",      "k",       "total",  "count",
                                        "name",  "msg",    "rowIdx",  "amount", "price",
                                        "qty",   "result", "buf",     "flag",   "sheetName",
                                        "rate",  "tmp",    "lastRow", "key",    "value"};
const std::vector<std::string> kTypes = {"Long",    "String",  "Integer", "Double",
                                         "Boolean", "Variant", "Currency", "Object",
                                         "Date",    "Range"};
const std::vector<std::string> kJapanese = {
    "合計を計算する",         "入力値を確認します",         "ここで表を更新",
    "顧客名を取得（全角文字を含む）", "エラー時は処理を中断する", "税込み金額に変換",
    "行を一つずつ処理する",   "シート名は定数で管理",       "次の行へ",
    "①から⑳までの番号を振る"};
const std::vector<std::string> kEnglish = {
    "keep the running total",  "skip empty rows",      "see the invoice layout",
    "TODO: handle Nothing",    "don't touch the header", "rate is a percentage",
    "customer's own reference", "wrap at the last column"};

class Writer {
 public:
  // Every random choice goes through this one generator, so the order of calls fixes the output.
  // Adding, removing or reordering a call changes everything generated after it.
  Writer(unsigned seed) : rnd_(seed) {}

  void Line(const std::string& text) { lines_.push_back(text); }
  std::string Indent(int level) {
    // Unformatted code: indentation roughly right, often off.
    int n = level * 4 + (rnd_.Chance(30) ? rnd_.Below(5) - 2 : 0);
    // Level 1 gives 4 spaces, or 2 to 6 with a 30% chance; a negative count at level 0 is clamped
    // to no indentation.
    return std::string(n > 0 ? n : 0, ' ');
  }
  std::string Comment() {
    return rnd_.Chance(50) ? "' " + rnd_.Pick(kJapanese) : "' " + rnd_.Pick(kEnglish);
  }
  std::string Var() { return rnd_.Pick(kVars); }
  std::string Expr() {
    switch (rnd_.Below(6)) {
      case 0: return Var() + " + " + std::to_string(rnd_.Below(100));
      case 1: return Var() + " * 1.08";
      case 2: return "CStr(" + Var() + ") & \"件\"";
      case 3: return "Len(" + Var() + ")";
      case 4: return "\"It's: \" & " + Var();
      default: return std::to_string(rnd_.Below(1000));
    }
  }
  std::string Cond() {
    switch (rnd_.Below(4)) {
      case 0: return Var() + " > " + std::to_string(rnd_.Below(50));
      case 1: return Var() + " = \"\"";
      case 2: return "Not " + Var() + " Is Nothing";
      default: return Var() + " <= " + Var() + " And " + Var() + " <> 0";
    }
  }

  // One statement or block at `level`, nesting at most `depth` more levels.
  void Statement(int level, int depth) {
    // With no depth left, only cases 0 to 10 can be picked, and none of them nests a block, which
    // ends the recursion. With depth, cases 11 to 17 add blocks, and 18 and 19 fall to the default
    // Call line.
    int pick = rnd_.Below(depth > 0 ? 20 : 11);
    std::string ind = Indent(level);
    switch (pick) {
      case 0:
      case 1:
        Line(ind + Var() + " = " + Expr());
        break;
      case 2:
        Line(ind + Var() + " = " + Expr() + " " + Comment());
        break;
      case 3:  // a long statement for the line-break pass
        Line(ind + "result = Format$(" + Var() + ", \"000000\") & \" - \" & " + Var() +
             " & \" - \" & CStr(" + Var() + ") & \" / \" & Application.WorksheetFunction.Sum(" +
             Var() + ", " + Var() + ")");
        break;
      case 4:  // statements joined by colons
        // The last assignment's string holds a colon that is not a statement separator.
        Line(ind + Var() + " = 0: " + Var() + " = " + Expr() + ": " + Var() + " = \"a:b\"");
        break;
      case 5:
        Line(ind + Comment());
        break;
      case 6:
        // Blank lines get no indentation.
        Line("");
        break;
      case 7:  // a statement already continued
        Line(ind + "msg = \"合計: \" & CStr(total) & _");
        Line(ind + "      \" 件数: \" & CStr(count)");
        break;
      case 8:
        Line(ind + "If " + Cond() + " Then " + Var() + " = " + Expr());
        break;
      case 9:
        Line(ind + "Debug.Print \"" + rnd_.Pick(kJapanese) + "\", " + Var() + " ' " +
             rnd_.Pick(kEnglish));
        break;
      case 10:
        // The "2" suffix gives a name that is not in kVars.
        Line(ind + "Dim " + Var() + "2 As " + rnd_.Pick(kTypes));
        break;
      case 11:
      case 12: {
        // Each branch body nests one level deeper with one less depth. ElseIf appears with a 40%
        // chance and Else with 50%, independently of each other.
        Line(ind + "If " + Cond() + " Then" + (rnd_.Chance(30) ? " " + Comment() : ""));
        Block(level + 1, depth - 1);
        if (rnd_.Chance(40)) {
          Line(ind + "ElseIf " + Cond() + " Then");
          Block(level + 1, depth - 1);
        }
        if (rnd_.Chance(50)) {
          Line(ind + "Else");
          Block(level + 1, depth - 1);
        }
        Line(ind + "End If");
        break;
      }
      case 13: {
        Line(ind + "Select Case " + Var());
        // Two to four numbered Case lines, then Case Else; each body sits two levels in, one below
        // its Case line.
        int cases = 2 + rnd_.Below(3);
        for (int c = 0; c < cases; ++c) {
          Line(Indent(level + 1) + "Case " + std::to_string(c) +
               (rnd_.Chance(30) ? ", " + std::to_string(c + 10) : ""));
          Block(level + 2, depth - 1);
        }
        Line(Indent(level + 1) + "Case Else");
        Block(level + 2, depth - 1);
        Line(ind + "End Select");
        break;
      }
      case 14:
      case 15: {
        std::string v = Var();
        // The loop variable is kept so that Next names the same one.
        Line(ind + "For " + v + " = 1 To " + Var());
        Block(level + 1, depth - 1);
        Line(ind + "Next " + v);
        break;
      }
      case 16:
        Line(ind + "Do While " + Cond());
        Block(level + 1, depth - 1);
        Line(ind + "Loop");
        break;
      case 17:
        Line(ind + "With ThisWorkbook.Worksheets(\"集計\")");
        // The member line is always written first, so every With block holds at least one line
        // starting with a dot.
        Line(Indent(level + 1) + ".Range(\"A1\").Value = " + Expr());
        Block(level + 1, depth - 1);
        Line(ind + "End With");
        break;
      default:
        Line(ind + "Call Helper" + std::to_string(rnd_.Below(9)) + "(" + Var() + ", " + Var() +
             ")");
        break;
    }
  }

  void Block(int level, int depth) {
    // One to four statements, each of which may nest further while depth lasts.
    int n = 1 + rnd_.Below(4);
    for (int s = 0; s < n; ++s) Statement(level, depth);
  }

  void DimList() {
    int n = 1 + rnd_.Below(3);
    for (int d = 0; d < n; ++d) {
      std::string line = Indent(1) + "Dim ";
      int vars = 1 + rnd_.Below(4);
      for (int v = 0; v < vars; ++v) {
        if (v > 0) line += ", ";
        // A name joins a pool name with the Dim line and the position on it; "total01" is the
        // second variable on the first Dim line.
        line += Var() + std::to_string(d) + std::to_string(v);
        if (rnd_.Chance(80)) line += " As " + rnd_.Pick(kTypes);
      }
      if (rnd_.Chance(25)) line += " " + Comment();
      Line(line);
    }
  }

  // One procedure; `min_lines` > 0 keeps adding statements until it has that
  // many lines.
  void Procedure(const std::string& proc, long min_lines) {
    // Counted from before the optional leading comments, so those comments, the header and the Dim
    // lines all count towards min_lines.
    const std::size_t before = lines_.size();
    if (rnd_.Chance(70)) {
      Line("' " + proc + ": " + rnd_.Pick(kJapanese));
      if (rnd_.Chance(50)) Line("' " + rnd_.Pick(kEnglish));
    }
    std::string scope = rnd_.Chance(60) ? "Public " : "Private ";
    std::string end;
    // Five equal cases: a Sub with parameters is twice as likely (cases 0 and 1), then Function,
    // Property Get, and a Sub without parameters.
    switch (rnd_.Below(5)) {
      case 0:
      case 1:
        Line(scope + "Sub " + proc + "(ByVal sheetName As String, Optional ByVal startRow As Long = 2, Optional ByVal verbose As Boolean = False)");
        end = "End Sub";
        break;
      case 2:
        Line(scope + "Function " + proc + "(ByVal customerId As Long, ByRef items() As Variant) As Currency");
        end = "End Function";
        break;
      case 3:
        Line(scope + "Property Get " + proc + "() As String");
        end = "End Property";
        break;
      default:
        Line(scope + "Sub " + proc + "()");
        end = "End Sub";
        break;
    }
    DimList();
    if (rnd_.Chance(50)) Line("");
    long body = 0;
    // The loop runs at least once, so a procedure with min_lines 0 still gets one block. With
    // min_lines 900, blocks are added until the count reaches 900, then End and a blank line
    // follow, giving at least 902 lines.
    do {
      Block(1, 3);
      body = static_cast<long>(lines_.size() - before);
    } while (body < min_lines);
    Line(end);
    Line("");
  }

  void Declarations(const std::string& name) {
    // Fifteen fixed lines, the same in every module: a comment, Option Explicit, a constant,
    // module variables, a Declare, a Type and an Enum.
    Line("' " + name + ": ベンチマーク用に生成したモジュール");
    Line("Option Explicit");
    Line("");
    Line("Private Const MAX_ROWS As Long = 1000 ' 最大行数");
    Line("Private m_count As Long, m_name As String, m_total As Currency");
    Line("Private Declare Function GetTickCount Lib \"kernel32\" () As Long");
    Line("Private Type OrderItem");
    Line("    Name As String");
    Line("    Qty As Long");
    Line("End Type");
    Line("Public Enum OrderMode");
    Line("    ModeRead = 1");
    Line("    ModeWrite = 2");
    Line("End Enum");
    Line("");
  }

  std::vector<std::string> lines_;
  Random rnd_;
};

GeneratedModule Finish(const std::string& name, const Writer& w) {
  GeneratedModule m;
  m.name = name;
  // The VB_Name attribute comes first, and every line, the last included, ends in CR LF.
  // code_lines leaves the attribute out, so 1015 generated lines give code_lines 1015 and a file
  // of 1016 lines.
  m.utf8 = "Attribute VB_Name = \"" + name + "\"\r\n";
  for (const std::string& l : w.lines_) m.utf8 += l + "\r\n";
  m.code_lines = static_cast<long>(w.lines_.size());
  return m;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Throws when the file cannot be opened; reading in binary mode keeps the line ends as stored.
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the value of `key` in the first section (UserSection) of the text.
void SetKey(std::string& ini, const std::string& key, const std::string& value) {
  // The key must start a line. find takes the first match, so a key repeated in later sections is
  // changed only in the first.
  std::size_t p = ini.find("\n" + key + "=");
  if (p == std::string::npos) throw std::runtime_error("settings key missing: " + key);
  // Skips the newline, the key and the "=": in "\noptCMoff=x\r\n", p lands on x, end lands on the
  // CR, and only x is replaced.
  p += 1 + key.size() + 1;
  std::size_t end = ini.find_first_of("\r\n", p);
  // When no line end follows the value, end is npos and replace takes everything to the end of the
  // text.
  ini.replace(p, end - p, value);
}

}  // namespace

GeneratedModule GenerateModule(const std::string& name, long lines, unsigned seed) {
  Writer w(seed);
  w.Declarations(name);
  // Whole procedures are added until the count, declarations included, reaches `lines`. A module
  // therefore usually runs past the requested size by part of its last procedure.
  for (int p = 1; static_cast<long>(w.lines_.size()) < lines; ++p) {
    w.Procedure("Proc" + std::to_string(p), 0);
  }
  return Finish(name, w);
}

GeneratedModule GenerateModuleWithBigProcedure(const std::string& name, long lines,
                                               long proc_lines, const std::string& big,
                                               unsigned seed) {
  Writer w(seed);
  w.Declarations(name);
  const long before = (lines - proc_lines) / 2;
  int p = 1;
  while (static_cast<long>(w.lines_.size()) < before) w.Procedure("Proc" + std::to_string(p++), 0);
  w.Procedure(big, proc_lines);
  while (static_cast<long>(w.lines_.size()) < lines) w.Procedure("Proc" + std::to_string(p++), 0);
  return Finish(name, w);
}

std::string FileBytes(const GeneratedModule& module) {
  // Converts the UTF-8 text to code page 932 bytes, the form in which the module files are
  // written.
  return Encode(module.utf8, Encoding{Encoding::Kind::kLegacy, 932, false});
}

std::string FactorySettings(const std::string& source_dir) {
  return ReadFile(source_dir + "/data/trevalo.ini");
}

std::string AllOptionsSettings(const std::string& source_dir) {
  std::string ini = FactorySettings(source_dir);
  // Each SetKey throws if the factory file lacks the key, so a renamed key stops generation
  // instead of giving a file equal to the factory settings.
  SetKey(ini, "optCRprc1", "optCRprc1_hikisu");
  SetKey(ini, "optCRoth", "optCRoth_all");
  SetKey(ini, "chkCM_del", "True");
  SetKey(ini, "optCMon", "optCMon_up");
  SetKey(ini, "optCMoff", "optCMoff_const");
  SetKey(ini, "cboCMoff_num", "4");
  SetKey(ini, "chkOTdim_cr", "True");
  SetKey(ini, "chkOTdim_as", "True");
  SetKey(ini, "chkOTsplit", "True");
  SetKey(ini, "chkOTnullRow", "True");
  return ini;
}

}  // namespace trevalo::bench
