// Module files in and out of the editor model: byte-for-byte round trips,
// the hidden header and attributes, forms with their data file, and refusals.
#include "editor/module_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "editor/editor_error.h"
#include "editor/vb_component.h"
#include "editor/vbe.h"
#include "platform/files.h"
#include "testing/scoped_env.h"
#include "testing/test_files.h"

namespace trevalo {
namespace {

// KeepsTheEncodingAndLineEndingsItWasReadWith expects FileEncoding() to compare equal to this
// value, so all three fields must match what Import records for a CP932 file, and every case that
// encodes with it depends on that.
const Encoding kCp932{Encoding::Kind::kLegacy, 932, false};

// Runs f and returns the message of the EditorError it throws, or "(no error)" when it returns
// normally. A call that wrongly succeeds therefore fails the comparison, and an exception of any
// other type escapes and fails the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EditorError& e) {
    return e.what();
  }
  return "(no error)";
}

// Lines are numbered from 1 through CountOfLines inclusive. The header and the hidden Attribute
// lines are not among them, so this gives exactly the visible code a round trip expects.
std::vector<std::string> CodeLines(const VBComponent& c) {
  std::vector<std::string> out;
  for (long i = 1; i <= c.CodeModule().CountOfLines(); ++i) out.push_back(c.CodeModule().Line(i));
  return out;
}

// The search resumes after the inserted text, so a replacement containing `from` (such as
// "frmInput" to "frmInput11") is not matched again and the loop ends. Example: Replace("aa", "a",
// "ab") replaces at 0 to give "aba", resumes at 2, and gives "abab".
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) {
    s.replace(p, from.size(), to);
  }
  return s;
}

// Each test gets a fresh temporary directory and a project whose workbook path lies in it.
// TearDown removes the directory with an error_code, so a failed removal does not throw out of the
// fixture.
class ModuleFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::MakeTempDir("trevalo-modfile-");
    project_ = &vbe_.AddProject("Project1", dir_ + "/Book1.xls");
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    // Binary mode sends the test bytes, \r\n and NULs included, to disk unchanged. The stream is a
    // temporary, so the file is closed before the path is returned and read.
    std::ofstream(files::NativePath(path), std::ios::binary) << bytes;
    return path;
  }
  VBComponents& Components() { return project_->VBComponents(); }

  VBE vbe_;
  VBProject* project_ = nullptr;
  std::string dir_;
};

const char kClass[] =
    "VERSION 1.0 CLASS\r\n"
    "BEGIN\r\n"
    "  MultiUse = -1  'True\r\n"
    "END\r\n"
    "Attribute VB_Name = \"Counter\"\r\n"
    "Attribute VB_GlobalNameSpace = False\r\n"
    "Attribute VB_Creatable = False\r\n"
    "Attribute VB_PredeclaredId = False\r\n"
    "Attribute VB_Exposed = False\r\n"
    "Option Explicit\r\n"
    "Private WithEvents mTimer As Ticker\r\n"
    "Attribute mTimer.VB_VarHelpID = -1\r\n"
    "Private mCount As Long\r\n"
    "\r\n"
    "' 現在の値\r\n"
    "Public Property Get Value() As Long\r\n"
    "Attribute Value.VB_Description = \"現在の値\"\r\n"
    "Attribute Value.VB_UserMemId = 0\r\n"
    "    Value = mCount\r\n"
    "End Property\r\n"
    "\r\n"
    "Public Sub Reset()\r\n"
    "    mCount = 0\r\n"
    "End Sub\r\n";

// Has an Object line and a designer block holding a nested BeginProperty block, a nested Begin
// block and an OleObjectBlob line. The designer Begin line ends with a blank before \r\n, and the
// rename tests expect that blank to be kept.
const char kForm[] =
    "VERSION 5.00\r\n"
    "Object = \"{6A1C0F30-0000-4E55-8B11-000000000001}#2.0#0\"; \"controls.dll\"\r\n"
    "Begin {C62A69F0-16DC-11CE-9E98-00AA00574A4F} frmInput \r\n"
    "   Caption         =   \"入力\"\r\n"
    "   ClientHeight    =   3180\r\n"
    "   BeginProperty Font \r\n"
    "      Name            =   \"Sans\"\r\n"
    "      Size            =   9\r\n"
    "   EndProperty\r\n"
    "   Begin Panel pnlTop\r\n"
    "      Height          =   300\r\n"
    "   End\r\n"
    "   OleObjectBlob   =   \"frmInput.frx\":0000\r\n"
    "   StartUpPosition =   1  'CenterOwner\r\n"
    "End\r\n"
    "Attribute VB_Name = \"frmInput\"\r\n"
    "Attribute VB_GlobalNameSpace = False\r\n"
    "Attribute VB_Creatable = False\r\n"
    "Attribute VB_PredeclaredId = True\r\n"
    "Attribute VB_Exposed = False\r\n"
    "Option Explicit\r\n"
    "\r\n"
    "Private Sub cmdOK_Click()\r\n"
    "    Unload Me\r\n"
    "End Sub\r\n";

