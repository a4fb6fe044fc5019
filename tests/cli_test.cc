// The trevalo program run as a user runs it: every command through the real
// executable, in a private folder with its own temporary folder and home, the
// clock pinned, and the output, the exit status and the files checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "formatter/meaning_check.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "testing/process.h"
#include "testing/test_files.h"
#include "testing/render_check.h"
#include "testing/vba_generator.h"

namespace {

namespace fs = std::filesystem;

const std::string kBinary = TREVALO_BINARY;
// The same program with a pass that harms code on purpose (tests/damaging_main.cc).
const std::string kDamaging = TREVALO_DAMAGING_BINARY;
const std::string kSourceDir = TREVALO_SOURCE_DIR;
const std::string kExample = kSourceDir + "/examples/Budget";

// 2001-02-03 14:05 UTC, the clock of every run.
constexpr const char* kEpoch = "981209100";

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << p;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << "cannot write " << p;
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
  return s;
}

std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> lines;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

// The shipped settings file with some UserSection values changed.
std::string SettingsWith(const std::map<std::string, std::string>& values) {
  std::string ini = ReadFile(kSourceDir + "/data/trevalo.ini");
  const std::size_t defaults = ini.find("[DefaultSection]");
  std::string user = ini.substr(0, defaults);
  for (const auto& [key, value] : values) {
    const std::size_t at = user.find("\n" + key + "=");
    EXPECT_NE(at, std::string::npos) << key;
    const std::size_t start = at + key.size() + 2;
    const std::size_t end = user.find_first_of("\r\n", start);
    user.replace(start, end - start, value);
  }
  return user + ini.substr(defaults);
}

// Every option switched on, in two ways for the option groups.
const std::map<std::string, std::string> kAllOnMoveUp = {{"cboCR", "60"},
                                                         {"optCRprc1", "optCRprc1_hikisu"},
                                                         {"optCRoth", "optCRoth_all"},
                                                         {"chkCM_del", "False"},
                                                         {"optCMon", "optCMon_up"},
                                                         {"optCMoff", "optCMoff_up"},
                                                         {"cboCMoff_num", "2"},
                                                         {"chkOTdim_cr", "True"},
                                                         {"chkOTdim_as", "True"},
                                                         {"chkOTsplit", "True"},
                                                         {"cboOTind_num", "2"},
                                                         {"chkOTnullRow", "True"}};
const std::map<std::string, std::string> kAllOnDeleteComments = {
    {"cboCR", "40"},        {"optCRprc1", "optCRprc1_oth"}, {"optCRoth", "optCRoth_select"},
    {"chkCM_del", "True"},  {"optCMon", "optCMon_down"},    {"optCMoff", "optCMoff_const"},
    {"cboCMoff_num", "10"}, {"chkOTdim_cr", "True"},        {"chkOTdim_as", "True"},
    {"chkOTsplit", "True"}, {"cboOTind_num", "3"},          {"chkOTnullRow", "True"}};

// The entries of a settings file's UserSection.
std::vector<std::string> UserSection(const fs::path& ini) {
  return trevalo::profile::ReadSection(ini.string(), "UserSection", 32000).entries;
}

struct Result {
  int status = -1;
  std::string out, err;
};

class CliTest : public ::testing::Test {
 public:
  void SetUp() override {
    root_ = trevalo::files::NativePath(trevalo::testing::MakeTempDir("trevalo-cli-"));
    for (const char* d : {"work", "tmp", "home"}) fs::create_directory(root_ / d);
    fs::permissions(root_ / "tmp", fs::perms::owner_all);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // The working folder of every run; relative paths below are inside it.
  fs::path Work(const std::string& rel = "") const {
    return rel.empty() ? root_ / "work" : root_ / "work" / rel;
  }
  fs::path Tmp() const { return root_ / "tmp"; }

  std::string Read(const std::string& rel) const { return ReadFile(Work(rel)); }
  void Write(const std::string& rel, const std::string& bytes) const {
    fs::create_directories(Work(rel).parent_path());
    WriteFile(Work(rel), bytes);
  }

  // A copy of the bundled example project, as folder `rel`.
  void CopyExample(const std::string& rel) const {
    fs::copy(kExample, Work(rel), fs::copy_options::recursive);
  }
  std::map<std::string, std::string> Files(const std::string& rel) const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(Work(rel))) {
      files[e.path().filename().string()] = ReadFile(e.path());
    }
    return files;
  }

  // Runs `program` (the trevalo binary unless given) with `args` in the
  // working folder, `input` on stdin, and a clean environment: private
  // TMPDIR and HOME, the clock pinned, UTC, no TREVALO_* variable; `env`
  // sets (or, with nullopt, removes) more.
  Result Run(const std::vector<std::string>& args, const std::string& input = "",
             const std::map<std::string, std::optional<std::string>>& env = {},
             const std::string& program = kBinary, long long file_size_limit = -1) const {
    trevalo::testing::ProcessOptions o;
    o.program = program;
    o.args = args;
    o.input = input;
    o.work_dir = Work().string();
    o.scratch_dir = root_.string();
    o.file_size_limit = file_size_limit;
    o.env = {{"TMPDIR", Tmp().string()},
             {"HOME", (root_ / "home").string()},
             {"XDG_CONFIG_HOME", std::nullopt},
#ifdef _WIN32
             // The registry stand-in's folder, where HOME puts it on Linux.
             {"APPDATA", (root_ / "home/.config").string()},
#endif
             {"SOURCE_DATE_EPOCH", kEpoch},
             {"TZ", "UTC"},
             {"TREVALO_HOME", std::nullopt},
             {"TREVALO_CODEPAGE", std::nullopt},
             {"TREVALO_RENDER", std::nullopt}};
    for (const auto& [k, v] : env) o.env[k] = v;
    const trevalo::testing::ProcessResult p = trevalo::testing::RunProcess(o);
    Result r;
    if (!p.started) {
      r.err = "cannot start " + program;
      return r;
    }
    r.status = p.status;
    r.out = p.out;
    r.err = p.err;
    return r;
  }

  fs::path root_;
};

std::string Describe(const Result& r) {
  return "exit " + std::to_string(r.status) + "\nstdout:\n" + r.out + "\nstderr:\n" + r.err;
}

// ---------------------------------------------------------------- format --

// The format tests run with one worker and with two: what the command
// prints, writes and exits with must not depend on it.
class FormatTest : public CliTest, public ::testing::WithParamInterface<int> {
 public:
  Result Run(std::vector<std::string> args, const std::string& input = "",
             const std::map<std::string, std::optional<std::string>>& env = {},
             const std::string& program = kBinary, long long file_size_limit = -1) const {
    if (!args.empty() && args[0] == "format" &&
        std::find(args.begin(), args.end(), "-j") == args.end()) {
      args.insert(args.begin() + 1, {"-j", std::to_string(GetParam())});
    }
    return CliTest::Run(args, input, env, program, file_size_limit);
  }
};

INSTANTIATE_TEST_SUITE_P(Workers, FormatTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return "j" + std::to_string(i.param);
                         });

// A small module in its UTF-8 / LF form; the encoding cases below make the
// other forms from it.
const std::string kEncodingModule =
    "Attribute VB_Name = \"Enc\"\n"
    "Option Explicit\n"
    "' 合計\n"
    "Sub Total(ByVal x As Long)\n"
    "If x > 0 Then\n"
    "MsgBox \"合計\" ' 表示\n"
    "End If\n"
    "End Sub\n";

const trevalo::Encoding kCp932{trevalo::Encoding::Kind::kLegacy, 932, false};

// CP932 for the Japanese of that module; the second byte of 表示 is "\".
std::string ToCp932(const std::string& utf8) {
  return ReplaceAll(ReplaceAll(utf8, "合計", "\x8d\x87\x8c\x76"), "表示", "\x95\x5c\x8e\xa6");
}

// Every file comes back in its own encoding and line endings, from a file,
// from stdin and rewritten in place; the Japanese (in CP932 one of its bytes
// is a backslash) is untouched.
TEST_P(FormatTest, FormatKeepsEachFilesEncodingAndLineEndings) {
  Write("ref.bas", kEncodingModule);
  const Result ref = Run({"format", "ref.bas"});
  ASSERT_EQ(ref.status, 0) << Describe(ref);
  ASSERT_NE(ref.out.find("\n    If x > 0 Then\n        MsgBox \"合計\""), std::string::npos)
      << ref.out;
  ASSERT_EQ(ref.out.find('\r'), std::string::npos);

  const struct {
    const char* label;
    bool cp932;
    const char* eol;
    const char* bom;
  } cases[] = {
      {"cp932 crlf", true, "\r\n", ""},
      {"cp932 lf", true, "\n", ""},
      {"utf-8 crlf", false, "\r\n", ""},
      {"utf-8 with bom, crlf", false, "\r\n", "\xEF\xBB\xBF"},
  };
  for (const auto& c : cases) {
    auto shape = [&](const std::string& utf8_lf) {
      const std::string t = c.cp932 ? ToCp932(utf8_lf) : utf8_lf;
      return c.bom + ReplaceAll(t, "\n", c.eol);
    };
    const std::string input = shape(kEncodingModule), expected = shape(ref.out);
    Write("enc.bas", input);

    const Result from_file = Run({"format", "enc.bas"});
    EXPECT_EQ(from_file.status, 0) << c.label << Describe(from_file);
    EXPECT_EQ(from_file.out, expected) << c.label;

    const Result from_stdin = Run({"format"}, input);
    EXPECT_EQ(from_stdin.out, expected) << c.label;
    EXPECT_EQ(Run({"format", "-"}, input).out, expected) << c.label;

    const Result in_place = Run({"format", "-i", "enc.bas"});
    EXPECT_EQ(in_place.status, 0) << c.label << Describe(in_place);
    EXPECT_EQ(in_place.out, "") << c.label;
    EXPECT_EQ(Read("enc.bas"), expected) << c.label;
  }
}

