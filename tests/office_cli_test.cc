// Office documents through the trevalo program: every Office-made document
// beside the checkout lists, exports and formats; what is written re-reads
// as the formatted code; signed and damaged documents are refused and left
// as they were.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "office/office_document.h"
#include "office/office_error.h"
#include "testing/office_fixtures.h"
#include "platform/files.h"
#include "testing/run_program.h"
#include "testing/test_files.h"

namespace trevalo {
namespace {

namespace fs = std::filesystem;
using testing::OfficeFixtures;
using testing::ProgramResult;
using testing::ReadBinary;

// The program under test and the shipped settings file are located through the TREVALO_BINARY and
// TREVALO_SOURCE_DIR macros, which must be defined when this test is compiled.
const std::string kBinary = TREVALO_BINARY;
const std::string kSettings = std::string(TREVALO_SOURCE_DIR) + "/data/trevalo.ini";

// Every readable document (the damaged one and the .ppt files have tests of
// their own).
const char* const kReadable[] = {
    "openpyxl_empty_wb_russian_code_name.xlsm",
    "openpyxl_vba-test.xlsm",
    "poi_0-www-crossref-org.lib.rivier.edu_education-files_suffix-generator.xlsm",
    "poi_45431.xlsm",
    "poi_ExcelWithAttachments.xlsm",
    "poi_SimpleMacro.xlsm",
    "sheetjs_BlankSheetTypes.xlsm",
    "xlsxwriter_macro04.xlsm",
    "extools_ExTools_OptPack.xlam",
    "poi_testVarious.xlsb",
    "sheetjs_apachepoi_31749.xls.xlsb",
    "sheetjs_apachepoi_ExcelWithAttachments.xlsm.xlsb",
    "exceldatareader_Test_Issue_11642_ValuesNotLoaded.xls",
    "poi_12561-2.xls",
    "poi_39234.xls",
    "poi_60273.xls",
    "poi_SimpleMacro.xls",
    "oletools_oleform-PR314.docm",
    "poi_SimpleMacro.docm",
    "macmillan_LOC_Tags.dotm",
    "poi_SimpleMacro.doc",
    "extools_ExTools4ppt.pptm",
    "poi_SimpleMacro.pptm",
};

// The fixture the tests treat as digitally signed. It is also listed in kReadable, so the
// whole-way test has to add --remove-signature before formatting it in place.
const char* kSigned = "xlsxwriter_macro04.xlsm";

class OfficeCli : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary root. work is the program's working folder, io goes to
  // RunProgram, and tmp and home back TMPDIR and HOME, so temporary and per-user files land under
  // root_.
  void SetUp() override {
    TREVALO_REQUIRE_OFFICE_FIXTURES();
    root_ = files::NativePath(testing::MakeTempDir("trevalo-office-"));
    for (const char* d : {"work", "tmp", "home", "io"}) fs::create_directory(root_ / d);
  }
  // root_ stays empty if SetUp stopped before setting it. The error_code overload keeps a failed
  // removal from throwing during teardown.
  void TearDown() override {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  // With no argument this gives the working folder itself. Every relative path handed to the
  // program resolves against this folder, because it is the program's working directory.
  fs::path Work(const std::string& rel = "") const { return root_ / "work" / rel; }

  // A writable copy of a fixture in the working folder.
  std::string Copy(const std::string& fixture, const std::string& as = "") const {
    // A non-empty `as` places the copy under another relative name, such as "books/poi_39234.xls".
    // That name's folder must already exist.
    const std::string name = as.empty() ? fixture : as;
    // overwrite_existing lets a test copy the same fixture again over an earlier copy.
    fs::copy_file(OfficeFixtures() / fixture, Work(name), fs::copy_options::overwrite_existing);
    // Owner read and write are set so that in-place formatting can replace the copy even when the
    // fixture itself is read-only.
    fs::permissions(Work(name), fs::perms::owner_read | fs::perms::owner_write);
    return name;
  }

  ProgramResult Run(std::vector<std::string> args, const std::string& input = "") const {
    // args is taken by value so that the binary's path can be put first without touching the
    // caller's list.
    args.insert(args.begin(), kBinary);
    // Pinning SOURCE_DATE_EPOCH and TZ keeps time-dependent output, such as export's dated folder
    // name, the same on every run.
    return testing::RunProgram(args, Work().string(), (root_ / "io").string(), input,
                               {{"TMPDIR", (root_ / "tmp").string()},
                                {"HOME", (root_ / "home").string()},
                                {"XDG_CONFIG_HOME", std::nullopt},
                                {"SOURCE_DATE_EPOCH", "981209100"},
                                {"TZ", "UTC"},
                                {"TREVALO_HOME", std::nullopt},
                                {"TREVALO_CODEPAGE", std::nullopt}});
  }

  // The files of a folder by name.
  std::map<std::string, std::string> Files(const fs::path& dir) const {
    std::map<std::string, std::string> out;
    // Only the folder's top level is read, as raw bytes, so line endings are compared exactly.
    // Keying by file name makes comparisons independent of directory order.
    for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = ReadBinary(e.path());
    return out;
  }

  static std::vector<std::string> ModuleNames(const std::string& bytes, const std::string& what) {
    std::vector<std::string> out;
    // The document is parsed with the library rather than the program, which gives a module list
    // to check the program's output against. `what` is the name the parser reports in errors.
    const auto d = office::OfficeDocument::Open(bytes, what);
    for (const auto& m : d.project().modules()) out.push_back(m.name);
    return out;
  }

  fs::path root_;
};

// The whole way through for every document: it lists, exports and formats;
// the formatted document re-reads as the formatted code (exporting it gives
// the files that formatting its export gives); formatting it again changes
// nothing and does not rewrite it.
TEST_F(OfficeCli, EveryDocumentListsExportsAndFormats) {
  // Each fixture is copied afresh and then removed along with its before and after folders at the
  // end of the pass, so the next fixture starts with an empty working folder.
  for (const char* fixture : kReadable) {
    SCOPED_TRACE(fixture);
    const std::string doc = Copy(fixture);
    const std::string original = ReadBinary(Work(doc));
    const std::vector<std::string> names = ModuleNames(original, doc);

    ProgramResult r = Run({"list", "components", "--scope", "project", "--settings", kSettings, doc});
    ASSERT_EQ(r.status, 0) << r.err;
    // This is only a substring check: a module name that is contained in another listed name would
    // also pass.
    for (const std::string& n : names) EXPECT_NE(r.out.find(n), std::string::npos) << n;

    // Export, then format the exported files.
    r = Run({"export", doc, "--to", "before", "--settings", kSettings});
    ASSERT_EQ(r.status, 0) << r.err;
    // Export must write exactly one file per module of the unformatted document.
    EXPECT_EQ(Files(Work("before")).size(), names.size());
    std::vector<std::string> args = {"format", "-i", "--settings", kSettings};
    // Every exported file is passed, relative to the working folder, and formatted in place.
    for (const auto& [name, bytes] : Files(Work("before"))) args.push_back("before/" + name);
    r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;

    // Format the document, then export it.
    std::vector<std::string> format = {"format", "-i", "--settings", kSettings, doc};
    // Without this flag the signed document would be refused with status 2, as the signed-project
    // test shows.
    if (std::string(fixture) == kSigned) format.push_back("--remove-signature");
    r = Run(format);
    ASSERT_EQ(r.status, 0) << r.err;
    r = Run({"export", doc, "--to", "after", "--settings", kSettings});
    ASSERT_EQ(r.status, 0) << r.err;
    // This is the central equivalence. Formatting the document and then exporting it must give,
    // byte for byte and name for name, what exporting and then formatting the files gives.
    EXPECT_EQ(Files(Work("after")), Files(Work("before")));

    // Formatted once, it formats to itself and is not written again.
    r = Run({"format", "--check", "--settings", kSettings, doc});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // A rewrite would replace the file: its bytes and time stay as they were.
    const std::string bytes_before = ReadBinary(Work(doc));
    // The write time catches a rewrite that puts back identical bytes, which the byte comparison
    // alone would miss.
    const auto time_before = fs::last_write_time(Work(doc));
    r = Run({"format", "-i", "--settings", kSettings, doc});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::last_write_time(Work(doc)), time_before);
    EXPECT_EQ(ReadBinary(Work(doc)), bytes_before);
    fs::remove_all(Work("before"));
    fs::remove_all(Work("after"));
    fs::remove(Work(doc));
  }
}

// The shipped settings with an indent of 2: formatting changes every
// indented line.
std::string IndentTwoSettings() {
  // If the key is missing, EXPECT_NE records the failure but carries on. replace at npos then
  // throws std::out_of_range. 14 is the length of "cboOTind_num=4".
  std::string ini = ReadBinary(kSettings);
  const std::size_t at = ini.find("cboOTind_num=4");
  EXPECT_NE(at, std::string::npos);
  return ini.replace(at, 14, "cboOTind_num=2");
}

TEST_F(OfficeCli, SignedProjectIsRefusedAndLeftUntouched) {
  const std::string doc = Copy(kSigned);
  const std::string original = ReadBinary(Work(doc));
  // The indent of 2 makes formatting change every indented line, so each refusal below is for a
  // document that really would be written.
  std::ofstream(Work("indent2.ini"), std::ios::binary) << IndentTwoSettings();
  const std::string settings = Work("indent2.ini").string();
  // A minimal module file, so that the import case is refused for the signature alone.
  std::ofstream(Work("New.bas"), std::ios::binary) << "Attribute VB_Name = \"New\"\r\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"format", "-i", "--settings", settings, doc},
        std::vector<std::string>{"format", "--settings", settings, doc},
        std::vector<std::string>{"import", doc, "New.bas", "--settings", settings}}) {
    const ProgramResult r = Run(args);
    // All three commands, including the one that would only write to stdout, must fail with status
    // 2. They must name the reason and the document, print nothing, and leave the file
    // byte-identical.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("digitally signed"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(doc), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(ReadBinary(Work(doc)), original);
  }
  // Nothing is written by --check, so a signed document is checked as any.
  const ProgramResult check = Run({"format", "--check", "--settings", settings, doc});
  // Status 1 with the document's name on stdout means the check found that the document would
  // change.
  EXPECT_EQ(check.status, 1) << check.err;
  EXPECT_EQ(check.out, doc + "\n");

  // Told to, the document is written without its signature.
  const ProgramResult written =
      Run({"format", "-i", "--remove-signature", "--settings", settings, doc});
  ASSERT_EQ(written.status, 0) << written.err;
  // The document is reopened with the library. The two-space indent before MsgBox shows that the
  // indent-2 settings were applied.
  const auto d = office::OfficeDocument::Open(ReadBinary(Work(doc)), doc);
  EXPECT_FALSE(d.is_signed());
  EXPECT_NE(d.project().modules()[0].source.find("\r\n  MsgBox"), std::string::npos);
}