// One round-trip case: the file's bytes, plus the type, name and visible lines Load must produce.
// ExportText must then return the bytes unchanged.
struct RoundTrip {
  const char* label;
  std::string bytes;
  int type;  // as Load keeps it
  std::string name;
  std::vector<std::string> code;
};

std::vector<RoundTrip> RoundTrips() {
  // ParseModuleFile classes a "VERSION 1.0 CLASS" header as kDocument when PredeclaredId and
  // Exposed are both True, or when a VB_Base attribute exists. This variant sets both flags.
  const std::string sheet = Replace(
      Replace(Replace(kClass, "\"Counter\"", "\"Sheet1\""), "PredeclaredId = False",
              "PredeclaredId = True"),
      "Exposed = False", "Exposed = True");
  // Leaves PredeclaredId and Exposed False, so only the inserted VB_Base line makes this a
  // document.
  const std::string based =
      Replace(Replace(kClass, "\"Counter\"", "\"Book\""), "Attribute VB_GlobalNameSpace",
              "Attribute VB_Base = \"0{11111111-2222-3333-4444-555555555555}\"\r\n"
              "Attribute VB_GlobalNameSpace");
  // kClass's visible code. Its three Attribute lines are missing because each follows a code line
  // and is stored hidden after it.
  const std::vector<std::string> class_code = {
      "Option Explicit",  "Private WithEvents mTimer As Ticker",
      "Private mCount As Long", "", "' 現在の値", "Public Property Get Value() As Long",
      "    Value = mCount", "End Property", "", "Public Sub Reset()", "    mCount = 0",
      "End Sub"};
  return {
      {"module with CR LF",
       "Attribute VB_Name = \"Module1\"\r\nOption Explicit\r\n\r\nPublic Sub Main()\r\n"
       "    Debug.Print 1\r\nEnd Sub\r\n",
       kStdModule, "Module1",
       {"Option Explicit", "", "Public Sub Main()", "    Debug.Print 1", "End Sub"}},
      {"LF only with trailing blank lines",
       "Attribute VB_Name = \"Tools\"\nFunction Twice(ByVal x As Long) As Long\n"
       "    Twice = x * 2\nEnd Function\n\n\n",
       kStdModule, "Tools",
       {"Function Twice(ByVal x As Long) As Long", "    Twice = x * 2", "End Function", "",
        ""}},
      {"no final line ending",
       "Attribute VB_Name = \"Tail\"\r\nSub A()\r\nEnd Sub", kStdModule, "Tail",
       {"Sub A()", "End Sub"}},
      {"mixed line endings",
       "Attribute VB_Name = \"Mixed\"\r\nDim a As Long\nDim b As Long\rDim c As Long\r\n",
       kStdModule, "Mixed", {"Dim a As Long", "Dim b As Long", "Dim c As Long"}},
      {"blank line after the attributes is code line 1",
       "attribute vb_name = \"Lower\"\r\n\r\nOption Explicit\r\n", kStdModule, "Lower",
       {"", "Option Explicit"}},
      {"BOM, blank lines before the header, Japanese name",
       "\xEF\xBB\xBF\r\n\r\nAttribute VB_Name = \"集計\"\r\n' 売上を集計する\r\nSub 実行()\r\n"
       "End Sub\r\n",
       kStdModule, "集計", {"' 売上を集計する", "Sub 実行()", "End Sub"}},
      {"CP932 with circled digits",
       Encode("Attribute VB_Name = \"帳票\"\r\n' ①から⑩まで\r\nSub 印刷()\r\n"
              "    MsgBox \"完了しました\"\r\nEnd Sub\r\n",
              kCp932),
       kStdModule, "帳票", {"' ①から⑩まで", "Sub 印刷()", "    MsgBox \"完了しました\"", "End Sub"}},
      {"bytes in neither UTF-8 nor CP932",
       "Attribute VB_Name = \"Legacy\"\r\n' caf\xE9 \x80\r\n", kStdModule, "Legacy",
       {"' caf\u00E9 \u0080"}},
      {"header only, no line ending", "Attribute VB_Name = \"Empty\"", kStdModule, "Empty", {}},
      {"class with procedure and variable attributes", kClass, kClassModule, "Counter",
       class_code},
      {"document module by PredeclaredId and Exposed", sheet, kDocument, "Sheet1", class_code},
      {"document module by VB_Base", based, kDocument, "Book", class_code},
      {"form with nested designer blocks", kForm, kMSForm, "frmInput",
       {"Option Explicit", "", "Private Sub cmdOK_Click()", "    Unload Me", "End Sub"}},
      {"LF form", Replace(kForm, "\r\n", "\n"), kMSForm, "frmInput",
       {"Option Explicit", "", "Private Sub cmdOK_Click()", "    Unload Me", "End Sub"}},
      {"other designer",
       "VERSION 5.00\r\nBegin {7B1E2A44-9C0D-4F61-A2B3-5D6E7F809A1B} Connect \r\n"
       "   _Version        =   393216\r\nEnd\r\nAttribute VB_Name = \"Connect\"\r\n"
       "Option Explicit\r\n",
       kActiveXDesigner, "Connect", {"Option Explicit"}},
  };
}