// Japanese folder and file names pass through the arguments, the file system
// and the messages unchanged (on Windows: whatever the system's code page).
TEST_F(CliTest, JapaneseFolderAndFileNames) {
  const fs::path folder = Work() / trevalo::files::NativePath("予算 2024");
  fs::copy(kExample, folder, fs::copy_options::recursive);
  const fs::path module = folder / trevalo::files::NativePath("集計.bas");
  WriteFile(module, "Attribute VB_Name = \"Total\"\r\nSub A()\r\nx = 1\r\nEnd Sub\r\n");

  Result r = Run({"format", "-i", "予算 2024/集計.bas"});
  ASSERT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(ReadFile(module), "Attribute VB_Name = \"Total\"\r\nSub A()\r\n    x = 1\r\nEnd Sub\r\n");

  r = Run({"list", "procedures", "--scope", "project", "予算 2024"});
  ASSERT_EQ(r.status, 0) << Describe(r);
  EXPECT_NE(r.out.find("Total\t"), std::string::npos) << r.out;

  r = Run({"format", "予算 2024/無い.bas"});
  EXPECT_EQ(r.status, 2) << Describe(r);
  EXPECT_NE(r.err.find("cannot read 予算 2024/無い.bas"), std::string::npos) << r.err;
}

// The example project end to end: --check lists exactly the files that would
// change and exits 1; -i rewrites them (form data and file modes untouched);
// afterwards --check exits 0 and format changes nothing.
TEST_P(FormatTest, CheckInPlaceAndCheckAgain) {
  CopyExample("P");
  Write("P/Done.bas", "Attribute VB_Name = \"Done\"\r\nSub A()\r\n    x = 1\r\nEnd Sub\r\n");
#ifndef _WIN32  // Windows files have no mode bits
  fs::permissions(Work("P/Budget.bas"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  const auto before = Files("P");
  const std::vector<std::string> files = {"P/Budget.bas", "P/Invoice.cls", "P/frmEntry.frm",
                                          "P/Done.bas"};
  auto args = [&](std::vector<std::string> a) {
    a.insert(a.end(), files.begin(), files.end());
    return a;
  };

  const Result check = Run(args({"format", "--check"}));
  EXPECT_EQ(check.status, 1) << Describe(check);
  EXPECT_EQ(check.out, "P/Budget.bas\nP/Invoice.cls\nP/frmEntry.frm\n");
  EXPECT_EQ(check.err,
            "trevalo: 3 files would be reformatted, 1 file would be left unchanged, 0 files "
            "failed\n");
  EXPECT_EQ(Files("P"), before) << "--check changed a file";

  const Result formatted = Run(args({"format"}));
  const Result in_place = Run(args({"format", "-i"}));
  EXPECT_EQ(in_place.status, 0) << Describe(in_place);
  EXPECT_EQ(in_place.out, "");
  EXPECT_EQ(in_place.err, "trevalo: 3 files reformatted, 1 file left unchanged, 0 files failed\n");
  EXPECT_EQ(
      Read("P/Budget.bas") + Read("P/Invoice.cls") + Read("P/frmEntry.frm") + Read("P/Done.bas"),
      formatted.out);
  EXPECT_EQ(Read("P/frmEntry.frx"), before.at("frmEntry.frx"));
  EXPECT_EQ(Read("P/Done.bas"), before.at("Done.bas"));
#ifndef _WIN32
  EXPECT_EQ(fs::status(Work("P/Budget.bas")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif

  const Result again = Run(args({"format", "--check", "-q"}));
  EXPECT_EQ(again.status, 0) << Describe(again);
  EXPECT_EQ(again.out + again.err, "");
  EXPECT_EQ(Run(args({"format"})).out, formatted.out);
}

TEST_P(FormatTest, DiffPrintsAUnifiedDiffAndChangesNothing) {
  const std::string module = "Attribute VB_Name = \"D\"\nSub A()\nx = 1\nEnd Sub\n";
  Write("d.bas", module);
  Write("done.bas", "Attribute VB_Name = \"E\"\nSub A()\n    x = 1\nEnd Sub\n");
  const Result r = Run({"format", "--diff", "d.bas", "done.bas"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out,
            "--- d.bas\n+++ d.bas\n@@ -1,4 +1,4 @@\n"
            " Attribute VB_Name = \"D\"\n Sub A()\n-x = 1\n+    x = 1\n End Sub\n");
  EXPECT_EQ(Read("d.bas"), module);
}

// --line counts the file's lines, header and hidden attribute lines
// included: only the procedure holding that line is formatted; a line in the
// header, the declarations or past the end changes nothing.
TEST_P(FormatTest, LineFormatsOnlyTheProcedureHoldingIt) {
  const std::string module =
      "VERSION 1.0 CLASS\r\n"                     // 1
      "BEGIN\r\n"                                 // 2
      "  MultiUse = -1  'True\r\n"                // 3
      "END\r\n"                                   // 4
      "Attribute VB_Name = \"C\"\r\n"             // 5
      "Attribute VB_GlobalNameSpace = False\r\n"  // 6
      "Attribute VB_Creatable = False\r\n"        // 7
      "Attribute VB_PredeclaredId = False\r\n"    // 8
      "Attribute VB_Exposed = False\r\n"          // 9
      "Option Explicit\r\n"                       // 10
      "Private m_x As Long\r\n"                   // 11
      "\r\n"                                      // 12
      "' first\r\n"                               // 13
      "Public Property Get X() As Long\r\n"       // 14
      "Attribute X.VB_UserMemId = 0\r\n"          // 15
      "X = m_x\r\n"                               // 16
      "End Property\r\n"                          // 17
      "Public Sub Reset()\r\n"                    // 18
      "m_x = 0\r\n"                               // 19
      "End Sub\r\n";                              // 20
  Write("c.cls", module);
  const std::string first = ReplaceAll(module, "\r\nX = m_x", "\r\n    X = m_x");
  const std::string second = ReplaceAll(module, "\r\nm_x = 0", "\r\n    m_x = 0");
  // The blank line after the declarations belongs to the first procedure.
  const struct {
    long line;
    const std::string& expected;
  } cases[] = {{1, module}, {9, module}, {11, module}, {12, first},  {13, first},  {15, first},
               {16, first}, {17, first}, {18, second}, {20, second}, {21, module}, {500, module}};
  for (const auto& c : cases) {
    const Result r = Run({"format", "--line", std::to_string(c.line), "c.cls"});
    EXPECT_EQ(r.status, 0) << c.line << Describe(r);
    EXPECT_EQ(r.out, c.expected) << "--line " << c.line;
  }
}

// Without --line every procedure is formatted, top to bottom; the second of
// two procedures of one name and kind is one the locator does not place: it
// is left as it is and the walk goes on after it.
TEST_P(FormatTest, EveryProcedureButAnUnplacedDuplicate) {
  Write("m.bas",
        "Attribute VB_Name = \"M\"\nSub A()\nx = 1\nEnd Sub\nSub A()\ny = 1\nEnd Sub\n"
        "Property Get A()\nz = 1\nEnd Property\nSub B()\nw = 1\nEnd Sub\n");
  const Result r = Run({"format", "m.bas"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out,
            "Attribute VB_Name = \"M\"\nSub A()\n    x = 1\nEnd Sub\nSub A()\ny = 1\nEnd Sub\n"
            "Property Get A()\n    z = 1\nEnd Property\nSub B()\n    w = 1\nEnd Sub\n");
}

// Code for 32- and 64-bit Office: one procedure declared once per #If
// branch, each branch with its own Dim, around one body. The body is
// formatted as the procedure's, and the list marks the Dims of both branches
// used by it.
TEST_F(CliTest, ProcedureDeclaredInIfBranchesFormatsAndListsAsOne) {
  const std::string module =
      "Attribute VB_Name = \"Api\"\r\nOption Explicit\r\n#If VBA7 Then\r\n"
      "Private Function Handle(ByVal w As LongPtr) As LongPtr\r\nDim h As LongPtr\r\n#Else\r\n"
      "Private Function Handle(ByVal w As Long) As Long\r\nDim h As Long\r\n#End If\r\n"
      "If w <> 0 Then\r\nh = w\r\nEnd If\r\nHandle = h + 0\r\nEnd Function\r\n"
      "Sub After()\r\nDim n As Long\r\nEnd Sub\r\n";
  Write("P/Api.bas", module);
  const Result formatted = Run({"format", "P/Api.bas"});
  EXPECT_EQ(formatted.status, 0) << Describe(formatted);
  EXPECT_EQ(formatted.out,
            "Attribute VB_Name = \"Api\"\r\nOption Explicit\r\n#If VBA7 Then\r\n"
            "Private Function Handle(ByVal w As LongPtr) As LongPtr\r\n    Dim h As LongPtr\r\n"
            "    #Else\r\nPrivate Function Handle(ByVal w As Long) As Long\r\n    Dim h As Long\r\n"
            "    #End If\r\n    If w <> 0 Then\r\n        h = w\r\n    End If\r\n"
            "    Handle = h + 0\r\nEnd Function\r\nSub After()\r\n    Dim n As Long\r\nEnd Sub\r\n");
  // Each line of the procedure, the second declaration's too, is its own.
  const Result line = Run({"format", "--line", "8", "P/Api.bas"});
  EXPECT_EQ(line.status, 0) << Describe(line);
  EXPECT_EQ(line.out.substr(0, line.out.find("Sub After()")),
            formatted.out.substr(0, formatted.out.find("Sub After()")));

  const Result listed = Run({"list", "variables", "--scope", "module", "--at", "Api:1", "P"});
  EXPECT_EQ(listed.status, 0) << Describe(listed);
  EXPECT_EQ(listed.out,
            "ModuleName\tProcKind\tProcName\tVarName\tVarType\tUsed\t\r\n"
            "Api\t0\tHandle\th\tLongPtr\t使用\t\r\n"
            "Api\t0\tHandle\th\tLong\t使用\t\r\n"
            "Api\t0\tAfter\tn\tLong\t未使用\t\r\n");
  EXPECT_EQ(Read("P/Api.bas"), module);
}

// --pass runs single commands in the order given, all on one procedure
// before the next; a pass whose option is off does nothing; --once clicks
// once where a second round has work left (a line that the indentation made
// too long).
TEST_P(FormatTest, PassesAndOnce) {
  Write("on.ini", SettingsWith({{"chkOTsplit", "True"}, {"cboOTind_num", "2"}}));
  Write("s.bas",
        "Attribute VB_Name = \"S\"\nSub A()\nIf a Then\nx = 1: y = 2\nEnd If\nEnd Sub\n"
        "Sub B()\nz = 3: w = 4\n\nEnd Sub\n");
  const std::string long_call = "Call Report(\"" + std::string(54, 'x') + "\", a, b, c)";
  ASSERT_EQ(long_call.size(), 78u);
  Write("w.bas", "Attribute VB_Name = \"W\"\nSub A()\nIf a Then\nIf b Then\n" + long_call +
                     "\nEnd If\nEnd If\nEnd Sub\n");
  const struct {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{"--settings", "on.ini", "--pass", "split-statements", "--pass", "indent-keywords", "s.bas"},
       "Attribute VB_Name = \"S\"\nSub A()\n  If a Then\n    x = 1\n    y = 2\n  End If\nEnd Sub\n"
       "Sub B()\n  z = 3\n  w = 4\n  \nEnd Sub\n"},
      {{"--settings", "on.ini", "--pass", "indent-keywords", "s.bas"},
       "Attribute VB_Name = \"S\"\nSub A()\n  If a Then\n    x = 1: y = 2\n  End If\nEnd Sub\n"
       "Sub B()\n  z = 3: w = 4\n  \nEnd Sub\n"},
      // Factory settings: blank lines are kept, statements not split.
      {{"--pass", "delete-blank-lines", "--pass", "split-statements", "s.bas"},
       "Attribute VB_Name = \"S\"\nSub A()\nIf a Then\nx = 1: y = 2\nEnd If\nEnd Sub\n"
       "Sub B()\nz = 3: w = 4\n\nEnd Sub\n"},
      {{"--once", "w.bas"},
       "Attribute VB_Name = \"W\"\nSub A()\n    If a Then\n        If b Then\n            " +
           long_call + "\n        End If\n    End If\nEnd Sub\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"format"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args);
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_EQ(r.out, c.expected) << ::testing::PrintToString(c.args);
  }
  // Without --once the next round breaks the line that became too long.
  const Result rounds = Run({"format", "w.bas"});
  EXPECT_NE(rounds.out.find("            Call _\n"), std::string::npos) << rounds.out;
}

// The template comment goes in once per procedure, stamped with the pinned
// clock, however many rounds the other passes take; `format` takes no undo
// snapshot and leaves the undo store as it was.
TEST_P(FormatTest, TemplateCommentOnceAndUndoStoreUntouched) {
  const std::string store = "[ProjectX]\r\nkey_0=\"Sub A()\r\n";
  WriteFile(Tmp() / "TrevaloU.ini", store);
  Write("t.bas",
        "Attribute VB_Name = \"T\"\nSub A()\nx = 1\nEnd Sub\n"
        "Function B(a, _\nb)\nB = a\nEnd Function\n");
  const std::string stamp = "''概要：  -Last Update-2001/02/03-14:05";
  const Result r =
      Run({"format", "--pass", "template-comment", "--pass", "indent-keywords", "t.bas"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  // The file was ASCII: the editor reads it in its code page, and so the
  // comment is written in that code page.
  EXPECT_EQ(r.out, trevalo::Encode("Attribute VB_Name = \"T\"\nSub A()\n    " + stamp +
                                       "\n    x = 1\nEnd Sub\n" + "Function B(a, _\n    b)\n    " +
                                       stamp + "\n    B = a\nEnd Function\n",
                                   kCp932));
  EXPECT_EQ(ReadFile(Tmp() / "TrevaloU.ini"), store);
}

// The settings files the round trips below run with: the factory settings
// and every option on, in two ways for the option groups.
const char* const kSettingsFiles[] = {"factory.ini", "up.ini", "delete.ini"};

// Writes those settings files and a few generated modules; returns the
// modules' file names.
std::vector<std::string> WriteGeneratedModulesAndSettings(const CliTest& t) {
  t.Write("factory.ini", ReadFile(kSourceDir + "/data/trevalo.ini"));
  t.Write("up.ini", SettingsWith(kAllOnMoveUp));
  t.Write("delete.ini", SettingsWith(kAllOnDeleteComments));
  std::vector<std::string> generated;
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    const std::string name = "Gen" + std::to_string(seed);
    t.Write(name + ".bas", trevalo::testing::GenerateModuleFile(seed, name));
    generated.push_back(name + ".bas");
  }
  return generated;
}

// Every formatted file formats to itself, with the factory settings and with
// every option on: on the example and on generated modules, --check after -i
// exits 0.
TEST_P(FormatTest, FormattedFilesFormatToThemselves) {
  CopyExample("P");
  std::vector<std::string> files = {"P/Budget.bas", "P/Invoice.cls", "P/frmEntry.frm"};
  for (const std::string& g : WriteGeneratedModulesAndSettings(*this)) files.push_back(g);
  std::map<std::string, std::string> originals;
  for (const auto& f : files) originals[f] = Read(f);

  for (const std::string settings : kSettingsFiles) {
    for (const auto& [f, bytes] : originals) Write(f, bytes);
    std::vector<std::string> args = {"format", "--settings", settings, "-i"};
    args.insert(args.end(), files.begin(), files.end());
    const Result formatted = Run(args);
    ASSERT_EQ(formatted.status, 0) << settings << Describe(formatted);
    for (const auto& [f, bytes] : originals) {
      EXPECT_NE(Read(f), bytes) << settings << " left " << f << " as it was";
    }

    args[3] = "--check";
    const Result check = Run(args);
    EXPECT_EQ(check.status, 0) << settings << Describe(check);
    EXPECT_EQ(check.out, "") << settings;
  }
}

// Formatting through the command line keeps what the code does: the tokens
// of each generated module, layout aside, are the same after it, but for what
// the run-all passes exist to change.
TEST_P(FormatTest, FormattingKeepsWhatTheCodeDoes) {
  const std::vector<std::string> generated = WriteGeneratedModulesAndSettings(*this);
  auto code = [](const std::string& text) {
    std::vector<std::string> lines = SplitLines(text);
    lines.erase(lines.begin());  // the Attribute VB_Name header
    return lines;
  };
  for (const std::string settings : kSettingsFiles) {
    for (const std::string& f : generated) {
      // The passes start from the module as the editor stores it, which
      // means what the file means.
      const Result stored = Run({"format", "--pass", "none", f});
      ASSERT_EQ(stored.status, 0) << Describe(stored);
      const auto rendering = trevalo::testing::RenderingChangedMeaning(code(Read(f)), code(stored.out));
      EXPECT_FALSE(rendering) << f << ": " << *rendering;
      const Result formatted = Run({"format", "--settings", settings, f});
      ASSERT_EQ(formatted.status, 0) << settings << Describe(formatted);
      const auto difference =
          trevalo::MeaningDifference(code(stored.out), code(formatted.out),
                                     trevalo::RunAllChanges(UserSection(Work(settings))));
      EXPECT_FALSE(difference) << settings << " " << f << ": " << *difference;
    }
  }
}

// The editor stores lines as the VBA editor renders them; --render none and
// TREVALO_RENDER=none store them as written.
TEST_F(CliTest, RenderingSwitch) {
  const std::string messy =
      "Attribute VB_Name = \"Messy\"\r\noption explicit\r\n"
      "sub tally( byval n as long )\r\n\tdim t as double'total\r\n"
      "    t=n*2.0   ' doubled\r\n    if t=>1 then call report()\r\nend sub\r\n";
  const std::string rendered =
      "Attribute VB_Name = \"Messy\"\r\nOption Explicit\r\n"
      "Sub tally(ByVal n As Long)\r\n    Dim t As Double 'total\r\n"
      "    t = n * 2# ' doubled\r\n    If t >= 1 Then Call report\r\nEnd Sub\r\n";
  Write("Messy.bas", messy);
  Result r = Run({"format", "--pass", "none", "Messy.bas"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out, rendered);
  // What the editor already rendered comes back as it is.
  Write("Rendered.bas", rendered);
  r = Run({"format", "--pass", "none", "Rendered.bas"});
  EXPECT_EQ(r.out, rendered);
  // Off: byte for byte.
  r = Run({"format", "--pass", "none", "--render", "none", "Messy.bas"});
  EXPECT_EQ(r.out, messy);
  r = Run({"format", "--pass", "none", "Messy.bas"}, "", {{"TREVALO_RENDER", "none"}});
  EXPECT_EQ(r.out, messy);
  // The option wins over the environment.
  r = Run({"format", "--pass", "none", "--render", "vbe", "Messy.bas"}, "",
          {{"TREVALO_RENDER", "none"}});
  EXPECT_EQ(r.out, rendered);
  // A mode that is neither, from the option or the environment: bad usage.
  r = Run({"format", "--render", "word", "Messy.bas"});
  EXPECT_EQ(r.status, 2) << Describe(r);
  EXPECT_NE(r.err.find("--render"), std::string::npos) << r.err;
  r = Run({"format", "--pass", "none", "Messy.bas"}, "", {{"TREVALO_RENDER", "Vbe"}});
  EXPECT_EQ(r.status, 2) << Describe(r);
  EXPECT_NE(r.err.find("TREVALO_RENDER=Vbe"), std::string::npos) << r.err;
  // Every command that loads code takes the switch.
  for (const char* command : {"format", "list", "export", "compact", "import", "shell", "close-all"}) {
    r = Run({command, "--help"});
    EXPECT_NE(r.out.find("--render"), std::string::npos) << command;
  }
  EXPECT_NE(Run({"--help"}).out.find("TREVALO_RENDER"), std::string::npos);
  // A project saved by a command is saved as the editor stores it.
  Write("P/Messy.bas", messy);
  r = Run({"compact", "P", "--render", "none"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(Read("P/Messy.bas"), messy);
  r = Run({"compact", "P"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(Read("P/Messy.bas"), rendered);
}

// Factory formatting leaves a blank between code and every trailing comment,
// in the bundled example and in a well-formatted module.
TEST_F(CliTest, FactoryFormatKeepsTheBlankBeforeTrailingComments) {
  CopyExample("P");
  Write("P/Tidy.bas",
        "Attribute VB_Name = \"Tidy\"\r\nOption Explicit\r\n\r\n"
        "Private mCount As Long   ' how many\r\n\r\n"
        "Public Sub Bump(ByVal by As Long)\r\n    mCount = mCount + by   ' add\r\n"
        "    If mCount > 9 Then mCount = 0 ' wrap\r\nEnd Sub\r\n");
  for (const char* f : {"P/Budget.bas", "P/Invoice.cls", "P/frmEntry.frm", "P/Tidy.bas"}) {
    const Result r = Run({"format", f});
    ASSERT_EQ(r.status, 0) << Describe(r);
    int comments = 0;
    for (const std::string& line : SplitLines(r.out)) {
      bool in_string = false;
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') in_string = !in_string;
        if (line[i] != '\'' || in_string) continue;
        if (line.find_first_not_of(' ') < i) {
          ++comments;
          EXPECT_EQ(line[i - 1], ' ') << f << ": " << line;
        }
        break;
      }
    }
    if (std::string(f) == "P/Tidy.bas") {
      EXPECT_EQ(comments, 3);
    }
    // Formatting what it formatted changes nothing.
    Write("again.bas", r.out);
    EXPECT_EQ(Run({"format", "again.bas"}).out, r.out) << f;
    EXPECT_EQ(Run({"format", "--pass", "none", "again.bas"}).out, r.out) << f;
  }
}

// Bad usage and bad input: exit 2, a message on stderr saying what and
// where, and no file changed.
TEST_P(FormatTest, FormatRefusesBadUsageAndInput) {
  CopyExample("P");
  Write("bad.bas", "Attribute VB_Name = \"two words\"\r\nSub A()\r\nEnd Sub\r\n");
  Write("empty.ini", "[OtherSection]\r\nx=1\r\n");
  const auto before = Files("P");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"format", "--pass", "tidy", "P/Budget.bas"}, "unknown pass \"tidy\""},
      {{"format", "--line", "0", "P/Budget.bas"}, "--line 0"},
      {{"format", "--line", "x", "P/Budget.bas"}, "--line"},
      {{"format", "-i", "--check", "P/Budget.bas"}, "cannot be combined"},
      {{"format", "--diff", "--check", "P/Budget.bas"}, "cannot be combined"},
      {{"format", "-i", "-"}, "-i cannot rewrite standard input"},
      {{"format", "-i", "P/Budget.bas", "P/Missing.bas"}, "P/Missing.bas"},
      {{"format", "-i", "P/Budget.bas", "bad.bas"},
       "bad.bas: component name \"two words\" is not a valid VBA identifier"},
      {{"format", "-i", "-j", "0", "P"}, "-j"},
      {{"format", "-i", "P/Budget.bas", "NoSuchFolder/"}, "NoSuchFolder/"},
      {{"format", "--frob", "P/Budget.bas"}, "--frob"},
      {{"frobnicate"}, "unknown command \"frobnicate\""},
      {{}, "a command is required"},
      {{"format", "-i", "--settings", "missing.ini", "P/Budget.bas"},
       "[MsgBox] "
       "trevalo.iniを読み込めません。Trevaloをアンロードしてインストールしなおしてください\n"},
      {{"format", "-i", "--settings", "missing.ini", "P/Budget.bas"}, "/missing.ini"},
      {{"format", "-i", "--settings", "empty.ini", "P/Budget.bas"}, "/empty.ini"},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(c.args) << Describe(r);
    EXPECT_NE(r.err.find(c.message), std::string::npos)
        << ::testing::PrintToString(c.args) << " says: " << r.err;
    EXPECT_EQ(r.out, "") << ::testing::PrintToString(c.args);
  }
  EXPECT_EQ(Files("P"), before);
}

// Without an installed settings file (TREVALO_HOME names a folder without
// one) format refuses to start.
TEST_P(FormatTest, FormatWithoutInstalledSettings) {
  CopyExample("P");
  const Result r = Run({"format", "P/Budget.bas"}, "", {{"TREVALO_HOME", Work().string()}});
  EXPECT_EQ(r.status, 2) << Describe(r);
  EXPECT_NE(r.err.find("[MsgBox] trevalo.iniを読み込めません"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(Work("trevalo.ini").generic_string()), std::string::npos) << r.err;
}

// A file that cannot be written (here: larger than the file size limit on
// Linux, read-only on Windows) fails -i as a whole: the files already
// rewritten get their bytes back, and the one that failed is not half written.
TEST_P(FormatTest, InPlaceChangesNoFileWhenOneCannotBeWritten) {
  CopyExample("P");
  Write("Q/Big.bas", trevalo::testing::GenerateModuleFile(7, "Big"));
  const std::string big = Read("Q/Big.bas");
  const auto before = Files("P");
#ifdef _WIN32
  // Windows replaces no read-only file (Linux would: the folder decides).
  fs::permissions(Work("Q/Big.bas"), fs::perms::owner_write, fs::perm_options::remove);
  const long long limit = -1;
#else
  // Room for the formatted Budget.bas, not for Big.bas.
  const long long limit = static_cast<long long>(Run({"format", "P/Budget.bas"}).out.size() + 100);
  ASSERT_GT(static_cast<long long>(big.size()), limit);
#endif
  const Result r = Run({"format", "-i", "P/Budget.bas", "Q/Big.bas"}, "", {}, kBinary, limit);
  EXPECT_EQ(r.status, 2) << Describe(r);
  EXPECT_NE(r.err.find("cannot write Q/Big.bas"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("no file was changed"), std::string::npos) << r.err;
  EXPECT_EQ(Files("P"), before);
  EXPECT_EQ(Read("Q/Big.bas"), big);
  EXPECT_EQ(Files("Q").size(), 1u) << "a temporary file was left behind";
}

// A folder stands for every module file below it, sorted by path, without
// hidden folders and what --exclude names; each file uses the nearest
// trevalo.ini or .trevalo.ini in its folder or above; --show-settings tells
// which; --stdin-filename places standard input for that search and names it.
TEST_P(FormatTest, FoldersSettingsPerRepositoryAndExclusions) {
  const std::string module = "Attribute VB_Name = \"M\"\nSub A()\nx = 1\nEnd Sub\n";
  const std::string cls =
      "VERSION 1.0 CLASS\nBEGIN\n  MultiUse = -1  'True\nEND\nAttribute VB_Name = \"C\"\n"
      "Sub A()\nx = 1\nEnd Sub\n";
  auto indented = [](const std::string& text, int n) {
    return ReplaceAll(text, "\nx = 1", "\n" + std::string(n, ' ') + "x = 1");
  };
  Write("repo/trevalo.ini", SettingsWith({{"cboOTind_num", "2"}}));
  Write("repo/src/sub/.trevalo.ini", SettingsWith({{"cboOTind_num", "3"}}));
  for (const char* f : {"repo/src/b.bas", "repo/src/a/z.bas", "repo/src/old_x.bas",
                        "repo/.git/h.bas", "repo/vendor/v.bas", "loose.bas"}) {
    Write(f, module);
  }
  Write("repo/src/sub/c.cls", cls);
  Write("repo/src/notes.txt", "not a module\n");

  const Result check =
      Run({"format", "--check", "--exclude", "vendor", "--exclude", "old_*", "repo/"});
  EXPECT_EQ(check.status, 1) << Describe(check);
  EXPECT_EQ(check.out, "repo/src/a/z.bas\nrepo/src/b.bas\nrepo/src/sub/c.cls\n");
  EXPECT_EQ(check.err,
            "trevalo: 3 files would be reformatted, 0 files would be left unchanged, 0 files "
            "failed\n");
  // A glob is matched against the path below the folder given, '*' crossing '/'.
  const Result below = Run({"format", "--check", "-q", "--exclude", "src/*", "repo"});
  EXPECT_EQ(below.out, "repo/vendor/v.bas\n") << Describe(below);
  EXPECT_EQ(below.err, "");
  // An excluded file given by name is left out too.
  EXPECT_EQ(Run({"format", "--check", "--exclude", "*.bas", "loose.bas", "repo/src/sub"}).out,
            "repo/src/sub/c.cls\n");

  const struct {
    std::vector<std::string> args;
    std::string input, expected;
  } settings_cases[] = {
      {{"repo/src/b.bas"}, "", indented(module, 2)},
      {{"repo/src/sub/c.cls"}, "", indented(cls, 3)},
      {{"loose.bas"}, "", indented(module, 4)},  // the installed settings
      {{"--settings", "repo/src/sub/.trevalo.ini", "repo/src/b.bas"}, "", indented(module, 3)},
      {{"--stdin-filename", "repo/src/sub/new.bas"}, module, indented(module, 3)},
      {{}, module, indented(module, 4)},
  };
  for (const auto& c : settings_cases) {
    std::vector<std::string> args = {"format"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args, c.input);
    EXPECT_EQ(r.status, 0) << ::testing::PrintToString(c.args) << Describe(r);
    EXPECT_EQ(r.out, c.expected) << ::testing::PrintToString(c.args);
  }

  const Result named = Run({"format", "--stdin-filename", "repo/new.bas"},
                           "Attribute VB_Name = \"two words\"\r\nSub A()\r\nEnd Sub\r\n");
  EXPECT_EQ(named.status, 2) << Describe(named);
  EXPECT_NE(named.err.find("repo/new.bas"), std::string::npos) << named.err;

  const std::string installed = (fs::path(kBinary).parent_path() / "trevalo.ini").generic_string();
  const struct {
    std::vector<std::string> args;
    std::string expected;
  } show_cases[] = {
      {{"repo/src/sub/c.cls"}, Work("repo/src/sub/.trevalo.ini").generic_string()},
      {{"repo/src/b.bas"}, Work("repo/trevalo.ini").generic_string()},
      {{"repo/src"}, Work("repo/trevalo.ini").generic_string()},
      {{"loose.bas"}, installed},
      {{"loose.bas", "--settings", "repo/trevalo.ini"}, Work("repo/trevalo.ini").generic_string()},
  };
  for (const auto& c : show_cases) {
    std::vector<std::string> args = {"format", "--show-settings"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args);
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_EQ(r.out, c.expected + "\n") << ::testing::PrintToString(c.args);
  }

  const Result in_place = Run({"format", "-i", "--exclude", "vendor", "repo"});
  EXPECT_EQ(in_place.status, 0) << Describe(in_place);
  EXPECT_EQ(in_place.err,
            "trevalo: 4 files reformatted, 0 files left unchanged, 0 files failed\n");
  EXPECT_EQ(Read("repo/src/a/z.bas"), indented(module, 2));
  EXPECT_EQ(Read("repo/src/sub/c.cls"), indented(cls, 3));
  EXPECT_EQ(Read("repo/vendor/v.bas"), module);
  EXPECT_EQ(Read("repo/.git/h.bas"), module);
}

// The meaning guard: a file whose meaning the formatting would change (here
// through a pass that harms code on purpose) is left exactly as it was, a
// message names the file, the procedure and the first token that differs,
// the exit status is 2, and the other files are still formatted. Which
// comment changes are allowed follows the settings in force.
TEST_P(FormatTest, MeaningGuardLeavesTheFileAsItWas) {
  const std::string ok = "Attribute VB_Name = \"Ok\"\nSub A()\nx = 1\nEnd Sub\n";
  const std::string ok_formatted = ReplaceAll(ok, "\nx = 1", "\n    x = 1");
  const std::string harmed =
      "Attribute VB_Name = \"Harmed\"\nSub A()\nx = 1\nEnd Sub\nSub Broken()\nDamage = 1\n"
      "End Sub\n";
  const std::string lost = "Attribute VB_Name = \"Lost\"\nSub A()\nx = 1 ' lost\nEnd Sub\n";
  Write("ok.bas", ok);
  Write("harmed.bas", harmed);
  Write("lost.bas", lost);
  Write("delete.ini", SettingsWith({{"chkCM_del", "True"}}));

  const Result r = Run({"format", "-i", "harmed.bas", "ok.bas", "lost.bas"}, "", {}, kDamaging);
  EXPECT_EQ(r.status, 2) << Describe(r);
  EXPECT_EQ(Read("harmed.bas"), harmed);
  EXPECT_EQ(Read("lost.bas"), lost);
  EXPECT_EQ(Read("ok.bas"), ok_formatted);
  EXPECT_EQ(r.out, "");
  const std::vector<std::string> err = SplitLines(r.err);
  ASSERT_EQ(err.size(), 3u) << r.err;
  EXPECT_TRUE(err[0].starts_with("trevalo: harmed.bas: left as it was")) << err[0];
  EXPECT_NE(err[0].find("number \"1\" (line 5) in Sub Broken"), std::string::npos) << err[0];
  EXPECT_NE(err[0].find("number \"2\""), std::string::npos) << err[0];
  EXPECT_TRUE(err[1].starts_with("trevalo: lost.bas: left as it was")) << err[1];
  EXPECT_NE(err[1].find("comment \"' lost\" (line 2) in Sub A"), std::string::npos) << err[1];
  EXPECT_EQ(err[2], "trevalo: 1 file reformatted, 0 files left unchanged, 2 files failed");

  // Printed, a guarded file comes out as it was read; --check does not list it.
  const Result printed = Run({"format", "harmed.bas", "ok.bas"}, "", {}, kDamaging);
  EXPECT_EQ(printed.status, 2) << Describe(printed);
  EXPECT_EQ(printed.out, harmed + ok_formatted);
  Write("ok.bas", ok);
  const Result check = Run({"format", "--check", "harmed.bas", "ok.bas"}, "", {}, kDamaging);
  EXPECT_EQ(check.status, 2) << Describe(check);
  EXPECT_EQ(check.out, "ok.bas\n");

  // With comment deletion switched on, losing the comment is what the
  // command may do; without the harm the guard stays silent.
  const Result allowed = Run({"format", "--settings", "delete.ini", "lost.bas"}, "", {}, kDamaging);
  EXPECT_EQ(allowed.status, 0) << Describe(allowed);
  EXPECT_EQ(allowed.out, "Attribute VB_Name = \"Lost\"\nSub A()\n    x = 1\nEnd Sub\n");
  const Result plain = Run({"format", "harmed.bas"});
  EXPECT_EQ(plain.status, 0) << Describe(plain);
  EXPECT_EQ(plain.err, "");
}

// A module still changing after ten rounds is written as the tenth left it,
// and stderr says so, naming the file.
TEST_P(FormatTest, StillChangingAfterTenRoundsIsReported) {
  const std::string grow = "Attribute VB_Name = \"G\"\nSub A()\n' grow\nx = 1\nEnd Sub\n";
  Write("grow.bas", grow);
  const Result r = Run({"format", "grow.bas"}, "", {}, kDamaging);
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.err, "trevalo: grow.bas: still changing after 10 rounds; the last round's result is used\n");
  // One blank line more for each of the ten rounds.
  EXPECT_EQ(SplitLines(r.out).size(), SplitLines(grow).size() + 10) << r.out;
  const Result once = Run({"format", "--once", "grow.bas"}, "", {}, kDamaging);
  EXPECT_EQ(once.err, "") << Describe(once);
}

// Many files on several workers: output, messages and exit status as with
// one, in the order of the arguments.
TEST_F(CliTest, WorkersKeepTheOrderOfTheArguments) {
  std::vector<std::string> args = {"format", "--diff"};
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    const std::string name = "Gen" + std::to_string(seed);
    Write(name + ".bas", trevalo::testing::GenerateModuleFile(seed, name));
    args.push_back(name + ".bas");
    if (seed == 3) {
      Write("harmed.bas", "Attribute VB_Name = \"H\"\nSub B()\nDamage = 1\nEnd Sub\n");
      args.push_back("harmed.bas");
    }
  }
  auto with_jobs = [&](const char* n) {
    std::vector<std::string> a = args;
    a.insert(a.begin() + 1, {"-j", n});
    return Run(a, "", {}, kDamaging);
  };
  const Result one = with_jobs("1");
  EXPECT_EQ(one.status, 2) << Describe(one);
  EXPECT_NE(one.out.find("+++ Gen6.bas"), std::string::npos);
  for (const char* n : {"2", "4"}) {
    const Result many = with_jobs(n);
    EXPECT_EQ(many.status, one.status) << n;
    EXPECT_EQ(many.out, one.out) << n;
    EXPECT_EQ(many.err, one.err) << n;
  }
}

// ----------------------------------------------------------------- shell --

// One session: format a procedure, undo it, edit a line, save. The folder
// then holds the edit and nothing else changed, in the file's own encoding.
TEST_F(CliTest, ShellFormatsUndoesAndSaves) {
  CopyExample("P");
  const auto before = Files("P");
  const Result r = Run({"shell", "P"},
                       "# Report() starts at code line 24\n"
                       "pane Budget 25\n"
                       "click 全て実行\n"
                       "lines Budget 25 26\n"
                       "click アンドゥ\n"
                       "lines Budget 25 26\n"
                       "\n"
                       "replace Budget 2 \"' edited \"\"here\"\"\"\n"
                       "save\n"
                       "quit\n"
                       "lines Budget 1 1\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out,
            "    Dim msg As String: msg = \"合計: \"\n"
            "    Dim amount As Currency\n"
            "Dim msg As String: msg = \"合計: \"\n"
            "Dim amount As Currency\n");
  EXPECT_EQ(r.err, "");
  auto after = Files("P");
  const std::string budget = before.at("Budget.bas");
  const std::size_t line3 = budget.find("' ");
  const std::size_t end3 = budget.find("\r\n", line3);
  EXPECT_EQ(after.at("Budget.bas"),
            budget.substr(0, line3) + "' edited \"here\"" + budget.substr(end3));
  after.erase("Budget.bas");
  auto unchanged = before;
  unchanged.erase("Budget.bas");
  EXPECT_EQ(after, unchanged);
}

// What the session prints: components, windows, the menu tree, help, message
// boxes, errors that end a command (the session goes on), and the warning
// about unsaved changes at the end of input.
TEST_F(CliTest, ShellPrintsMessagesHelpAndErrors) {
  CopyExample("P");
  const auto before = Files("P");
  const Result r = Run({"shell", "P"},
                       "components\n"
                       "windows\n"
                       "click CntM10\n"
                       "pane Invoice 5\n"
                       "click アンドゥ\n"
                       "click Nothing\n"
                       "frobnicate\n"
                       "pane Nobody\n"
                       "lines Invoice 40 41\n"
                       "replace Invoice \"two\" x\n"
                       "select 1 1 3 1\n"
                       "windows\n"
                       "delete Invoice 1 2\n"
                       "insert Invoice 1 \"' new\"\n"
                       "lines Invoice 1 2\n"
                       "disconnect\n"
                       "click 全て実行\n"
                       "connect\n"
                       "menu\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
  const std::string help_file = fs::path(kBinary).parent_path().string() + "/trevalohelp.chm";
  const std::vector<std::string> lines = SplitLines(r.out);
  const std::vector<std::string> expected_head = {
      "Budget\t1",
      "Invoice\t2",
      "frmEntry\t3",
      "P - Budget (コード)",
      "[Help] " + help_file + " tqhelpmain.htm",
      "[MsgBox] アンドウするデータはありません",
      "[Error] no menu item \"Nothing\" in the Trevalo menu",
      "[Error] unknown command \"frobnicate\"",
      "[Error] no component \"Nobody\"",
      "[Error] lines 40 to 41: Invoice has lines 1 to 31",
      "[Error] LINE must be a number: \"two\"",
      "P - Budget (コード)",
      "P - Invoice (コード)",
      "' new",
      "Private m_amount As Currency",
      "[Error] the code window's menu holds no \"Trevalo\" item (the add-in is disconnected or "
      "could not build its menu)",
      "Trevalo",
      "  オートインデント",
      "    全て実行",
  };
  ASSERT_GE(lines.size(), expected_head.size()) << r.out;
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected_head.size()),
            expected_head);
  EXPECT_EQ(lines.back(), "クイック ヒント(&Q)");
  EXPECT_NE(r.err.find("unsaved changes to project P"), std::string::npos) << r.err;
  EXPECT_EQ(Files("P"), before);
}

// The options dialog in a session run with --settings writes that file, also
// after a reconnection, and the next command reads the new value; the
// installed settings file is never touched.
TEST_F(CliTest, ShellOptionsDialogWritesTheGivenSettingsFile) {
  CopyExample("P");
  Write("my.ini", ReadFile(kSourceDir + "/data/trevalo.ini"));
  const fs::path installed = fs::path(kBinary).parent_path() / "trevalo.ini";
  const std::string installed_before = ReadFile(installed);
  const Result r = Run({"shell", "--settings", "my.ini", "P"},
                       "disconnect\n"
                       "connect\n"
                       "pane Budget 8\n"
                       "click オプション\n"
                       "set cboOTind_num 2\n"
                       "press cmdMAupdate\n"
                       "click 全て実行\n"
                       "lines Budget 8 9\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out, "  Dim ws As Worksheet, r As Long, lastRow As Long\n  Dim total As Currency\n");
  EXPECT_NE(Read("my.ini").find("\ncboOTind_num=2\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(installed), installed_before);

  // quit while the dialog is shown closes it unsaved and ends the session.
  const std::string saved = Read("my.ini");
  const Result quit = Run({"shell", "--settings", "my.ini", "P"},
                          "click オプション\nset cboOTind_num 8\nquit\nlines Budget 1 1\n");
  EXPECT_EQ(quit.status, 0) << Describe(quit);
  EXPECT_EQ(quit.out + quit.err, "");
  EXPECT_EQ(Read("my.ini"), saved);
}

// A session with a missing settings file starts; the commands that read the
// settings show the message and change nothing.
TEST_F(CliTest, ShellStartsWithoutSettings) {
  CopyExample("P");
  const Result r = Run({"shell", "--settings", "missing.ini", "P"},
                       "pane Budget 8\nclick 空白行の削除\nlines Budget 8 8\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out,
            "[MsgBox] "
            "trevalo.iniを読み込めません。Trevaloをアンロードしてインストールしなおしてください\n"
            "Dim ws As Worksheet, r As Long, lastRow As Long\n");
}

// Several projects in one session: each is its own folder, the active project
// follows the pane, the open-file dialog is answered from the script, the
// list window is driven and copies to the clipboard, locked projects keep
// their windows, and save writes each folder.
TEST_F(CliTest, ShellWithSeveralProjects) {
  CopyExample("P");
  Write("Q/Extra.bas", "Attribute VB_Name = \"Extra\"\r\nSub X()\r\nEnd Sub\r\n");
  Write("src/New.bas", "Attribute VB_Name = \"NewOne\"\r\nSub Y()\r\nEnd Sub\r\n");
  const Result r = Run({"shell", "P", "Q"},
                       "pane Extra\n"
                       "components\n"
                       "click 複数インポート\n"
                       "cancel\n"
                       "click 複数インポート\n"
                       "files src/New.bas src/notes.txt\n"
                       "components\n"
                       "click リストの作成\n"
                       "choose optproj\n"
                       "press CommandButton1\n"
                       "press CommandButton4\n"
                       "press CommandButton2\n"
                       "clipboard\n"
                       "lock Q\n"
                       "click すべて閉じる\n"
                       "windows\n"
                       "unlock Q\n"
                       "click すべて閉じる\n"
                       "windows\n"
                       "save\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out,
            "Extra\t1\n"
            "[MsgBox] 終了しました(^○^)\n"
            "Extra\t1\n"
            "NewOne\t1\n"
            "VbcName\t\r\nExtra\t\r\nNewOne\t\r\n"
            "Q - Extra (コード)\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Read("Q/NewOne.bas"), Read("src/New.bas"));
  EXPECT_EQ(Files("P").size(), 4u);
}

// The same folder twice would be two projects writing one folder.
TEST_F(CliTest, ShellRefusesAFolderTwiceAndMissingFolders) {
  CopyExample("P");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"shell", "P", "P/"}, "P/: this project folder is already loaded"},
      {{"shell", "Missing"}, "Missing: not a project folder"},
      {{"shell"}, "PROJECT_DIR is required"},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args, "save\n");
    EXPECT_EQ(r.status, 2) << Describe(r);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// ----------------------------------------------------- project commands --

TEST_F(CliTest, ListPrintsTheClipboardOfTheListWindow) {
  CopyExample("P");
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> rows;  // all rows (exact) when `exact`, else some of them
    bool exact;
  } cases[] = {
      {{"components", "--scope", "project"},
       {"VbcName\t", "Budget\t", "Invoice\t", "frmEntry\t"},
       true},
      {{"procedures", "--scope", "module", "--at", "Invoice:1"},
       {"ModuleName\tProcName\tProcType\tTopCode\t",
        "Invoice\tAmount\t3\tPublic Property Get Amount() As Currency\t",
        "Invoice\tAmount\t1\tPublic Property Let Amount(ByVal value As Currency)\t"},
       false},
      {{"variables", "--at", "Budget:10"},
       {"ModuleName\tProcKind\tProcName\tVarName\tVarType\tUsed\t",
        "Budget\t0\tSumByDepartment\tws\tWorksheet\t使用\t",
        "Budget\t0\tSumByDepartment\tunused\tLong\t未使用\t"},
       false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"list"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("P");
    const Result r = Run(args);
    EXPECT_EQ(r.status, 0) << Describe(r);
    std::string all;
    for (const auto& row : c.rows) all += row + "\r\n";
    if (c.exact) {
      EXPECT_EQ(r.out, all);
    } else {
      for (const auto& row : c.rows) {
        EXPECT_NE(r.out.find(row + "\r\n"), std::string::npos) << row << "\nin:\n" << r.out;
      }
      EXPECT_EQ(r.out.rfind(c.rows[0] + "\r\n", 0), 0u) << r.out;
    }
    // Only the procedure at the cursor is listed for the procedure scope.
    if (c.args[0] == "variables") {
      EXPECT_EQ(r.out.find("Report"), std::string::npos) << r.out;
    }
  }
}

// export writes TmpYYYYMMDD beside the project folder; compact rebuilds the
// modules and forms (same bytes) through a work folder in TMPDIR; import
// writes the new components into the folder, a taken name getting "1", and
// passes over files that are not modules or forms; close-all changes no
// file. The closing message boxes go to stderr.
TEST_F(CliTest, ExportCompactImportCloseAll) {
  CopyExample("P");
  const auto before = Files("P");

  Result r = Run({"export", "P"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.err, "[MsgBox] " + Work("Tmp20010203").generic_string() + "に保存終了しました(~_~)\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Files("Tmp20010203"), before);

  r = Run({"compact", "P", "--at", "Invoice"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.err, "[MsgBox] 終了しました(^^ゞ\n");
  EXPECT_EQ(Files("P"), before);
  EXPECT_TRUE(fs::is_directory(Tmp() / "Tmp20010203"));

  r = Run({"close-all", "P"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(Files("P"), before);

  Write("src/Extra.bas", "Attribute VB_Name = \"Extra\"\r\nSub X()\r\nEnd Sub\r\n");
  Write("src/notes.txt", "not a module\n");
  fs::copy(Work("P/Budget.bas"), Work("src/Budget.bas"));
  r = Run({"import", "P", "src/Extra.bas", "src/Budget.bas", "src/notes.txt"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.err,
            "trevalo: src/notes.txt: passed over (import takes files whose names end in bas or "
            "frm)\n[MsgBox] 終了しました(^○^)\n");
  auto after = Files("P");
  EXPECT_EQ(after.at("Extra.bas"), Read("src/Extra.bas"));
  EXPECT_EQ(after.at("Budget1.bas"),
            ReplaceAll(before.at("Budget.bas"), "VB_Name = \"Budget\"", "VB_Name = \"Budget1\""));
  after.erase("Extra.bas");
  after.erase("Budget1.bas");
  EXPECT_EQ(after, before);
}

// ------------------------------------------------ files as people keep them --

// A folder as repositories keep one: files without the editor's header (one
// whose name is no component name, a class told by its extension), and two
// files naming one component. Every command loads it; format, list, export
// and a shell session's save each work on every file, and save writes each
// component back into its own file.
TEST_F(CliTest, FilesAsPeopleKeepThem) {
  const std::map<std::string, std::string> files = {
      {"Sheet.cls",
       "Private mTotal As Long\r\nPublic Sub Add(ByVal n As Long)\r\nmTotal = mTotal + n\r\n"
       "End Sub\r\n"},
      {"alpha v2.bas", "Sub Go()\r\nx = 1\r\nEnd Sub\r\n"},
      {"a_util.bas", "Attribute VB_Name = \"Util\"\r\nSub A()\r\nEnd Sub\r\n"},
      {"b_util.bas", "Attribute VB_Name = \"Util\"\r\nSub B()\r\ny = 2\r\nEnd Sub\r\n"},
      {"util.bas", "Public Function Twice(n)\nTwice = 2 * n\nEnd Function\n"},
  };
  for (const auto& [name, bytes] : files) Write("R/" + name, bytes);
  const std::string notes =
      "trevalo: " + Work("R/alpha v2.bas").generic_string() +
      ": no Attribute VB_Name line and the file name is not a component name; named "
      "\"alpha_v2\"\n"
      "trevalo: " +
      Work("R/b_util.bas").generic_string() +
      ": the name \"Util\" is taken by an earlier file; loaded as \"Util1\"\n"
      "trevalo: " +
      Work("R/util.bas").generic_string() +
      ": the name \"util\" is taken by an earlier file; loaded as \"util11\"\n";

  // Read-only commands go on, saying what they named.
  Result r = Run({"list", "components", "--scope", "project", "R"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out, "VbcName\t\r\nSheet\t\r\nUtil\t\r\nalpha_v2\t\r\nUtil1\t\r\nutil11\t\r\n");
  EXPECT_EQ(r.err, notes);
  r = Run({"list", "procedures", "--scope", "module", "--at", "alpha_v2:2", "R"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_NE(r.out.find("alpha_v2\tGo\t"), std::string::npos) << r.out;

  r = Run({"export", "R"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.err,
            notes + "[MsgBox] " + Work("Tmp20010203").generic_string() + "に保存終了しました(~_~)\n");
  EXPECT_EQ(Files("Tmp20010203"),
            (std::map<std::string, std::string>{
                {"Sheet.cls", files.at("Sheet.cls")},
                {"alpha_v2.bas", files.at("alpha v2.bas")},
                {"Util.bas", files.at("a_util.bas")},
                {"Util1.bas", ReplaceAll(files.at("b_util.bas"), "\"Util\"", "\"Util1\"")},
                {"util11.bas", files.at("util.bas")}}));
  EXPECT_EQ(Files("R"), files);

  // format takes each file alone, and adds no header to a file without one.
  std::map<std::string, std::string> formatted = files;
  formatted["Sheet.cls"] = ReplaceAll(files.at("Sheet.cls"), "\nmTotal", "\n    mTotal");
  formatted["alpha v2.bas"] = "Sub Go()\r\n    x = 1\r\nEnd Sub\r\n";
  formatted["b_util.bas"] = ReplaceAll(files.at("b_util.bas"), "\ny = 2", "\n    y = 2");
  formatted["util.bas"] = "Public Function Twice(n)\n    Twice = 2 * n\nEnd Function\n";
  r = Run({"format", "--check", "R/Sheet.cls", "R/alpha v2.bas", "R/a_util.bas", "R/b_util.bas",
           "R/util.bas"});
  EXPECT_EQ(r.status, 1) << Describe(r);
  EXPECT_EQ(r.out, "R/Sheet.cls\nR/alpha v2.bas\nR/b_util.bas\nR/util.bas\n");
  r = Run({"format", "-i", "R/Sheet.cls", "R/alpha v2.bas", "R/a_util.bas", "R/b_util.bas",
           "R/util.bas"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out + r.err, "trevalo: 4 files reformatted, 1 file left unchanged, 0 files failed\n");
  EXPECT_EQ(Files("R"), formatted);
  r = Run({"format"}, files.at("alpha v2.bas"));
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out, formatted.at("alpha v2.bas"));

  // save writes every component into the file it came from: no file is
  // renamed or deleted, the one whose name was taken is written under the
  // name it was given.
  r = Run({"shell", "R"},
          "components\n"
          "replace alpha_v2 2 \"    x = 3\"\n"
          "save\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out, "Sheet\t2\nUtil\t1\nalpha_v2\t1\nUtil1\t1\nutil11\t1\n");
  EXPECT_EQ(r.err, notes);
  auto saved = formatted;
  saved["alpha v2.bas"] = "Sub Go()\r\n    x = 3\r\nEnd Sub\r\n";
  saved["b_util.bas"] = ReplaceAll(formatted.at("b_util.bas"), "\"Util\"", "\"Util1\"");
  EXPECT_EQ(Files("R"), saved);
}

// A component new to the project gets NAME.ext, or NAME1.ext when another
// component is kept in that file; compaction writes each rebuilt component
// back into its own file; files import does not take are named.
TEST_F(CliTest, ImportAndCompactKeepEachComponentsFile) {
  const std::map<std::string, std::string> files = {
      {"Alpha.bas", "Attribute VB_Name = \"Beta\"\r\nSub B()\r\nEnd Sub\r\n"},
      {"gamma one.bas", "Sub G()\r\nEnd Sub\r\n"},
  };
  for (const auto& [name, bytes] : files) Write("Q/" + name, bytes);
  const std::string note =
      "trevalo: " + Work("Q/gamma one.bas").generic_string() +
      ": no Attribute VB_Name line and the file name is not a component name; named "
      "\"gamma_one\"\n";

  Result r = Run({"compact", "Q"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.err, note + "[MsgBox] 終了しました(^^ゞ\n");
  EXPECT_EQ(Files("Q"), files);

  Write("src/x.bas", "Attribute VB_Name = \"Alpha\"\r\nSub A()\r\nEnd Sub\r\n");
  Write("src/delta.bas", "Sub D()\nEnd Sub\n");
  Write("src/Thing.cls", "Sub T()\nEnd Sub\n");
  Write("src/notes.txt", "not a module\n");
  r = Run({"import", "Q", "src/x.bas", "src/Thing.cls", "src/delta.bas", "src/notes.txt"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.err, note +
                       "trevalo: src/Thing.cls: passed over (import takes files whose names end "
                       "in bas or frm)\n"
                       "trevalo: src/notes.txt: passed over (import takes files whose names end "
                       "in bas or frm)\n"
                       "[MsgBox] 終了しました(^○^)\n");
  auto expected = files;
  expected["Alpha1.bas"] = Read("src/x.bas");
  expected["delta.bas"] = Read("src/delta.bas");
  EXPECT_EQ(Files("Q"), expected);

  r = Run({"list", "components", "--scope", "project", "Q"});
  // In file-name order: Alpha.bas holds Beta, Alpha1.bas the new Alpha.
  EXPECT_EQ(r.out, "VbcName\t\r\nBeta\t\r\nAlpha\t\r\ndelta\t\r\ngamma_one\t\r\n") << Describe(r);
}

// export replaces the dated folder only when it can: with a folder inside
// it, the command fails (exit 2) and every file stays as it was.
TEST_F(CliTest, ExportThatFailsChangesNothing) {
  CopyExample("P");
  Result r = Run({"export", "P"});
  ASSERT_EQ(r.status, 0) << Describe(r);
  Write("Tmp20010203/notes.txt", "mine");
  Write("Tmp20010203/sub/inner.txt", "inner");
  const auto tree = [&] {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(Work())) {
      if (e.is_regular_file()) out[fs::relative(e.path(), Work()).string()] = ReadFile(e.path());
    }
    return out;
  };
  const auto before = tree();
  r = Run({"export", "P"});
  EXPECT_EQ(r.status, 2) << Describe(r);
  EXPECT_NE(r.err.find(Work("Tmp20010203").generic_string() + " holds the folder sub"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("[MsgBox]"), std::string::npos) << r.err;
  EXPECT_EQ(tree(), before);
  for (const auto& e : fs::directory_iterator(Work())) {
    EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path() << " was left";
  }
}

// A module file of ASCII only is read by the editor in its code page: text a
// pass adds to it is written in that code page (CP932, or TREVALO_CODEPAGE),
// and a character that code page lacks is refused, naming file and line.
TEST_F(CliTest, AsciiFilesGetNewTextInTheLegacyCodePage) {
  const std::string plain = "Attribute VB_Name = \"Plain\"\r\nSub A()\r\nx = 1\r\nEnd Sub\r\n";
  Write("plain.bas", plain);
  Write("resume.ini", SettingsWith({{"txtCMinsert", "Résumé:"}, {"chkCMtimestmp", "False"}}));
  const auto with = [&](const std::string& comment) {
    return "Attribute VB_Name = \"Plain\"\r\nSub A()\r\n    ''" + comment +
           "\r\n    x = 1\r\nEnd Sub\r\n";
  };
  Result r =
      Run({"format", "--pass", "template-comment", "--pass", "indent-keywords", "plain.bas"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out, trevalo::Encode(with("概要：  -Last Update-2001/02/03-14:05"), kCp932));

  r = Run({"format", "--settings", "resume.ini", "--pass", "template-comment", "--pass",
           "indent-keywords", "plain.bas"},
          "", {{"TREVALO_CODEPAGE", "1252"}});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out, ReplaceAll(with("Résumé:"), "é", "\xe9"));

  r = Run({"format", "-i", "--pass", "template-comment", "plain.bas"}, "",
          {{"TREVALO_CODEPAGE", "1252"}});
  EXPECT_EQ(r.status, 2) << Describe(r);
  EXPECT_NE(r.err.find("plain.bas"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 3: character '概' cannot be written in CP1252"), std::string::npos)
      << r.err;
  EXPECT_EQ(Read("plain.bas"), plain);
}

TEST_F(CliTest, ProjectCommandsRefuseBadUsage) {
  CopyExample("P");
  const auto before = Files("P");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"list", "everything", "P"}, "unknown list \"everything\""},
      {{"list", "components", "--scope", "world", "P"}, "unknown scope \"world\""},
      {{"list", "components", "--at", "Nobody:1", "P"}, "no component \"Nobody\""},
      {{"list", "components", "--at", "Budget:x", "P"}, "LINE must be a line number"},
      {{"list", "components", "--at", "Budget:999", "P"}, "Budget has"},
      {{"list", "components"}, "PROJECT_DIR is required"},
      {{"export", "Missing"}, "Missing: not a project folder"},
      {{"import", "P", "src/Missing.bas"}, "Missing.bas"},
      {{"import", "P"}, "FILE"},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(c.args) << Describe(r);
    EXPECT_NE(r.err.find(c.message), std::string::npos)
        << ::testing::PrintToString(c.args) << " says: " << r.err;
  }
  EXPECT_EQ(Files("P"), before);
  EXPECT_FALSE(fs::exists(Work("Tmp20010203")));
}

// --------------------------------------------------------- the program --

TEST_F(CliTest, HelpAndVersion) {
  const Result version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "1.00.0034\n");
  const struct {
    std::vector<std::string> args;
    const char* usage;
  } cases[] = {
      {{"--help"}, "Usage: trevalo"},
      {{"format", "--help"}, "Usage: trevalo format"},
      {{"list", "--help"}, "Usage: trevalo list"},
      {{"export", "--help"}, "Usage: trevalo export"},
      {{"compact", "--help"}, "Usage: trevalo compact"},
      {{"import", "--help"}, "Usage: trevalo import"},
      {{"close-all", "--help"}, "Usage: trevalo close-all"},
      {{"shell", "--help"}, "Usage: trevalo shell"},
      {{"register", "--help"}, "Usage: trevalo register"},
      {{"unregister", "--help"}, "Usage: trevalo unregister"},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_NE(r.out.find(c.usage), std::string::npos) << r.out;
  }
  // The format help names every pass.
  const std::string format_help = Run({"format", "--help"}).out;
  for (const char* pass :
       {"break-first-line", "break-other-lines", "delete-comments", "move-comments",
        "indent-comments", "one-var-per-dim", "align-as", "split-statements", "delete-blank-lines",
        "indent-keywords", "template-comment"}) {
    EXPECT_NE(format_help.find(pass), std::string::npos) << pass;
  }
}

TEST_F(CliTest, RegisterAndUnregister) {
  const fs::path store = root_ / "home/.config/trevalo/registry.ini";
  Result r = Run({"register"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out, "registered Trevalo.VBIDEAddIn\n");
  EXPECT_NE(ReadFile(store).find("FriendlyName=1:Trevalo"), std::string::npos);
  r = Run({"unregister"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out, "unregistered Trevalo.VBIDEAddIn\n");
  EXPECT_EQ(ReadFile(store).find("FriendlyName"), std::string::npos);
}

// A real install into a temporary prefix: the program lands in bin/, its
// settings file in share/trevalo/, and the installed program finds that file
// by itself.
TEST_F(CliTest, InstalledProgramFindsItsSettings) {
#ifdef _WIN32
  if (trevalo::testing::RunningUnderWine()) {
    GTEST_SKIP() << "Wine has no Windows cmake to install with";
  }
#endif
  const fs::path prefix = root_ / "prefix";
  const std::string build_dir = fs::path(kBinary).parent_path().string();
  const Result install =
      Run({"--install", build_dir, "--prefix", prefix.string()}, "", {}, "cmake");
  ASSERT_FALSE(install.err.starts_with("cannot start")) << "no cmake to install with";
  ASSERT_EQ(install.status, 0) << Describe(install);
#ifdef _WIN32
  // On Windows everything stands in the one folder.
  const fs::path program = prefix / "trevalo.exe";
  const fs::path data = prefix;
#else
  const fs::path program = prefix / "bin/trevalo";
  const fs::path data = prefix / "share/trevalo";
#endif
  const fs::path ini = data / "trevalo.ini";
  ASSERT_TRUE(fs::exists(program));
  ASSERT_EQ(ReadFile(ini), ReadFile(kSourceDir + "/data/trevalo.ini"));

  // An indent unit of 2 in the installed file shows that it is the one read.
  WriteFile(ini, ReplaceAll(ReadFile(ini), "cboOTind_num=4", "cboOTind_num=2"));
  const Result r =
      Run({"format"}, "Attribute VB_Name = \"I\"\nSub A()\nx = 1\nEnd Sub\n", {}, program.string());
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(r.out, "Attribute VB_Name = \"I\"\nSub A()\n  x = 1\nEnd Sub\n");
  // The help file is looked for in the same folder.
  CopyExample("P");
  const Result help = Run({"shell", "P"}, "click CntM10\n", {}, program.string());
  EXPECT_EQ(help.out,
            "[Help] " + (data / "trevalohelp.chm").generic_string() + " tqhelpmain.htm\n");
}

}  // namespace
