// An independent reader of what we write: LibreOffice opens every document
// that `trevalo format -i` wrote, imports its VBA modules as Basic modules,
// and saves them in its own format; each module's code must be the code we
// wrote. LibreOffice leaves out the Attribute lines and puts two lines of
// its own first; everything else it keeps as it read it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "office/codepage.h"
#include "office/office_document.h"
#include "office/zip_package.h"
#include "testing/office_fixtures.h"
#include "platform/files.h"
#include "testing/process.h"
#include "testing/run_program.h"
#include "testing/test_files.h"

namespace trevalo {
namespace {

namespace fs = std::filesystem;
using testing::OfficeFixtures;
using testing::ReadBinary;

const std::string kBinary = TREVALO_BINARY;
const std::string kSettings = std::string(TREVALO_SOURCE_DIR) + "/data/trevalo.ini";

// Documents by the format LibreOffice saves their application's files in.
const std::map<std::string, std::vector<std::string>> kByFormat = {
    {"ods",
     {"openpyxl_empty_wb_russian_code_name.xlsm", "openpyxl_vba-test.xlsm",
      "poi_0-www-crossref-org.lib.rivier.edu_education-files_suffix-generator.xlsm",
      "poi_45431.xlsm", "poi_ExcelWithAttachments.xlsm", "poi_SimpleMacro.xlsm",
      "sheetjs_BlankSheetTypes.xlsm", "xlsxwriter_macro04.xlsm", "extools_ExTools_OptPack.xlam",
      "poi_testVarious.xlsb", "sheetjs_apachepoi_31749.xls.xlsb",
      "sheetjs_apachepoi_ExcelWithAttachments.xlsm.xlsb",
      "exceldatareader_Test_Issue_11642_ValuesNotLoaded.xls", "poi_12561-2.xls", "poi_39234.xls",
      "poi_60273.xls", "poi_SimpleMacro.xls"}},
    {"odt",
     {"oletools_oleform-PR314.docm", "poi_SimpleMacro.docm", "macmillan_LOC_Tags.dotm",
      "poi_SimpleMacro.doc"}},
    {"odp", {"extools_ExTools4ppt.pptm", "poi_SimpleMacro.pptm"}},
};

// The copy's name: the extension goes into the stem too, as LibreOffice
// names what it saves after the stem only (poi_SimpleMacro.xls and .xlsm
// would both be saved as poi_SimpleMacro.ods).
std::string CopyName(const std::string& fixture) {
  const fs::path p(fixture);
  return p.stem().string() + "_" + p.extension().string().substr(1) + p.extension().string();
}

// The file LibreOffice is given: the document itself, or for an add-in
// (which LibreOffice refuses to load) a copy whose main part is declared a
// workbook; its project part is the one we wrote, byte for byte.
std::string ForLibreOffice(const fs::path& folder, const std::string& doc) {
  if (!doc.ends_with(".xlam")) return doc;
  const office::ZipPackage p = office::ZipPackage::Parse(ReadBinary(folder / doc), doc);
  std::string types = p.Read("[Content_Types].xml");
  const std::string addin = "application/vnd.ms-excel.addin.macroEnabled.main+xml";
  const std::size_t at = types.find(addin);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) {
    types.replace(at, addin.size(), "application/vnd.ms-excel.sheet.macroEnabled.main+xml");
  }
  const std::string twin = fs::path(doc).stem().string() + "_as_book.xlsm";
  std::ofstream(folder / twin, std::ios::binary) << p.Write({{"[Content_Types].xml", types}}, {});
  return twin;
}

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "";
  std::size_t pos = 0;
  while (pos <= p.size()) {
    std::size_t end = p.find(':', pos);
    if (end == std::string::npos) end = p.size();
    const fs::path candidate = fs::path(p.substr(pos, end - pos)) / program;
    if (!p.substr(pos, end - pos).empty() && fs::exists(candidate)) return candidate.string();
    pos = end + 1;
  }
  return "";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0, i = 0;
  while (i < text.size()) {
    if (text[i] == '\r' || text[i] == '\n') {
      out.push_back(text.substr(start, i - start));
      i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

std::string Joined(std::vector<std::string> lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The code of a module as we wrote it, without the Attribute lines.
std::string OurCode(const office::ModuleRecord& m, int codepage) {
  const std::string text = office::DecodeCodepage(m.source, codepage).value_or(m.source);
  std::vector<std::string> kept;
  for (const std::string& l : Lines(text)) {
    if (!l.starts_with("Attribute ")) kept.push_back(l);
  }
  return Joined(kept);
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    const std::size_t semi = s.find(';', i);
    const std::string entity = s.substr(i + 1, semi - i - 1);
    if (entity == "amp") out += '&';
    else if (entity == "lt") out += '<';
    else if (entity == "gt") out += '>';
    else if (entity == "quot") out += '"';
    else if (entity == "apos") out += '\'';
    else if (entity.starts_with("#x")) out += static_cast<char>(std::stoi(entity.substr(2), nullptr, 16));
    else if (entity.starts_with("#")) out += static_cast<char>(std::stoi(entity.substr(1)));
    i = semi;
  }
  return out;
}

// The code of a Basic module LibreOffice saved: its text without the lines
// LibreOffice adds before the code.
std::optional<std::string> TheirCode(const office::ZipPackage& saved, const std::string& module) {
  for (const std::string& part : saved.Parts()) {
    if (!part.starts_with("Basic/") || !part.ends_with("/" + module + ".xml")) continue;
    const std::string xml = saved.Read(part);
    const std::size_t open = xml.find("<script:module");
    const std::size_t start = xml.find('>', open) + 1;
    const std::size_t end = xml.rfind("</script:module>");
    std::vector<std::string> lines = Lines(Unescape(xml.substr(start, end - start)));
    std::size_t skip = 0;
    while (skip < lines.size() && skip < 3 &&
           (lines[skip].starts_with("Rem Attribute VBA_ModuleType=") ||
            lines[skip] == "Option VBASupport 1" || lines[skip] == "Option ClassModule")) {
      ++skip;
    }
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(skip));
    // Where LibreOffice cannot run VBA (its presentations) it keeps the code
    // as comments in one Sub named after the module.
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.size() >= 2 && lines.front() == "Sub " + module && lines.back() == "End Sub") {
      std::vector<std::string> code;
      for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        if (!lines[i].starts_with("Rem")) return "not commented out: " + lines[i];
        code.push_back(lines[i].substr(lines[i].starts_with("Rem ") ? 4 : 3));
      }
      lines = code;
    }
    return Joined(lines);
  }
  return std::nullopt;
}