// Files are named .txt, so the kind comes from each case's header and not from an extension.
TEST_F(ModuleFileTest, LoadAndExportGiveTheSameBytes) {
  int n = 0;
  for (const RoundTrip& t : RoundTrips()) {
    SCOPED_TRACE(t.label);
    // The running counter gives each case its own file, so no case can read an earlier one's
    // bytes.
    const std::string path = Write("file" + std::to_string(++n) + ".txt", t.bytes);
    VBComponent& c = Components().Load(path);
    EXPECT_EQ(c.Name(), t.name);
    EXPECT_EQ(c.Type(), t.type);
    EXPECT_EQ(CodeLines(c), t.code);
    EXPECT_EQ(c.ExportText(), t.bytes);

    // Exported to disk and read again, the file is still the same.
    const std::string again = dir_ + "/again" + std::to_string(n) + ".txt";
    c.Export(again);
    EXPECT_EQ(files::ReadBytes(again), t.bytes);
    // Removed before loading the copy: the copy carries the same VB_Name, and Load would give a
    // taken name a changed name and so export different bytes.
    Components().Remove(c);
    VBComponent& reloaded = Components().Load(again);
    EXPECT_EQ(reloaded.ExportText(), t.bytes);
    Components().Remove(reloaded);
  }
}

TEST_F(ModuleFileTest, KeepsTheEncodingAndLineEndingsItWasReadWith) {
  const std::string bytes = Encode("Attribute VB_Name = \"帳票\"\nSub 印刷()\nEnd Sub\n", kCp932);
  VBComponent& c = Components().Import(Write("a.bas", bytes));
  EXPECT_EQ(c.FileEncoding(), kCp932);
  // Inserting at 2 puts the line before "End Sub". The export must use the file's LF ending and
  // CP932, not the "\r\n" a new file gets.
  c.CodeModule().InsertLines(2, "    MsgBox \"①\"");
  EXPECT_EQ(c.ExportText(),
            Encode("Attribute VB_Name = \"帳票\"\nSub 印刷()\n    MsgBox \"①\"\nEnd Sub\n", kCp932));
}

// For the form, a rename changes both the quoted VB_Name and the name on the designer Begin line,
// keeping the blank after that name. The class has no designer block, so only its quoted name
// changes.
TEST_F(ModuleFileTest, RenamedComponentsExportUnderTheirNewName) {
  VBComponent& form = Components().Import(Write("frmInput.frm", kForm));
  form.SetName("frmEntry");
  EXPECT_EQ(form.ExportText(),
            Replace(Replace(kForm, "frmInput \r\n", "frmEntry \r\n"), "\"frmInput\"", "\"frmEntry\""));

  VBComponent& c = Components().Import(Write("Counter.cls", kClass));
  c.SetName("Tally");
  EXPECT_EQ(c.ExportText(), Replace(kClass, "\"Counter\"", "\"Tally\""));
}