TEST_F(OfficeCli, DamagedAndUnsupportedDocumentsAreClearErrors) {
  // Each case pairs a fixture with text its error must contain; here the expected text is a module
  // name.
  const struct {
    const char* fixture;
    const char* message;
  } cases[] = {
      {"poi_60279.doc", "ThisDocument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string doc = Copy(c.fixture);
    const std::string original = ReadBinary(Work(doc));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list", "components", "--settings", kSettings, doc},
          std::vector<std::string>{"format", "-i", "--settings", kSettings, doc}}) {
      const ProgramResult r = Run(args);
      // Listing and in-place formatting must both fail with status 2, and the damaged file must
      // stay as it was.
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find(doc), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(ReadBinary(Work(doc)), original);
    }
  }
  fs::create_directory(Work("db"));
  // The content is not a database at all, yet the error is expected to mention Access.
  std::ofstream(Work("db/data.accdb")) << "not really";
  const ProgramResult r = Run({"list", "components", "--settings", kSettings, "db/data.accdb"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Access"), std::string::npos) << r.err;
}

// A .ppt lists, exports and checks; writing it is refused by name and it is
// left as it was.
TEST_F(OfficeCli, PresentationIsReadButNotWritten) {
  for (const char* fixture : {"oletools_sample_with_vba.ppt", "poi_WithMacros.ppt"}) {
    SCOPED_TRACE(fixture);
    const std::string doc = Copy(fixture);
    const std::string original = ReadBinary(Work(doc));
    ProgramResult r = Run({"list", "components", "--settings", kSettings, doc});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Module1"), std::string::npos);
    r = Run({"export", doc, "--to", "out", "--settings", kSettings});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadBinary(Work("out/Module1.bas")).starts_with("Attribute VB_Name = \"Module1\""));
    fs::remove_all(Work("out"));
  }
  // The loop removes only the out folder, so this copy from the first pass is still in the working
  // folder.
  const std::string doc = "oletools_sample_with_vba.ppt";
  const std::string original = ReadBinary(Work(doc));
  ProgramResult r = Run({"format", "--check", "--settings", kSettings, doc});
  EXPECT_EQ(r.status, 1) << r.err;
  r = Run({"format", "-i", "--settings", kSettings, doc});
  // --check may report the .ppt as changing (status 1), but writing it fails with status 2 and a
  // message naming the file.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(doc + ": the VBA project of a .ppt file is read only"), std::string::npos)
      << r.err;
  EXPECT_EQ(ReadBinary(Work(doc)), original);
}