TEST(OfficeLibreOffice, OpensEveryWrittenDocumentWithTheFormattedCode) {
  TREVALO_REQUIRE_OFFICE_FIXTURES();
  if (testing::RunningUnderWine()) {
    GTEST_SKIP() << "Wine has no LibreOffice (Windows programs there cannot start Linux's)";
  }
  const std::string soffice = FindOnPath("soffice");
  if (soffice.empty()) {
    if (testing::InCi()) FAIL() << "soffice (LibreOffice) is not on the PATH";
    GTEST_SKIP() << "soffice (LibreOffice) is not installed";
  }
  const fs::path root = files::NativePath(testing::MakeTempDir("trevalo-lo-"));
  for (const char* d : {"work", "io", "out", "tmp", "home"}) fs::create_directory(root / d);
  const std::map<std::string, std::optional<std::string>> env = {
      {"TMPDIR", (root / "tmp").string()}, {"HOME", (root / "home").string()},
      {"SOURCE_DATE_EPOCH", "981209100"}, {"TZ", "UTC"}};

  int changed = 0;
  for (const auto& [format, documents] : kByFormat) {
    std::vector<std::string> convert = {soffice,
                                        "-env:UserInstallation=file://" + (root / "profile").string(),
                                        "--headless", "--norestore", "--convert-to", format,
                                        "--outdir", (root / "out").string()};
    for (const std::string& fixture : documents) {
      const std::string doc = CopyName(fixture);
      fs::copy_file(OfficeFixtures() / fixture, root / "work" / doc);
      fs::permissions(root / "work" / doc, fs::perms::owner_read | fs::perms::owner_write);
      const testing::ProgramResult r =
          testing::RunProgram({kBinary, "format", "-i", "--remove-signature", "--settings",
                               kSettings, doc},
                              (root / "work").string(), (root / "io").string(), "", env);
      ASSERT_EQ(r.status, 0) << doc << ": " << r.err;
      changed += ReadBinary(root / "work" / doc) != ReadBinary(OfficeFixtures() / fixture);
      convert.push_back(ForLibreOffice(root / "work", doc));
    }
    const testing::ProgramResult r =
        testing::RunProgram(convert, (root / "work").string(), (root / "io").string(), "", env);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  EXPECT_GT(changed, 0) << "formatting changed no document, so LibreOffice checked nothing new";

  for (const auto& [format, documents] : kByFormat) {
    for (const std::string& fixture : documents) {
      const std::string doc = CopyName(fixture);
      SCOPED_TRACE(doc);
      const std::string stem = fs::path(ForLibreOffice(root / "work", doc)).stem().string();
      const fs::path saved_path = root / "out" / (stem + "." + format);
      ASSERT_TRUE(fs::exists(saved_path)) << "LibreOffice did not convert it";
      const office::ZipPackage saved = office::ZipPackage::Parse(ReadBinary(saved_path), doc);
      const auto ours = office::OfficeDocument::Open(ReadBinary(root / "work" / doc), doc);
      for (const office::ModuleRecord& m : ours.project().modules()) {
        const std::optional<std::string> theirs = TheirCode(saved, m.name);
        ASSERT_TRUE(theirs.has_value()) << "LibreOffice has no module " << m.name;
        EXPECT_EQ(*theirs, OurCode(m, ours.project().codepage())) << m.name;
      }
    }
  }
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace trevalo