TEST_F(ModuleFileTest, FormDataTravelsWithTheForm) {
  // The explicit length keeps all 11 bytes. Without it, construction would stop at the first NUL
  // and give an empty string.
  const std::string frx("\x00\x01\x02" "frx" "\xFF\x00" "data", 11);
  Write("frmInput.frx", frx);
  VBComponent& form = Components().Import(Write("frmInput.frm", kForm));
  ASSERT_TRUE(form.FormData().has_value());
  EXPECT_EQ(*form.FormData(), frx);

  std::filesystem::create_directory(dir_ + "/out");
  // Export writes the data beside the new file as Copy.frx and rewrites the OleObjectBlob file
  // name to match. Everything from the closing quote on, ":0000" included, is kept.
  form.Export(dir_ + "/out/Copy.frm");
  EXPECT_EQ(files::ReadBytes(dir_ + "/out/Copy.frx"), frx);
  EXPECT_EQ(files::ReadBytes(dir_ + "/out/Copy.frm"),
            Replace(kForm, "\"frmInput.frx\":0000", "\"Copy.frx\":0000"));
  // The exported pair imports again with its data.
  VBComponent& copy = Components().Import(dir_ + "/out/Copy.frm");
  // "frmInput" is still taken by the first import, so the copy gets a "1" appended.
  EXPECT_EQ(copy.Name(), "frmInput1");
  ASSERT_TRUE(copy.FormData().has_value());
  EXPECT_EQ(*copy.FormData(), frx);

  // A form whose data file is missing still comes in, without data, and
  // exports without writing one.
  std::filesystem::create_directory(dir_ + "/bare");
  const std::string bare = dir_ + "/bare/frmInput.frm";
  // The "bare" folder holds no frmInput.frx, so the data file this form names is absent.
  std::ofstream(bare, std::ios::binary) << kForm;
  VBComponent& lone = Components().Import(bare);
  EXPECT_FALSE(lone.FormData().has_value());
  lone.Export(dir_ + "/bare/Other.frm");
  EXPECT_FALSE(files::Exists(dir_ + "/bare/Other.frx"));
  // "frmInput" and "frmInput1" are both taken, so this import becomes "frmInput11". ExportText
  // then writes that name on both the designer line and VB_Name.
  EXPECT_EQ(lone.Name(), "frmInput11");
  EXPECT_EQ(lone.ExportText(), Replace(Replace(kForm, "frmInput \r\n", "frmInput11 \r\n"),
                                       "\"frmInput\"", "\"frmInput11\""));
}

TEST_F(ModuleFileTest, ProcedureAttributesSurviveEditsOfTheDeclaration) {
  const std::string decl = "Public Property Get Value() As Long";
  const long line = 6;
  {
    VBComponent& c = Components().Import(Write("a.cls", kClass));
    ASSERT_EQ(c.CodeModule().Line(line), decl);
    c.CodeModule().DeleteLines(line);
    c.CodeModule().InsertLines(line, decl);
    EXPECT_EQ(c.ExportText(), kClass);
    // Deleted and written again a second time: still one copy of each.
    c.CodeModule().DeleteLines(line);
    c.CodeModule().InsertLines(line, decl);
    EXPECT_EQ(c.ExportText(), kClass);
    Components().Remove(c);
  }
  {
    // Written back as a continued statement: the attributes follow its end.
    VBComponent& c = Components().Import(Write("b.cls", kClass));
    c.CodeModule().DeleteLines(line);
    // One InsertLines text with "\r\n" becomes two code lines. The attributes must follow the
    // second one, which ends the statement, not sit between the two.
    c.CodeModule().InsertLines(line, "Public Property Get Value() _\r\n    As Long");
    EXPECT_EQ(c.ExportText(), Replace(kClass, decl + "\r\n",
                                      "Public Property Get Value() _\r\n    As Long\r\n"));
    Components().Remove(c);
  }
  {
    // The declaration line itself made to continue keeps its attributes out
    // of the statement.
    VBComponent& c = Components().Import(Write("c.cls", kClass));
    // The attributes stay with the edited line here. Serialize moves hidden lines to their
    // statement's end, computed back to front from Continues, so they land after "    As Long".
    c.CodeModule().ReplaceLine(line, "Public Property Get Value() _");
    c.CodeModule().InsertLines(line + 1, "    As Long");
    EXPECT_EQ(c.ExportText(), Replace(kClass, decl + "\r\n",
                                      "Public Property Get Value() _\r\n    As Long\r\n"));
    Components().Remove(c);
  }
  {
    // A deleted procedure takes its attributes with it.
    VBComponent& c = Components().Import(Write("d.cls", kClass));
    c.CodeModule().DeleteLines(5, 5);  // comment, declaration, body, End, blank
    const std::string text = c.ExportText();
    EXPECT_EQ(text.find("Value.VB_"), std::string::npos);
    EXPECT_NE(text.find("Private mCount As Long\r\n\r\nPublic Sub Reset()"), std::string::npos);
    Components().Remove(c);
  }
}