TEST_F(OfficeCli, FormatWritesTheNewDocumentToStdoutOrShowsADiff) {
  const std::string doc = Copy("poi_SimpleMacro.docm");
  const std::string original = ReadBinary(Work(doc));
  // Without -i or --diff, the formatted document goes to stdout and the file on disk is not
  // touched.
  ProgramResult r = Run({"format", "--settings", kSettings, doc});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBinary(Work(doc)), original);
  ASSERT_NE(r.out, original);
  // stdout is parsed as a whole document: the bytes must be a readable document with both modules.
  const auto formatted = office::OfficeDocument::Open(r.out, "stdout");
  ASSERT_EQ(formatted.project().modules().size(), 2u);

  r = Run({"format", "--diff", "--settings", kSettings, doc});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(doc + ":Module1"), std::string::npos) << r.out;
  // Only changed modules appear in the diff, each labeled "document:module".
  EXPECT_EQ(r.out.find(doc + ":ThisDocument"), std::string::npos) << r.out;  // unchanged

  r = Run({"format", "--check", "--settings", kSettings, doc});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, doc + "\n");
}

// export writes the dated folder beside the document, or with --to the
// given folder, where it overwrites files of the same names and deletes
// nothing.
TEST_F(OfficeCli, ExportWritesBesideTheDocumentOrIntoAFolder) {
  fs::create_directory(Work("books"));
  const std::string doc = Copy("poi_39234.xls", "books/poi_39234.xls");
  // Without --to, export creates a dated folder beside the document, here inside books.
  ProgramResult r = Run({"export", doc, "--settings", kSettings});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto dated = Files(Work("books/Tmp20010203"));
  std::vector<std::string> names;
  // Map order makes this list sorted by name.
  for (const auto& [name, bytes] : dated) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"JML.bas", "Loader.cls", "Sheet1.cls", "Sheet2.cls",
                                             "Sheet3.cls", "ThisWorkbook.cls", "UTIL.cls"}));
  // A class module's file carries the header the editor writes on export.
  EXPECT_TRUE(dated.at("Loader.cls").starts_with(
      "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\nEND\r\n"
      "Attribute VB_Name = \"Loader\"\r\nAttribute VB_GlobalNameSpace = False\r\n"));
  // The header must not carry a VB_Base attribute.
  EXPECT_EQ(dated.at("Loader.cls").find("VB_Base"), std::string::npos);

  fs::create_directories(Work("src/vba"));
  std::ofstream(Work("src/vba/JML.bas")) << "old";
  std::ofstream(Work("src/vba/notes.txt")) << "kept";
  // Exporting into an existing folder overwrites JML.bas with the fresh export but keeps the
  // unrelated notes.txt, hence one file more than the dated export.
  r = Run({"export", doc, "--to", "src/vba", "--settings", kSettings});
  ASSERT_EQ(r.status, 0) << r.err;
  auto into = Files(Work("src/vba"));
  EXPECT_EQ(into.at("notes.txt"), "kept");
  EXPECT_EQ(into.at("JML.bas"), dated.at("JML.bas"));
  EXPECT_EQ(into.size(), dated.size() + 1);
  // A --to path whose folders do not exist yet is created, nested levels included.
  r = Run({"export", doc, "--to", "new/deeper", "--settings", kSettings});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Files(Work("new/deeper")), dated);
}

