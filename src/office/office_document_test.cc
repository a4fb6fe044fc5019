// The Office-made documents beside the checkout: every one read as an
// independent reader read it (the fixtures' README), and written back with
// only the project's changed streams different.
#include "office/office_document.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "office/cfb.h"
#include "office/codepage.h"
#include "office/office_error.h"
#include "office/zip_package.h"
#include "testing/office_fixtures.h"

namespace trevalo::office {
namespace {

using testing::OfficeFixtures;
using testing::ReadBinary;

// One fixture document and what reading it must give: its declared code page, and its modules in
// the form that Listing produces.
struct Expected {
  const char* file;
  int codepage;
  const char* modules;  // "Name kind; ..." in dir order
};

// What each document holds, as the fixtures' README lists it.
const Expected kDocuments[] = {
    {"openpyxl_empty_wb_russian_code_name.xlsm", 1251,
     "Лист3 doc; ЭтаКнига doc; Лист1 doc; Лист2 doc"},
    {"openpyxl_vba-test.xlsm", 1252,
     "Sheet1 doc; ThisWorkbook doc; Calculations std; AutoComp form; EditNoncomps form; "
     "Sorting std; Formatting std"},
    {"poi_0-www-crossref-org.lib.rivier.edu_education-files_suffix-generator.xlsm", 10000,
     "Module1 std; ThisWorkbook doc; Sheet1 doc; Sheet2 doc; Module2 std; Sheet3 doc"},
    {"poi_45431.xlsm", 950, "Module1 std; ThisWorkbook doc; Sheet1 doc; Sheet2 doc; Sheet3 doc"},
    {"poi_ExcelWithAttachments.xlsm", 1251,
     "Module1 std; ThisWorkbook doc; Sheet1 doc; Sheet2 doc; Sheet3 doc"},
    {"poi_SimpleMacro.xlsm", 1252,
     "Module1 std; ThisWorkbook doc; Sheet1 doc; Sheet2 doc; Sheet3 doc"},
    {"sheetjs_BlankSheetTypes.xlsm", 10000,
     "ThisWorkbook doc; Sheet1 doc; Chart1 doc; Module1 std; UserForm1 form; Class1 cls"},
    {"xlsxwriter_macro04.xlsm", 1252, "Module1 std; ThisWorkbook doc; Sheet1 doc"},
    {"extools_ExTools_OptPack.xlam", 932,
     "ThisWorkbook doc; Sheet1 doc; mdlModPhoneNumber std; frmTranslation form; mdlLang std; "
     "mdlCommon std; mdlConvJapaneseNumber std; mdlBarcode std"},
    {"poi_testVarious.xlsb", 1252, "Module1 std; ThisWorkbook doc; Sheet1 doc"},
    {"sheetjs_apachepoi_31749.xls.xlsb", 1252,
     "frmRROptions form; UW_Workbook doc; UW_Code std; Proj_Template doc; "
     "frmSummaryOptions form; frmMFULogin form"},
    {"sheetjs_apachepoi_ExcelWithAttachments.xlsm.xlsb", 1252,
     "Module1 std; ThisWorkbook doc; Sheet1 doc; Sheet2 doc; Sheet3 doc"},
    {"exceldatareader_Test_Issue_11642_ValuesNotLoaded.xls", 1250,
     "Module1 std; Ten_skoroszyt doc; Arkusz1 doc; Arkusz2 doc; Arkusz3 doc"},
    {"poi_12561-2.xls", 932, "Sheet1 doc; ThisWorkbook doc"},
    {"poi_39234.xls", 1251,
     "ThisWorkbook doc; Sheet1 doc; Sheet2 doc; Sheet3 doc; JML std; UTIL cls; Loader cls"},
    {"poi_60273.xls", 10000, "Module1 std; ThisWorkbook doc"},
    {"poi_SimpleMacro.xls", 1252,
     "Module1 std; ThisWorkbook doc; Sheet1 doc; Sheet2 doc; Sheet3 doc"},
    {"oletools_oleform-PR314.docm", 1252,
     "ThisDocument doc; UserFormTEST1 form; UserFormTest2 form; NewMacros std"},
    {"poi_SimpleMacro.docm", 1252, "ThisDocument doc; Module1 std"},
    {"macmillan_LOC_Tags.dotm", 1252, "ThisDocument doc; UserForm1 form; LOC_Tags std"},
    {"poi_SimpleMacro.doc", 1252, "ThisDocument doc; Module1 std"},
    {"extools_ExTools4ppt.pptm", 932, "mdlLang std; mdlCommon std; mdlAdjustShape std"},
    {"poi_SimpleMacro.pptm", 1252, "Module1 std"},
};

// Gives the short kind names used in kDocuments; "?" comes back only for a value outside the four
// named kinds.
const char* KindName(ModuleKind k) {
  switch (k) {
    case ModuleKind::kStandard:
      return "std";
    case ModuleKind::kClass:
      return "cls";
    case ModuleKind::kDocument:
      return "doc";
    case ModuleKind::kForm:
      return "form";
  }
  return "?";
}

// Joins each module as its name, a space and its kind name, separated by "; ", such as "Module1
// std; ThisWorkbook doc". An empty project gives "".
std::string Listing(const VbaProject& p) {
  std::string out;
  for (const ModuleRecord& m : p.modules()) {
    out += (out.empty() ? "" : "; ") + m.name + " " + KindName(m.kind);
  }
  return out;
}

// Every stream of a compound file below `path`, by path.
void Streams(const CompoundFile& f, const std::string& path, std::map<std::string, std::string>& out) {
  // Any child that is not a stream is taken to be a storage and walked recursively, so out gets
  // streams at every depth, under paths such as "VBA/dir".
  for (const std::string& child : f.Children(path)) {
    const std::string p = path.empty() ? child : path + "/" + child;
    if (f.IsStream(p)) {
      out[p] = f.ReadStream(p);
    } else {
      Streams(f, p, out);
    }
  }
}

// The compound file holding the project: the document itself, or its
// project part.
CompoundFile ProjectFile(const std::string& bytes, const std::string& what, std::string* part) {
  // For a compound file, *part is left as it was, so callers start it empty and end up comparing
  // "" with "".
  if (!bytes.starts_with("PK")) return CompoundFile::Parse(bytes, what);
  // For a zip package, the project part's name is written to *part and that part's bytes are
  // parsed.
  const ZipPackage p = ZipPackage::Parse(bytes, what);
  *part = FindProject(p, what).part;
  return CompoundFile::Parse(p.Read(*part), what);
}

class Documents : public ::testing::Test {
 protected:
  // Runs the fixture requirement before each test, since every test here reads files through Bytes
  // from the fixtures directory.
  void SetUp() override { TREVALO_REQUIRE_OFFICE_FIXTURES(); }
  static std::string Bytes(const char* file) { return ReadBinary(OfficeFixtures() / file); }
};

TEST_F(Documents, EveryDocumentListsItsModules) {
  // Each document is opened and checked against its code page and module list, and each module's
  // source, and each form's designer text, is checked for its first line.
  for (const Expected& e : kDocuments) {
    SCOPED_TRACE(e.file);
    const OfficeDocument d = OfficeDocument::Open(Bytes(e.file), e.file);
    EXPECT_EQ(d.project().codepage(), e.codepage);
    EXPECT_EQ(Listing(d.project()), e.modules);
    for (const ModuleRecord& m : d.project().modules()) {
      // Every module's text begins with its name attribute.
      EXPECT_TRUE(m.source.starts_with("Attribute VB_Name = \"")) << m.name;
      if (m.kind == ModuleKind::kForm) {
        EXPECT_TRUE(m.designer.starts_with("VERSION 5.00")) << m.name;
      }
    }
    // Only xlsxwriter_macro04.xlsm is expected to be signed; every other fixture must read as
    // unsigned.
    EXPECT_EQ(d.is_signed(), std::string(e.file) == "xlsxwriter_macro04.xlsm");
  }
}

// Text read where the README says it is: Japanese, Cyrillic and Polish
// decode in their code pages, and Mac modules keep their LF or CR endings.
TEST_F(Documents, TextKeepsItsCodePageAndLineEndings) {
  const struct {
    const char* file;
    const char* module;
    const char* contains;  // UTF-8
  } cases[] = {
      {"extools_ExTools_OptPack.xlam", "mdlLang", "\xe3\x81"},  // hiragana
      {"poi_ExcelWithAttachments.xlsm", "Module1", "Новый год"},
      {"exceldatareader_Test_Issue_11642_ValuesNotLoaded.xls", "Module1", "zerową ilością zamówienia"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const OfficeDocument d = OfficeDocument::Open(Bytes(c.file), c.file);
    for (const ModuleRecord& m : d.project().modules()) {
      // Only the named module is checked; if no module has that name, the case checks nothing.
      if (m.name != c.module) continue;
      // A module's source is held as bytes in the project's code page, so it is decoded before the
      // UTF-8 text is looked for.
      const auto text = DecodeCodepage(m.source, d.project().codepage());
      ASSERT_TRUE(text.has_value());
      EXPECT_NE(text->find(c.contains), std::string::npos);
    }
  }
  // The modules of sheetjs_BlankSheetTypes.xlsm must hold no CR and those of poi_60273.xls no LF,
  // so reading must leave line endings as they are stored.
  const OfficeDocument mac = OfficeDocument::Open(Bytes("sheetjs_BlankSheetTypes.xlsm"), "m");
  for (const ModuleRecord& m : mac.project().modules()) {
    EXPECT_EQ(m.source.find('\r'), std::string::npos) << m.name;
  }
  const OfficeDocument old = OfficeDocument::Open(Bytes("poi_60273.xls"), "o");
  for (const ModuleRecord& m : old.project().modules()) {
    EXPECT_EQ(m.source.find('\n'), std::string::npos) << m.name;
  }
}

TEST_F(Documents, DamagedModuleOffsetIsAClearError) {
  try {
    // This fixture's ThisDocument module gives an offset where no module text lies; the error must
    // name the file, the module and the offset.
    OfficeDocument::Open(Bytes("poi_60279.doc"), "poi_60279.doc");
    FAIL() << "read a module whose text is not at its offset";
  } catch (const OfficeError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("poi_60279.doc"), std::string::npos) << m;
    EXPECT_NE(m.find("ThisDocument"), std::string::npos) << m;
    EXPECT_NE(m.find("offset"), std::string::npos) << m;
  }
}

// A changed module is written at offset 0 with the caches invalidated; every
// other stream, and every other part of a package, keeps its bytes.
TEST_F(Documents, WritingChangesOnlyTheProjectsChangedStreams) {
  for (const Expected& e : kDocuments) {
    SCOPED_TRACE(e.file);
    const std::string before = Bytes(e.file);
    OfficeDocument d = OfficeDocument::Open(before, e.file);
    // The last module changes: a comment line at its end, in its own endings.
    const std::size_t last = d.project().modules().size() - 1;
    const std::string old_source = d.project().modules()[last].source;
    // The appended line uses the module's own ending: CRLF if any CRLF occurs, else LF if any LF
    // occurs, else CR. For example, "Sub A()\r\nEnd Sub" gets "\r\n".
    const std::string eol = old_source.find("\r\n") != std::string::npos ? "\r\n"
                            : old_source.find('\n') != std::string::npos ? "\n"
                                                                          : "\r";
    const std::string new_source = old_source + "' written by the test" + eol;
    d.project().SetSource(last, new_source);
    ASSERT_TRUE(d.project().changed());
    // Signed documents are saved with their signature removed, because Save refuses them
    // otherwise.
    const std::string after = d.Save(/*remove_signature=*/d.is_signed());

    // Reading the saved document back must give the same module sources as the edited project in
    // memory.
    const OfficeDocument again = OfficeDocument::Open(after, e.file);
    ASSERT_EQ(again.project().modules().size(), d.project().modules().size());
    for (std::size_t i = 0; i < again.project().modules().size(); ++i) {
      EXPECT_EQ(again.project().modules()[i].source, d.project().modules()[i].source);
    }

    std::string part_before, part_after;
    const CompoundFile old_file = ProjectFile(before, e.file, &part_before);
    const CompoundFile new_file = ProjectFile(after, e.file, &part_after);
    // The project must stay in the same zip part; for compound files both names stay empty.
    EXPECT_EQ(part_before, part_after);
    std::map<std::string, std::string> old_streams, new_streams;
    Streams(old_file, "", old_streams);
    Streams(new_file, "", new_streams);
    std::string root;
    if (old_file.IsStorage("_VBA_PROJECT_CUR")) root = "_VBA_PROJECT_CUR/";
    // Macros is checked second, so it would win if both storages were present; with neither, the
    // project lies at the root.
    if (old_file.IsStorage("Macros")) root = "Macros/";
    const std::string vba = root + "VBA/";
    for (const auto& [path, bytes] : old_streams) {
      // Every __SRP_ stream under VBA/ must be gone after writing, which is how the caches count
      // as invalidated.
      if (path.starts_with(vba + "__SRP_")) {
        EXPECT_FALSE(new_streams.count(path)) << path;
        continue;
      }
      // dir is rewritten, and _VBA_PROJECT is checked further down, so both are skipped here.
      if (path == vba + "dir" || path == vba + "_VBA_PROJECT") continue;
      ASSERT_TRUE(new_streams.count(path)) << path;
      // Streams whose names begin with byte 0x05 only need to exist; their contents may differ.
      if (path.starts_with("\x05")) continue;
      // Any stream under VBA/ that differs is accepted as the changed module, so the test does not
      // pin which module stream changed; every other stream must match exactly.
      const bool changed_module =
          new_streams[path] != bytes && path.starts_with(vba);
      if (changed_module) continue;
      EXPECT_EQ(new_streams[path], bytes) << path;
    }
    // The rewritten _VBA_PROJECT must be exactly seven bytes long with these five leading bytes,
    // whatever it held before.
    EXPECT_EQ(new_streams[vba + "_VBA_PROJECT"].substr(0, 5), std::string("\xCC\x61\xFF\xFF\x00", 5));
    EXPECT_EQ(new_streams[vba + "_VBA_PROJECT"].size(), 7u);

    if (before.starts_with("PK")) {
      const ZipPackage p = ZipPackage::Parse(before, e.file);
      const ZipPackage q = ZipPackage::Parse(after, e.file);
      for (const std::string& name : p.Parts()) {
        if (name == part_before) continue;
        // When the signature was removed, parts may have been deleted and the relationships and
        // content-types parts may have been edited; any other part must keep its bytes.
        if (d.is_signed() && !q.Has(name)) continue;
        ASSERT_TRUE(q.Has(name)) << name;
        if (d.is_signed() && (name.ends_with(".rels") || name == "[Content_Types].xml")) continue;
        EXPECT_EQ(q.Read(name), p.Read(name)) << name;
      }
    }
  }
}

TEST_F(Documents, OnlyTheChangedModuleStreamChanges) {
  const std::string before = Bytes("poi_SimpleMacro.xls");
  OfficeDocument d = OfficeDocument::Open(before, "x.xls");
  // Module1 is module 0 here, and the other four module streams must keep their bytes exactly.
  d.project().SetSource(0, d.project().modules()[0].source + "' more\r\n");
  const std::string after = d.Save(false);
  const CompoundFile a = CompoundFile::Parse(before, "a");
  const CompoundFile b = CompoundFile::Parse(after, "b");
  for (const char* m : {"ThisWorkbook", "Sheet1", "Sheet2", "Sheet3"}) {
    const std::string path = std::string("_VBA_PROJECT_CUR/VBA/") + m;
    EXPECT_EQ(a.ReadStream(path), b.ReadStream(path)) << m;
  }
  const std::string module = b.ReadStream("_VBA_PROJECT_CUR/VBA/Module1");
  EXPECT_EQ(module[0], '\x01');  // compressed source at offset 0
}

TEST_F(Documents, SignedProjectIsRefusedOrItsSignatureRemoved) {
  OfficeDocument d = OfficeDocument::Open(Bytes("xlsxwriter_macro04.xlsm"), "macro04.xlsm");
  ASSERT_TRUE(d.is_signed());
  d.project().SetSource(0, d.project().modules()[0].source + "' x\r\n");
  // Saving without removing the signature throws; the same document can still be saved with
  // removal straight after.
  EXPECT_THROW(d.Save(false), OfficeError);
  const std::string after = d.Save(true);
  const ZipPackage q = ZipPackage::Parse(after, "new");
  // The signature part, its content-type override and any relationship naming it must all be gone,
  // and the saved file must reopen unsigned.
  EXPECT_FALSE(q.Has("xl/vbaProjectSignature.bin"));
  EXPECT_EQ(q.Read("[Content_Types].xml").find("vbaProjectSignature"), std::string::npos);
  // The relationships part may be absent altogether, as when removing the signature left it with
  // no relationships.
  EXPECT_FALSE(q.Has("xl/_rels/vbaProject.bin.rels") &&
               q.Read("xl/_rels/vbaProject.bin.rels").find("Signature") != std::string::npos);
  EXPECT_FALSE(OfficeDocument::Open(after, "new").is_signed());
}

TEST_F(Documents, AddedModulesReadBackWithTheirKinds) {
  for (const char* file : {"poi_SimpleMacro.xlsm", "poi_39234.xls", "poi_SimpleMacro.doc"}) {
    SCOPED_TRACE(file);
    OfficeDocument d = OfficeDocument::Open(Bytes(file), file);
    const std::size_t n = d.project().modules().size();
    const std::string name = d.project().modules()[0].name;
    // Adding a module under a name already taken returns the name actually given, the old name
    // with "1" appended; the name comes from the argument and not from the VB_Name text in the
    // source.
    const std::string taken =
        d.project().AddModule(name, ModuleKind::kStandard, "Attribute VB_Name = \"x\"\r\nSub A()\r\nEnd Sub\r\n");
    EXPECT_EQ(taken, name + "1");
    d.project().AddModule("NewClass", ModuleKind::kClass,
                          "Attribute VB_Name = \"NewClass\"\r\nPublic X As Long\r\n");
    const std::string saved = d.Save(false);
    const OfficeDocument again = OfficeDocument::Open(saved, file);
    ASSERT_EQ(again.project().modules().size(), n + 2);
    // The PROJECT stream names the class, PROJECTwm both new modules.
    std::string part;
    const CompoundFile cf = ProjectFile(saved, file, &part);
    const std::string root = cf.IsStorage("_VBA_PROJECT_CUR") ? "_VBA_PROJECT_CUR/"
                             : cf.IsStorage("Macros")         ? "Macros/"
                                                              : "";
    const std::string project = cf.ReadStream(root + "PROJECT");
    // Each PROJECT entry must stand as a whole CRLF-delimited line: Class= for the class and
    // Module= for the standard module.
    EXPECT_NE(project.find("\r\nClass=NewClass\r\n"), std::string::npos) << project;
    EXPECT_NE(project.find("\r\nModule=" + name + "1\r\n"), std::string::npos) << project;
    // The module lines must be placed before the project's Name= line and not appended at the
    // stream's end.
    EXPECT_LT(project.find("Class=NewClass"), project.find("Name="));
    const std::string wm = cf.ReadStream(root + "PROJECTwm");
    // A PROJECTwm entry holds the name in the code page, a NUL, then the name in UTF-16LE, and the
    // stream must still end in two NUL bytes.
    EXPECT_NE(wm.find("NewClass" + std::string(1, '\0') + Utf8ToUtf16Le("NewClass")),
              std::string::npos);
    EXPECT_TRUE(wm.ends_with(std::string(2, '\0')));
    // Both added modules must read back after the existing ones, in the order they were added.
    EXPECT_EQ(again.project().modules()[n].name, name + "1");
    EXPECT_EQ(again.project().modules()[n].kind, ModuleKind::kStandard);
    EXPECT_EQ(again.project().modules()[n + 1].name, "NewClass");
    EXPECT_EQ(again.project().modules()[n + 1].kind, ModuleKind::kClass);
    EXPECT_EQ(again.project().modules()[n + 1].source,
              "Attribute VB_Name = \"NewClass\"\r\nPublic X As Long\r\n");
    // Forms cannot be added; asked of the document already saved, this throws OfficeError.
    EXPECT_THROW(d.project().AddModule("F", ModuleKind::kForm, ""), OfficeError);
  }
}

// The project inside a .ppt (a compressed compound file in one of the
// presentation's records) reads; it is never written back.
TEST_F(Documents, PresentationProjectsAreReadOnly) {
  const struct {
    const char* file;
    int codepage;
  } cases[] = {{"oletools_sample_with_vba.ppt", 949}, {"poi_WithMacros.ppt", 936}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    OfficeDocument d = OfficeDocument::Open(Bytes(c.file), c.file);
    // Each .ppt holds one standard module, and its code page is read from the embedded project.
    EXPECT_EQ(d.project().codepage(), c.codepage);
    EXPECT_EQ(Listing(d.project()), "Module1 std");
    EXPECT_NE(d.project().modules()[0].source.find("Sub "), std::string::npos);
    // The change is accepted in memory, but Save must still throw for a .ppt.
    d.project().SetSource(0, d.project().modules()[0].source + "' x\r\n");
    EXPECT_THROW(d.Save(false), OfficeError);
  }
}

TEST_F(Documents, AccessDatabasesAndOtherFilesAreRefusedByName) {
  // The Jet header text at offset 4 is refused; the .mdb name alone would be refused too.
  EXPECT_THROW(OfficeDocument::Open(std::string(4, '\0') + "Standard Jet DB" + std::string(100, '\0'),
                                    "db.mdb"),
               OfficeError);
  try {
    // Text that is neither a zip nor a compound file is refused despite its .xlsm name, and the
    // error names the file.
    OfficeDocument::Open("plain text", "notes.xlsm");
    FAIL();
  } catch (const OfficeError& e) {
    EXPECT_NE(std::string(e.what()).find("notes.xlsm"), std::string::npos);
  }
}

}  // namespace
}  // namespace trevalo::office