// Every bad file must fail with the same message through both Import and Load, prefixed by its
// path. long_name has 32 characters, one more than the 31 the taken-name test treats as the
// longest name.
TEST_F(ModuleFileTest, RefusesFilesThatAreNotModules) {
  const std::string long_name(32, 'a');
  struct Bad {
    std::string bytes;
    std::string message;  // after "<path>: "
  } cases[] = {
      {"Attribute VB_Name = \"../evil\"\r\n",
       "component name \"../evil\" is not a valid VBA identifier"},
      {"Attribute VB_Name = \"1abc\"\r\n", "component name \"1abc\" is not a valid VBA identifier"},
      {"Attribute VB_Name = \"a b\"\r\n", "component name \"a b\" is not a valid VBA identifier"},
      {"Attribute VB_Name = \"\"\r\n", "component name \"\" is not a valid VBA identifier"},
      {"Attribute VB_Name = \"" + long_name + "\"\r\n",
       "component name \"" + long_name + "\" is not a valid VBA identifier"},
      {std::string("Attribute VB_Name = \"M\"\r\n\0\x01", 27), "not a module file (binary data)"},
      {Replace(kForm, "\"frmInput.frx\"", "\"../secret.frx\""),
       "form data file \"../secret.frx\" is not a plain file name"},
      {Replace(kForm, "\"frmInput.frx\"", "\"/etc/x.frx\""),
       "form data file \"/etc/x.frx\" is not a plain file name"},
      {Replace(kForm, "\"frmInput.frx\"", "\"sub\\x.frx\""),
       "form data file \"sub\\x.frx\" is not a plain file name"},
  };
  // Every case overwrites the same bad.bas, so each message carries the same path prefix.
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.message);
    const std::string path = Write("bad.bas", b.bytes);
    EXPECT_EQ(ErrorOf([&] { Components().Import(path); }), path + ": " + b.message);
    EXPECT_EQ(ErrorOf([&] { Components().Load(path); }), path + ": " + b.message);
  }
  // None of the refused reads, Load's included, leaves a component behind.
  EXPECT_EQ(Components().Count(), 0);

  const std::string missing = dir_ + "/missing.bas";
  // Only the path's presence in the message is checked for a missing file; the rest of the wording
  // is left free.
  EXPECT_NE(ErrorOf([&] { Components().Import(missing); }).find(missing), std::string::npos);
}

// Each import of a taken name appends one more "1": Module1, then Module11, then Module111. The
// written VB_Name follows the new name.
TEST_F(ModuleFileTest, ImportOfATakenNameAppendsOnes) {
  const std::string path = Write("Module1.bas", "Attribute VB_Name = \"Module1\"\r\nDim x\r\n");
  EXPECT_EQ(Components().Import(path).Name(), "Module1");
  EXPECT_EQ(Components().Import(path).Name(), "Module11");
  VBComponent& third = Components().Import(path);
  EXPECT_EQ(third.Name(), "Module111");
  EXPECT_EQ(third.ExportText(), "Attribute VB_Name = \"Module111\"\r\nDim x\r\n");

  // Load names the same way, and says so.
  std::string note;
  // Load renames the same way and also puts both names into note.
  EXPECT_EQ(Components().Load(path, &note).Name(), "Module1111");
  EXPECT_EQ(note, path +
                      ": the name \"Module1\" is taken by an earlier file; loaded as "
                      "\"Module1111\"");

  // A 31-character name has no room for another "1": Import refuses, Load
  // (which must bring every file of a folder in) cuts the name to make room.
  const std::string longest = "A" + std::string(30, 'b');
  const std::string long_path =
      Write("long.bas", "Attribute VB_Name = \"" + longest + "\"\r\n");
  EXPECT_EQ(Components().Import(long_path).Name(), longest);
  // Appending "1" to the 31-character name would give 32 characters, so Import refuses.
  EXPECT_EQ(ErrorOf([&] { Components().Import(long_path); }),
            long_path + ": component name \"" + longest +
                "\" is taken and no free name of at most 31 characters follows it");
  // Load instead cuts one "b" and appends "1", keeping 31 characters. Since that name is then
  // taken, the next Load cuts two and appends "11".
  EXPECT_EQ(Components().Load(long_path).Name(), "A" + std::string(29, 'b') + "1");
  EXPECT_EQ(Components().Load(long_path).Name(), "A" + std::string(28, 'b') + "11");

  // A name that was free gives no note.
  Components().Load(Write("Other.bas", "Attribute VB_Name = \"Other\"\r\n"), &note);
  // Load sets note even when it has nothing to say, overwriting the earlier message with "".
  EXPECT_EQ(note, "");
}