TEST_F(OfficeCli, ImportAddsModulesUnderFreeNames) {
  const std::string doc = Copy("poi_SimpleMacro.xlsm");
  std::ofstream(Work("Module1.bas"), std::ios::binary)
      << "Attribute VB_Name = \"Module1\"\r\nSub Added()\r\nEnd Sub\r\n";
  std::ofstream(Work("Helper.bas"), std::ios::binary)
      << "Attribute VB_Name = \"Helper\"\r\nPublic Function Twice(x)\r\nTwice = 2 * x\r\nEnd Function\r\n";
  const ProgramResult r = Run({"import", doc, "Module1.bas", "Helper.bas", "--settings", kSettings});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto d = office::OfficeDocument::Open(ReadBinary(Work(doc)), doc);
  const auto& m = d.project().modules();
  // The document has five modules before the import. The two new ones are appended in argument
  // order. Module1 is taken, so the first becomes Module11 and its VB_Name attribute is rewritten
  // to match.
  ASSERT_EQ(m.size(), 7u);
  EXPECT_EQ(m[5].name, "Module11");
  EXPECT_EQ(m[6].name, "Helper");
  EXPECT_NE(m[5].source.find("Attribute VB_Name = \"Module11\"\r\nSub Added()"), std::string::npos)
      << m[5].source;
  EXPECT_EQ(m[6].kind, office::ModuleKind::kStandard);
}

TEST_F(OfficeCli, ShellSavesTheDocument) {
  const std::string doc = Copy("poi_SimpleMacro.xls");
  const std::string original = ReadBinary(Work(doc));
  // The shell reads commands from stdin. Quitting without save leaves the file unchanged and warns
  // about unsaved changes on stderr.
  ProgramResult r = Run({"shell", "--settings", kSettings, doc},
                        "replace Module1 2 \"' changed in the shell\"\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("unsaved"), std::string::npos) << r.err;
  EXPECT_EQ(ReadBinary(Work(doc)), original);

  // The same edit followed by save writes the document; the new comment is found in the first
  // module.
  r = Run({"shell", "--settings", kSettings, doc},
          "replace Module1 2 \"' changed in the shell\"\nsave\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const auto d = office::OfficeDocument::Open(ReadBinary(Work(doc)), doc);
  EXPECT_NE(d.project().modules()[0].source.find("' changed in the shell"), std::string::npos);
}

TEST_F(OfficeCli, CompactRefusesADocument) {
  const std::string doc = Copy("poi_SimpleMacro.xlsm");
  const std::string original = ReadBinary(Work(doc));
  // Compacting a document is refused with status 2 and an error mentioning compact; the file is
  // left unchanged.
  const ProgramResult r = Run({"compact", doc, "--settings", kSettings});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("compact"), std::string::npos) << r.err;
  EXPECT_EQ(ReadBinary(Work(doc)), original);
}

}  // namespace
}  // namespace trevalo