// Code kept in a file without the editor's header is a module all the same:
// named after the file, of the kind its header (when it has one) or else its
// extension gives, and written back without a header added.
TEST_F(ModuleFileTest, FilesWithoutVbNameAreNamedAfterTheFile) {
  const std::string code = "Option Explicit\r\nSub A()\r\nEnd Sub\r\n";
  const std::string class_header =
      "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\nEND\r\n";
  const struct {
    std::string file, bytes, name;
    int type;
    bool noted;  // the file name had to be changed into a name
  } cases[] = {
      {"util.bas", code, "util", kStdModule, false},
      {"Shape.cls", "Private mX As Long\n", "Shape", kClassModule, false},
      {"Dialog.FRM", "Private Sub UserForm_Click()\r\nEnd Sub\r\n", "Dialog", kMSForm, false},
      {"notes.txt", code, "notes", kStdModule, false},
      {"empty.bas", "", "empty", kStdModule, false},
      // The header, when there is one, tells the kind, whatever the extension.
      {"Kept.bas", class_header + code, "Kept", kClassModule, false},
      // An Attribute line inside the code names nothing.
      {"Late.bas", "Option Explicit\r\nAttribute VB_Name = \"Late2\"\r\n", "Late", kStdModule,
       false},
      {"alpha v2.bas", code, "alpha_v2", kStdModule, true},
      {"my-module (old).cls", code, "my_module_old", kClassModule, true},
      {"2024 report.bas", code, "Module2024_report", kStdModule, true},
      {"_private.frm", code, "UserForm_private", kMSForm, true},
      {"-draft-.bas", code, "draft", kStdModule, true},
      {"売上 集計.bas", code, "売上_集計", kStdModule, true},
      {"!!!.bas", code, "Module", kStdModule, true},
      {"ab\xff.bas", code, "ab", kStdModule, true},
      {std::string(40, 'x') + ".bas", code, std::string(31, 'x'), kStdModule, true},
  };
  // Each case is read twice, by Load and by Import, and both must derive the same name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Write(c.file, c.bytes);
    std::string note;
    VBComponent& loaded = Components().Load(path, &note);
    EXPECT_EQ(loaded.Name(), c.name);
    EXPECT_EQ(loaded.Type(), c.type);
    EXPECT_EQ(loaded.SourceFile(), path);
    // A file without a header exports without one; no default header is added.
    EXPECT_EQ(loaded.ExportText(), c.bytes);
    EXPECT_EQ(note.empty(), !c.noted) << note;
    if (c.noted) {
      EXPECT_EQ(note, path +
                          ": no Attribute VB_Name line and the file name is not a component "
                          "name; named \"" +
                          c.name + "\"");
    }
    // Every name derived from a file must pass the same check ParseModuleFile applies to a
    // VB_Name.
    EXPECT_TRUE(IsValidIdentifier(loaded.Name()));
    Components().Remove(loaded);

    // Imported, the same file gives the same name (the file's own bytes,
    // written to a file of that name, read back as the same component).
    VBComponent& imported = Components().Import(path);
    EXPECT_EQ(imported.Name(), c.name);
    // Import leaves SourceFile empty, where Load recorded the path.
    EXPECT_EQ(imported.SourceFile(), "");
    // The copy is named after the component with its type's extension, so a headerless copy loaded
    // back takes the same name and kind from its file name.
    const std::string copy = dir_ + "/copy/" + imported.Name() + *ExtensionForType(c.type);
    std::filesystem::create_directories(dir_ + "/copy");
    imported.Export(copy);
    EXPECT_EQ(files::ReadBytes(copy), c.bytes);
    Components().Remove(imported);
    EXPECT_EQ(Components().Load(copy).Name(), c.name);
    Components().Remove(Components().Item(c.name));
  }

  // A stem that is a taken name is treated as any taken name.
  Components().Load(Write("Util.bas", "Attribute VB_Name = \"Util\"\r\n"));
  std::string note;
  // "Util" makes "util" count as taken, so the stem gets a "1" like any taken name.
  EXPECT_EQ(Components().Load(Write("util.cls", code), &note).Name(), "util1");
  EXPECT_EQ(note, dir_ +
                      "/util.cls: the name \"util\" is taken by an earlier file; loaded as "
                      "\"util1\"");
  // Both notes at once.
  EXPECT_EQ(Components().Load(Write("util!.bas", code), &note).Name(), "util11");
  EXPECT_EQ(note, dir_ +
                      "/util!.bas: no Attribute VB_Name line and the file name is not a "
                      "component name; named \"util\"; the name \"util\" is taken by an "
                      "earlier file; loaded as \"util11\"");
}

// A file of ASCII only, without a byte order mark, reads the same in every
// code page; text added to it must be written in the one the editor reads
// it in. A file that is UTF-8 by its own text or mark stays UTF-8.
TEST_F(ModuleFileTest, AsciiFilesTakeNewTextInTheLegacyCodePage) {
  // Pure ASCII with no mark, so the code page used for added text comes from TREVALO_CODEPAGE, or
  // CP932 when it is not set.
  const std::string ascii = "Attribute VB_Name = \"Plain\"\r\nSub A()\r\nEnd Sub\r\n";
  const struct {
    const char* label;
    const char* codepage;  // TREVALO_CODEPAGE, nullptr for none
    std::string bytes;
    std::string added;     // the line inserted
    std::string expected;  // the bytes written, "" when refused
    std::string refused;   // the error, when refused
  } cases[] = {
      {"CP932 by default", nullptr, ascii, "' 概要：",
       Encode("Attribute VB_Name = \"Plain\"\r\nSub A()\r\n' 概要：\r\nEnd Sub\r\n", kCp932), ""},
      {"CP1252 by the variable", "1252", ascii, "' Résumé",
       "Attribute VB_Name = \"Plain\"\r\nSub A()\r\n' R\xe9sum\xe9\r\nEnd Sub\r\n", ""},
      {"headerless", nullptr, "Sub A()\nEnd Sub\n", "' 合計",
       Encode("Sub A()\n' 合計\nEnd Sub\n", kCp932), ""},
      {"a character CP932 lacks", nullptr, ascii, "' 合 \U0001F600", "",
       "Plain: line 3: character '\U0001F600' cannot be written in CP932"},
      {"a character CP1252 lacks", "1252", ascii, "' 概要", "",
       "Plain: line 3: character '概' cannot be written in CP1252"},
      {"UTF-8 by its text", nullptr, "Attribute VB_Name = \"Plain\"\n' é\n", "' 概要",
       "Attribute VB_Name = \"Plain\"\n' 概要\n' é\n", ""},
      {"UTF-8 by its mark", nullptr,
       "\xEF\xBB\xBF"
       "Attribute VB_Name = \"Plain\"\n",
       "' 概要",
       "\xEF\xBB\xBF"
       "Attribute VB_Name = \"Plain\"\n' 概要\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Sets TREVALO_CODEPAGE for this case through cp; a null codepage stands for no setting.
    testing::ScopedEnv cp("TREVALO_CODEPAGE", c.codepage);
    VBComponent& comp = Components().Load(Write("Plain.bas", c.bytes));
    EXPECT_EQ(comp.ExportText(), c.bytes) << "unchanged, the file comes back as it was";
    comp.CodeModule().InsertLines(comp.CodeModule().CountOfLines() > 1 ? 2 : 1, c.added);
    if (c.refused.empty()) {
      EXPECT_EQ(comp.ExportText(), c.expected);
    } else {
      EXPECT_EQ(ErrorOf([&] { comp.ExportText(); }), c.refused);
    }
    Components().Remove(comp);
  }
}

// Load keeps kDocument, while Import of the same file gives a class module. "Sheet1" is then taken
// by the loaded one, so the import becomes "Sheet11".
TEST_F(ModuleFileTest, ImportMakesADocumentAClassAndLoadKeepsIt) {
  const std::string sheet =
      Replace(Replace(Replace(kClass, "\"Counter\"", "\"Sheet1\""), "PredeclaredId = False",
                      "PredeclaredId = True"),
              "Exposed = False", "Exposed = True");
  const std::string path = Write("Sheet1.cls", sheet);
  EXPECT_EQ(Components().Load(path).Type(), kDocument);
  VBComponent& imported = Components().Import(path);
  EXPECT_EQ(imported.Name(), "Sheet11");
  EXPECT_EQ(imported.Type(), kClassModule);
}

TEST_F(ModuleFileTest, UnencodableCharacterNamesFileAndLine) {
  const std::string bytes = Encode(
      "Attribute VB_Name = \"帳票\"\r\nSub 印刷()\r\nAttribute 印刷.VB_Description = \"x\"\r\n"
      "    MsgBox \"完了\"\r\nEnd Sub\r\n",
      kCp932);
  VBComponent& c = Components().Import(Write("帳票.bas", bytes));
  c.CodeModule().ReplaceLine(2, "    MsgBox \"\U0001F600\"");
  EXPECT_EQ(ErrorOf([&] { c.ExportText(); }),
            "帳票: line 4: character '\U0001F600' cannot be written in CP932");
  const std::string out = dir_ + "/out.bas";
  EXPECT_EQ(ErrorOf([&] { c.Export(out); }),
            out + ": line 4: character '\U0001F600' cannot be written in CP932");
  // Export fails before writing anything, so no partial file is left at out.
  EXPECT_FALSE(files::Exists(out));
}

TEST_F(ModuleFileTest, PropertiesListNameDesignerPropertiesAndAttributes) {
  VBComponent& form = Components().Import(Write("frmInput.frm", kForm));
  std::vector<std::pair<std::string, std::string>> got;
  for (const Property& p : form.Properties()) got.emplace_back(p.Name, p.Value);
  // "Name" comes first, from VB_Name. Then come the designer's top-level property lines: the Font
  // and pnlTop blocks and the OleObjectBlob line are left out. Attributes other than VB_Name
  // follow. Values are trimmed but keep trailing comments, such as "1  'CenterOwner".
  const std::vector<std::pair<std::string, std::string>> want = {
      {"Name", "frmInput"},
      {"Caption", "\"入力\""},
      {"ClientHeight", "3180"},
      {"StartUpPosition", "1  'CenterOwner"},
      {"VB_GlobalNameSpace", "False"},
      {"VB_Creatable", "False"},
      {"VB_PredeclaredId", "True"},
      {"VB_Exposed", "False"},
  };
  EXPECT_EQ(got, want);

  // A module whose header holds only VB_Name has just the Name property.
  VBComponent& module = Components().Import(Write("m.bas", "Attribute VB_Name = \"M\"\r\n"));
  ASSERT_EQ(module.Properties().size(), 1u);
  EXPECT_EQ(module.Properties()[0].Value, "M");
}

// Add gives a component with no header read, so export writes a DefaultHeader. Parsing it back
// must give the same name and type: the document header sets PredeclaredId and Exposed both True,
// which the parser classes as kDocument.
TEST_F(ModuleFileTest, NewComponentsExportAsFilesThatReadBackTheSame) {
  for (int type : {kStdModule, kClassModule, kMSForm, kDocument}) {
    SCOPED_TRACE(type);
    VBComponent& c = Components().Add(type);
    c.CodeModule().InsertLines(1, "Option Explicit\r\nSub A()\r\nEnd Sub");
    const std::string text = c.ExportText();
    ModuleFileData data = ParseModuleFile(text, "new");
    EXPECT_EQ(data.name, c.Name());
    EXPECT_EQ(data.type, type);
    // The single InsertLines text holding two "\r\n" becomes three code lines.
    ASSERT_EQ(data.code.size(), 3u);
    EXPECT_EQ(data.code[1].text, "Sub A()");
    EXPECT_EQ(data.default_eol, "\r\n");
  }
}

}  // namespace
}  // namespace trevalo
