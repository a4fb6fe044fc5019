/*
 * Tests CompoundFile against real Office containers and against files it builds with Create. The
 * fixture tests parse each container and follow its VBA project. They decompress the `dir` stream
 * and read it record by record to find the modules, then decompress each module's text. The
 * round-trip tests serialize and check the raw layout through header fields at the compound file
 * format's offsets, then parse again and compare paths, entry info and bytes. The damage tests
 * corrupt a small generated sample at offsets found through its own header and expect an
 * OfficeError whose message begins with the file name.
 */
#include "office/cfb.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>

#include "office/ovba_compression.h"
#include "platform/files.h"

namespace trevalo::office {
namespace {

// Special values a FAT entry can hold in place of a next-sector number: a FAT sector, a DIFAT
// sector, a free sector, and the end of a chain.
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEnd = 0xFFFFFFFE;

// Little-endian read of four bytes starting at `at`; bytes 01 02 03 04 give 0x04030201. There is
// no bounds check, so callers must stay inside `s`.
std::uint32_t U32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}
// Little-endian read of two bytes, low byte first.
std::uint16_t U16(const std::string& s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                    (static_cast<unsigned char>(s[at + 1]) << 8));
}
// Little-endian write of four bytes over existing bytes of `s`, used to plant damage in a
// serialized file. The string must already reach `at + 4`.
void Set32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The Office fixtures are looked up beside the source tree given by the build, not inside it, so a
// checkout may lack them.
std::string FixtureDir() { return std::string(TREVALO_SOURCE_DIR) + "/../shared/fixtures/office"; }

// Only the exact value "true" counts as running in CI.
bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

// Fixture tests skip when the fixture directory is absent, but fail under CI so a missing checkout
// cannot pass unnoticed. The do/while(0) wrapper lets the macro be used as a single statement.
#define REQUIRE_FIXTURES()                                                                  \
  do {                                                                                      \
    if (!files::IsDirectory(FixtureDir())) {                                                \
      if (InCi()) FAIL() << "the Office fixtures are missing: " << FixtureDir();            \
      GTEST_SKIP() << "the Office fixtures are not beside this checkout: " << FixtureDir(); \
    }                                                                                       \
  } while (0)

// One entry of a zip package, read with libzip.
std::string ZipEntry(const std::string& path, const std::string& name) {
  // libzip reports why opening failed through `err`; only the null result is checked here.
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (z == nullptr) throw std::runtime_error("cannot open " + path + " as a zip package");
  zip_stat_t st;
  zip_file_t* f = nullptr;
  std::string data;
  // The entry's size comes from zip_stat and sizes the buffer; zip_fopen runs only when the stat
  // succeeded, through the short-circuit of &&.
  if (zip_stat(z, name.c_str(), 0, &st) == 0 && (f = zip_fopen(z, name.c_str(), 0)) != nullptr) {
    data.resize(st.size);
    const zip_int64_t n = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    // A short read empties the buffer, so it is reported below as a missing entry rather than
    // returned truncated.
    if (n != static_cast<zip_int64_t>(st.size)) data.clear();
  }
  zip_close(z);
  // An entry that exists but holds zero bytes is also reported as missing, since emptiness is the
  // only failure signal.
  if (data.empty()) throw std::runtime_error("no " + name + " in " + path);
  return data;
}

// The compound file of a fixture: the file itself, or the VBA project part
// of a zip package.
std::string FixtureBytes(const std::string& file, const std::string& part) {
  const std::string path = FixtureDir() + "/" + file;
  return part.empty() ? files::ReadBytes(path) : ZipEntry(path, part);
}

// Turns UTF-16LE bytes into UTF-8 one 16-bit unit at a time; an odd trailing byte is ignored.
std::string Utf16ToUtf8(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned c = U16(bytes, i);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two-byte form for units below 0x800: Cyrillic 'Л' (0x041B) gives 0xC0|0x10 = 0xD0, then
      // 0x80|0x1B = 0x9B.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// What the tests need from a project's `dir` stream, read record by record.
struct DirFacts {
  // Both stay -1 when the stream lacks the record that sets them, so the expectations fail
  // visibly.
  int syskind = -1;
  int codepage = -1;
  std::vector<std::pair<std::string, std::uint32_t>> modules;  // stream name, text offset
};

DirFacts ReadDir(const std::string& dir) {
  DirFacts f;
  std::string stream;
  std::size_t p = 0;
  // Each record is a 2-byte id, a 4-byte size and then the data. The loop stops when fewer than 6
  // bytes remain for a header.
  while (p + 6 <= dir.size()) {
    const unsigned id = U16(dir, p);
    // The version record's size field says 4, yet 6 bytes follow.
    const std::size_t size = id == 0x0009 ? 6 : U32(dir, p + 2);
    // substr clamps at the end of the stream, so a size that runs past it yields a shorter record
    // instead of throwing.
    const std::string data = dir.substr(p + 6, size);
    if (id == 0x0001) f.syskind = static_cast<int>(U32(data, 0));
    if (id == 0x0003) f.codepage = U16(data, 0);
    if (id == 0x0032) stream = Utf16ToUtf8(data);
    if (id == 0x0031) f.modules.emplace_back(stream, U32(data, 0));
    // Reading stops at this record id, so records after it are never looked at.
    if (id == 0x0010) break;
    p += 6 + size;
  }
  return f;
}

std::size_t CountLines(const std::string& text) {
  // The line ending is '\n' when any '\n' occurs, else '\r'. "a\r\nb" counts one '\n' plus the
  // unterminated "b", giving 2.
  const char end = text.find('\n') != std::string::npos ? '\n' : '\r';
  std::size_t n = static_cast<std::size_t>(std::count(text.begin(), text.end(), end));
  // An empty text has 0 lines; a final line without an ending still counts.
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') ++n;
  return n;
}

struct Fixture {
  const char* file;
  const char* part;  // the project part inside a zip package, or ""
  const char* root;  // the project storage in the compound file
  int codepage;
  int syskind;
  std::vector<std::string> modules;
  long lines;  // all lines of all modules; -1 where a module's offset is broken
};

const std::vector<Fixture>& Fixtures() {
  static const std::vector<Fixture> f = {
      {"exceldatareader_Test_Issue_11642_ValuesNotLoaded.xls",
       "",
       "_VBA_PROJECT_CUR",
       1250,
       1,
       {"Module1", "Ten_skoroszyt", "Arkusz1", "Arkusz2", "Arkusz3"},
       84},
      {"poi_12561-2.xls", "", "_VBA_PROJECT_CUR", 932, 1, {"Sheet1", "ThisWorkbook"}, 16},
      {"poi_39234.xls",
       "",
       "_VBA_PROJECT_CUR",
       1251,
       1,
       {"ThisWorkbook", "Sheet1", "Sheet2", "Sheet3", "JML", "UTIL", "Loader"},
       57},
      {"poi_60273.xls", "", "_VBA_PROJECT_CUR", 10000, 2, {"Module1", "ThisWorkbook"}, 20},
      {"poi_SimpleMacro.xls",
       "",
       "_VBA_PROJECT_CUR",
       1252,
       3,
       {"Module1", "ThisWorkbook", "Sheet1", "Sheet2", "Sheet3"},
       45},
      {"poi_60279.doc", "", "Macros", 1252, 1, {"ThisDocument"}, -1},
      {"poi_SimpleMacro.doc", "", "Macros", 1252, 1, {"ThisDocument", "Module1"}, 19},
      {"openpyxl_empty_wb_russian_code_name.xlsm",
       "xl/vbaProject.bin",
       "",
       1251,
       1,
       {"Лист3", "ЭтаКнига", "Лист1", "Лист2"},
       35},
      {"extools_ExTools_OptPack.xlam",
       "xl/vbaProject.bin",
       "",
       932,
       3,
       {"ThisWorkbook", "Sheet1", "mdlModPhoneNumber", "frmTranslation", "mdlLang", "mdlCommon",
        "mdlConvJapaneseNumber", "mdlBarcode"},
       1114},
      {"sheetjs_BlankSheetTypes.xlsm",
       "xl/vbaProject.bin",
       "",
       10000,
       2,
       {"ThisWorkbook", "Sheet1", "Chart1", "Module1", "UserForm1", "Class1"},
       58},
      {"sheetjs_apachepoi_31749.xls.xlsb",
       "xl/vbaProject.bin",
       "",
       1252,
       1,
       {"frmRROptions", "UW_Workbook", "UW_Code", "Proj_Template", "frmSummaryOptions",
        "frmMFULogin"},
       4631},
      {"poi_0-www-crossref-org.lib.rivier.edu_education-files_suffix-generator.xlsm",
       "xl/vbaProject.bin",
       "",
       10000,
       3,
       {"Module1", "ThisWorkbook", "Sheet1", "Sheet2", "Module2", "Sheet3"},
       122},
      {"macmillan_LOC_Tags.dotm",
       "word/vbaProject.bin",
       "",
       1252,
       1,
       {"ThisDocument", "UserForm1", "LOC_Tags"},
       1425},
      {"extools_ExTools4ppt.pptm",
       "ppt/vbaProject.bin",
       "",
       932,
       3,
       {"mdlLang", "mdlCommon", "mdlAdjustShape"},
       1745},
  };
  return f;
}

// An empty parent joins to the bare name, so zip project parts with root "" give "VBA" rather than
// "/VBA".
std::string Join(const std::string& a, const std::string& b) { return a.empty() ? b : a + "/" + b; }

// Every path below `path`, storages and streams, depth first.
void Walk(const CompoundFile& cf, const std::string& path, std::vector<std::string>* out) {
  for (const std::string& name : cf.Children(path)) {
    const std::string p = Join(path, name);
    out->push_back(p);
    if (cf.IsStorage(p)) Walk(cf, p, out);
  }
}

// The same entries (names as stored, kind, bytes, directory data) in both.
void ExpectSameTree(const CompoundFile& a, const CompoundFile& b) {
  std::vector<std::string> pa, pb;
  Walk(a, "", &pa);
  Walk(b, "", &pb);
  ASSERT_EQ(pa, pb);
  EXPECT_TRUE(a.Info("") == b.Info(""));
  for (const std::string& p : pa) {
    SCOPED_TRACE(p);
    ASSERT_EQ(a.IsStream(p), b.IsStream(p));
    EXPECT_TRUE(a.Info(p) == b.Info(p));
    if (a.IsStream(p)) {
      EXPECT_EQ(a.ReadStream(p), b.ReadStream(p));
    }
  }
}

// The layout rules every written file keeps: whole sectors, FAT sectors
// marked as such and listed by the header and the DIFAT, every sector in
// use, no sector reached from two places.
void ExpectSoundLayout(const std::string& f) {
  // The sector size is 1 << shift from the header: 9 gives 512, 12 gives 4096.
  const std::size_t ss = std::size_t{1} << U16(f, 0x1E);
  ASSERT_EQ(f.size() % ss, 0u);
  // The header takes the first sector-sized block, so sector s starts at byte (s + 1) * ss and the
  // count excludes that block.
  const std::size_t sectors = f.size() / ss - 1;
  const std::uint32_t fat_count = U32(f, 0x2C);
  std::vector<std::uint32_t> fat_ids, difat_ids;
  // The header holds up to 109 FAT sector numbers. Reading stops early once the header's FAT count
  // is reached.
  for (std::size_t i = 0; i < 109 && fat_ids.size() < fat_count; ++i)
    fat_ids.push_back(U32(f, 0x4C + 4 * i));
  // Each DIFAT sector lists ss/4 - 1 FAT sector numbers and ends with the number of the next DIFAT
  // sector. At 512 bytes that is 127 entries plus the link.
  for (std::uint32_t d = U32(f, 0x44); fat_ids.size() < fat_count;
       d = U32(f, (d + 1) * ss + ss - 4)) {
    ASSERT_LT(d, sectors);
    difat_ids.push_back(d);
    for (std::size_t i = 0; i < ss / 4 - 1 && fat_ids.size() < fat_count; ++i) {
      fat_ids.push_back(U32(f, (d + 1) * ss + 4 * i));
    }
  }
  // The header's DIFAT count must equal the number of DIFAT sectors actually followed.
  EXPECT_EQ(U32(f, 0x48), difat_ids.size());
  std::vector<std::uint32_t> fat;
  for (std::uint32_t s : fat_ids) {
    ASSERT_LT(s, sectors);
    for (std::size_t i = 0; i < ss / 4; ++i) fat.push_back(U32(f, (s + 1) * ss + 4 * i));
  }
  // The FAT must have an entry for every sector of the file, including the FAT and DIFAT sectors
  // themselves.
  ASSERT_GE(fat.size(), sectors);
  for (std::uint32_t s : fat_ids) EXPECT_EQ(fat[s], kFatSect) << "FAT sector " << s;
  for (std::uint32_t s : difat_ids) EXPECT_EQ(fat[s], kDifSect) << "DIFAT sector " << s;
  std::vector<int> pointed(sectors, 0);
  // Entries past the last sector must be free, and every sector inside the file must be in use, so
  // the file carries no unused sectors.
  for (std::size_t s = 0; s < fat.size(); ++s) {
    if (s >= sectors) {
      EXPECT_EQ(fat[s], kFree) << "FAT entry " << s << " past the file";
      continue;
    }
    EXPECT_NE(fat[s], kFree) << "sector " << s << " is written but free";
    // Counting how often each sector is named as a successor finds any sector shared by two chains
    // or reached twice.
    if (fat[s] < sectors) ++pointed[fat[s]];
  }
  for (std::size_t s = 0; s < sectors; ++s)
    EXPECT_LE(pointed[s], 1) << "sector " << s << " in two chains";
}

TEST(CompoundFileTest, ReadsTheVbaProjectsOfOfficeFiles) {
  REQUIRE_FIXTURES();
  for (const Fixture& fx : Fixtures()) {
    SCOPED_TRACE(fx.file);
    const CompoundFile cf = CompoundFile::Parse(FixtureBytes(fx.file, fx.part), fx.file);
    // Join covers both the storage root of .xls/.doc files and the bare root of vbaProject.bin
    // parts.
    const std::string vba = Join(fx.root, "VBA");
    ASSERT_TRUE(cf.IsStorage(vba));
    EXPECT_TRUE(cf.IsStream(Join(fx.root, "PROJECT")));
    EXPECT_EQ(cf.ReadStream(vba + "/_VBA_PROJECT").substr(0, 2), "\xCC\x61");
    // The `dir` stream is compressed and is only readable after OvbaDecompress.
    const DirFacts dir = ReadDir(OvbaDecompress(cf.ReadStream(vba + "/dir"), "dir"));
    EXPECT_EQ(dir.codepage, fx.codepage);
    EXPECT_EQ(dir.syskind, fx.syskind);
    std::vector<std::string> names;
    long lines = 0;
    for (const auto& [stream, offset] : dir.modules) {
      names.push_back(stream);
      const std::string bytes = cf.ReadStream(vba + "/" + stream);
      // The offset must lie inside the module stream before substr uses it, or substr would throw
      // std::out_of_range instead of failing the test.
      ASSERT_LE(offset, bytes.size()) << stream;
      if (fx.lines < 0) {
        // The text is not at the offset the project gives.
        EXPECT_THROW(OvbaDecompress(bytes.substr(offset), stream), OfficeError);
        continue;
      }
      const std::string text = OvbaDecompress(bytes.substr(offset), stream);
      EXPECT_EQ(text.rfind("Attribute VB_Name = \"", 0), 0u) << stream;
      lines += static_cast<long>(CountLines(text));
    }
    std::vector<std::string> expected = fx.modules;
    // The dir stream lists modules in its own order and Fixture lists them as written, so both are
    // sorted before comparing.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    if (fx.lines >= 0) {
      EXPECT_EQ(lines, fx.lines);
    }
  }
}

TEST(CompoundFileTest, FindsNamesWithoutLetterCaseAndWithControlCharacters) {
  REQUIRE_FIXTURES();
  const CompoundFile xls = CompoundFile::Parse(FixtureBytes("poi_SimpleMacro.xls", ""), "xls");
  EXPECT_TRUE(xls.IsStream("\x05SummaryInformation"));
  EXPECT_TRUE(xls.IsStream("workbook"));
  EXPECT_TRUE(xls.IsStorage("_vba_project_cur/vba"));
  EXPECT_EQ(xls.ReadStream("_vba_project_cur/vba/DIR"), xls.ReadStream("_VBA_PROJECT_CUR/VBA/dir"));
  EXPECT_FALSE(xls.Exists("_VBA_PROJECT_CUR/VBA/Module9"));
  EXPECT_FALSE(xls.IsStream("_VBA_PROJECT_CUR"));
  EXPECT_FALSE(xls.IsStorage("Workbook"));
  EXPECT_TRUE(xls.IsStorage(""));
  // Names come back as stored, sorted by length and then uppercased.
  const std::vector<std::string> root = xls.Children("");
  EXPECT_NE(std::find(root.begin(), root.end(), "\x05SummaryInformation"), root.end());
  // Only the length half of the sibling-tree order is checked here; equal lengths may come in
  // either order.
  for (std::size_t i = 1; i < root.size(); ++i) EXPECT_LE(root[i - 1].size(), root[i].size());

  const CompoundFile ru = CompoundFile::Parse(
      FixtureBytes("openpyxl_empty_wb_russian_code_name.xlsm", "xl/vbaProject.bin"), "ru");
  EXPECT_EQ(ru.ReadStream("vba/лист1"), ru.ReadStream("VBA/Лист1"));
  EXPECT_EQ(ru.ReadStream("VBA/этакнига"), ru.ReadStream("VBA/ЭТАКНИГА"));
  const std::vector<std::string> vba = ru.Children("VBA");
  EXPECT_NE(std::find(vba.begin(), vba.end(), "ЭтаКнига"), vba.end());

  // The full message is compared to pin down its form: the file name, the path as the caller wrote
  // it, and the kind expected.
  try {
    xls.ReadStream("_VBA_PROJECT_CUR/VBA/Module9");
    ADD_FAILURE() << "no error";
  } catch (const OfficeError& e) {
    EXPECT_STREQ(e.what(), "xls: no stream '_VBA_PROJECT_CUR/VBA/Module9' in the compound file");
  }
  EXPECT_THROW(xls.ReadStream("_VBA_PROJECT_CUR"), OfficeError);
  EXPECT_THROW(xls.Children("Workbook"), OfficeError);
}

// Every fixture container written again unchanged reads back the same, keeps
// a sound layout, and writing that once more gives the same bytes.
TEST(CompoundFileTest, RewritesOfficeFilesWithoutLosingAnything) {
  REQUIRE_FIXTURES();
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& path : files::ListFiles(FixtureDir())) {
    const std::string ext = files::Extension(path);
    if (ext == ".xls" || ext == ".doc" || ext == ".ppt")
      files.emplace_back(files::BaseName(path), "");
  }
  for (const Fixture& fx : Fixtures()) {
    if (*fx.part) files.emplace_back(fx.file, fx.part);
  }
  // Guards against the test passing vacuously when few fixtures were found.
  ASSERT_GE(files.size(), 16u);
  for (const auto& [file, part] : files) {
    SCOPED_TRACE(file);
    const CompoundFile original = CompoundFile::Parse(FixtureBytes(file, part), file);
    EXPECT_FALSE(original.Modified());
    const std::string written = original.Serialize();
    ExpectSoundLayout(written);
    const CompoundFile again = CompoundFile::Parse(written, "rewritten");
    ExpectSameTree(original, again);
    EXPECT_EQ(again.MajorVersion(), original.MajorVersion());
    // Serializing the reparsed file must give identical bytes, so the output depends only on the
    // tree and not on the input layout.
    EXPECT_EQ(again.Serialize(), written);
  }
}

// Growing a small stream past the mini stream cutoff, shrinking a large one
// under it, adding and removing: every other stream keeps its bytes.
TEST(CompoundFileTest, WritesChangedStreamsAndKeepsTheOthers) {
  REQUIRE_FIXTURES();
  // A project whose largest module stream is past the cutoff.
  CompoundFile cf = CompoundFile::Parse(
      FixtureBytes("sheetjs_apachepoi_31749.xls.xlsb", "xl/vbaProject.bin"), "xlsb");
  // CompoundFile has value semantics here: the copy keeps the unmodified tree for comparison after
  // cf changes.
  const CompoundFile original = cf;
  const std::string vba = "VBA/";
  std::string small, large;
  for (const std::string& name : cf.Children("VBA")) {
    if (name.rfind("__SRP_", 0) == 0) continue;
    const std::size_t n = cf.ReadStream(vba + name).size();
    // `small` must be under the 4096-byte cutoff and `large` at or over it, so the writes below
    // move one stream out of the mini stream and one into it.
    if (n < 4096 && small.empty() && name != "dir") small = name;
    if (n >= 4096 && large.empty()) large = name;
  }
  ASSERT_FALSE(small.empty());
  ASSERT_FALSE(large.empty()) << "no stream of 4096 bytes or more in the VBA storage";
  std::vector<std::string> removed;
  for (const std::string& name : cf.Children("VBA")) {
    if (name.rfind("__SRP_", 0) == 0) removed.push_back(vba + name);
  }
  ASSERT_FALSE(removed.empty());

  std::map<std::string, std::string> written;
  // 12305 bytes, three full 4096-byte blocks plus 17, so it needs sectors of its own.
  std::string grown(4096 * 3 + 17, 'g');
  std::string shrunk = "Attribute VB_Name = \"Sheet1\"\r\n";
  // 4095 and 4096 straddle the mini stream cutoff, testing both sides of the boundary.
  for (const std::string& size : {std::string(4095, 'x'), std::string(4096, 'y')}) {
    written[vba + "Edge" + std::to_string(size.size())] = size;
  }
  written[vba + small] = grown;
  written[vba + large] = shrunk;
  // Replaces _VBA_PROJECT with a seven-byte stream that keeps the two leading bytes the first test
  // checks.
  written["VBA/_VBA_PROJECT"] = std::string("\xCC\x61\xFF\xFF\x00\x00\x00", 7);
  written["NewStorage/Inner"] = "inner";
  // Parse alone leaves Modified false; the first AddStorage sets it.
  EXPECT_FALSE(cf.Modified());
  cf.AddStorage("NewStorage");
  cf.AddStorage("VBA/Empty");
  EXPECT_TRUE(cf.Modified());
  // The map iterates in key order, and "NewStorage/Inner" can be written only because
  // AddStorage("NewStorage") ran first.
  for (const auto& [path, bytes] : written) cf.WriteStream(path, bytes);
  for (const std::string& p : removed) cf.Remove(p);

  const CompoundFile back = CompoundFile::Parse(cf.Serialize(), "rewritten");
  // The layout check runs on a second Serialize of the same tree, which holds only if
  // serialization is repeatable.
  ExpectSoundLayout(cf.Serialize());
  for (const auto& [path, bytes] : written) EXPECT_EQ(back.ReadStream(path), bytes) << path;
  for (const std::string& p : removed) EXPECT_FALSE(back.Exists(p)) << p;
  EXPECT_TRUE(back.IsStorage("VBA/Empty"));
  EXPECT_TRUE(back.Children("VBA/Empty").empty());
  std::vector<std::string> paths;
  Walk(original, "", &paths);
  for (const std::string& p : paths) {
    // Paths written or removed are checked above; every other original path must survive with the
    // same info and bytes.
    if (written.count(p) || std::find(removed.begin(), removed.end(), p) != removed.end()) continue;
    SCOPED_TRACE(p);
    ASSERT_TRUE(back.Exists(p));
    EXPECT_TRUE(back.Info(p) == original.Info(p));
    if (original.IsStream(p)) {
      EXPECT_EQ(back.ReadStream(p), original.ReadStream(p));
    }
  }
  // The storage that held the removed streams keeps its class id and times.
  EXPECT_TRUE(back.Info("VBA") == original.Info("VBA"));
  EXPECT_TRUE(back.Info("") == original.Info(""));
}

TEST(CompoundFileTest, WritesBothVersionsAndLargeFiles) {
  std::mt19937 rng(11);
  for (int version : {3, 4}) {
    SCOPED_TRACE(version);
    CompoundFile cf = CompoundFile::Create(version, "new");
    std::map<std::string, std::string> streams;
    cf.AddStorage("A");
    cf.AddStorage("A/B");
    cf.AddStorage("Empty");
    for (int i = 0; i < 60; ++i) {
      // Every seventh stream is empty. Multiples of 3 draw up to 19999 bytes and the others up to
      // 4199, so sizes fall on both sides of the 4096 cutoff.
      const std::size_t size = (i % 7 == 0) ? 0 : rng() % (i % 3 == 0 ? 20000 : 4200);
      std::string bytes(size, '\0');
      for (char& c : bytes) c = static_cast<char>(rng());
      // Odd i goes into A, even i not divisible by 3 into A/B, and multiples of 6 into the root.
      // Multiples of 5 gain a control character, as i = 0 gives "S0\x05x" at the root with 0
      // bytes.
      const std::string path = std::string(i % 2   ? "A/"
                                           : i % 3 ? "A/B/"
                                                   : "") +
                               "S" + std::to_string(i) + (i % 5 == 0 ? "\x05x" : "");
      cf.WriteStream(path, bytes);
      streams[path] = bytes;
    }
    const std::string file = cf.Serialize();
    ExpectSoundLayout(file);
    EXPECT_EQ(U16(file, 0x1A), version);
    const CompoundFile back = CompoundFile::Parse(file, "new");
    EXPECT_EQ(back.MajorVersion(), version);
    for (const auto& [path, bytes] : streams) EXPECT_EQ(back.ReadStream(path), bytes) << path;
    EXPECT_TRUE(back.IsStorage("Empty"));
  }
  // More than 109 FAT sectors: the FAT needs DIFAT sectors, which count
  // towards the sectors the FAT covers.
  CompoundFile big = CompoundFile::Create(3, "big");
  // The data alone needs 109 * 128 = 13952 sectors plus 6 more for the last 3000 bytes. That is
  // more than 109 FAT sectors of 128 entries can map, so the header's FAT list overflows into
  // DIFAT sectors.
  std::string bytes(109 * 128 * 512 + 3000, '\0');
  // Bytes every 997 positions take the low byte of their index, so a misplaced sector changes the
  // comparison and not only the length.
  for (std::size_t i = 0; i < bytes.size(); i += 997) bytes[i] = static_cast<char>(i);
  big.WriteStream("Big", bytes);
  const std::string file = big.Serialize();
  // A nonzero DIFAT sector count in the header proves the DIFAT path was taken.
  EXPECT_GT(U32(file, 0x48), 0u);
  ExpectSoundLayout(file);
  EXPECT_EQ(CompoundFile::Parse(file, "big").ReadStream("Big"), bytes);
}

// Slack is zeroed: a file of two streams of one repeated byte holds each
// byte exactly as often as the streams do.
TEST(CompoundFileTest, ZeroesTheUnusedEndsOfSectors) {
  CompoundFile cf = CompoundFile::Create(3, "slack");
  // 5000 bytes exceed the cutoff and go to regular sectors, leaving 120 bytes of slack in the
  // tenth 512-byte sector.
  cf.WriteStream("Big", std::string(5000, '\xAA'));
  cf.WriteStream("Small", std::string(100, '\xBB'));
  // Replacing with a shorter stream must not leave the old 30 trailing bytes anywhere in the file.
  cf.WriteStream("Small", std::string(70, '\xBB'));  // replaced: shorter
  const std::string file = cf.Serialize();
  // Exact counts hold only if no slack, stale copy or padding repeats either byte.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\xAA'), 5000);
  EXPECT_EQ(std::count(file.begin(), file.end(), '\xBB'), 70);
}

TEST(CompoundFileTest, RefusesBadChanges) {
  CompoundFile cf = CompoundFile::Create(3, "book.xls");
  cf.WriteStream("S", "x");
  cf.AddStorage("D");
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* message;
  };
  // Each case must throw OfficeError whose message contains the given fragment. Earlier cases must
  // not change cf, since later ones rely on S and D.
  const Case cases[] = {
      {"missing parent", [&] { cf.WriteStream("No/S", "x"); },
       "book.xls: no storage 'No' to hold 'S'"},
      {"stream as parent", [&] { cf.WriteStream("S/T", "x"); }, "no storage 'S'"},
      {"over a storage", [&] { cf.WriteStream("D", "x"); }, "'D' is a storage, not a stream"},
      {"storage over a stream", [&] { cf.AddStorage("s"); }, "'s' is a stream, not a storage"},
      {"long name", [&] { cf.WriteStream(std::string(32, 'n'), "x"); }, "has 32 characters"},
      {"bad character", [&] { cf.WriteStream("D/a:b", "x"); }, "holds one of"},
      {"remove missing", [&] { cf.Remove("D/none"); }, "nothing named 'D/none'"},
      {"remove root", [&] { cf.Remove(""); }, "the root"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.change();
      ADD_FAILURE() << "no error";
    } catch (const OfficeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The cases after the failures show the accepted limits: an existing storage is left alone and
  // 31 characters is the longest name.
  cf.AddStorage("D");  // already there: nothing changes
  cf.WriteStream(std::string(31, 'n'), "x");
  // "d" finds "D" without letter case and removes it with everything below it.
  cf.Remove("d");
  EXPECT_FALSE(CompoundFile::Parse(cf.Serialize(), "x").Exists("D"));
}

// A small file whose layout is known: entries and sectors are found through
// its header, as the damage below needs them.
struct Sample {
  std::string bytes;
  // Directory entries are 128 bytes each, counted from the directory's first sector, which the
  // header gives at 0x30.
  std::size_t EntryAt(std::uint32_t id) const { return (U32(bytes, 0x30) + 1) * 512 + id * 128; }
  std::uint32_t IdOf(const std::string& name) const {
    for (std::uint32_t id = 0; id < 8; ++id) {
      std::string n;
      // The name length at 0x40 counts bytes including the two-byte terminator. Taking the low
      // byte of each UTF-16 unit suffices for the ASCII names of the sample.
      for (std::size_t i = 0; i + 2 < U16(bytes, EntryAt(id) + 0x40); i += 2)
        n += bytes[EntryAt(id) + i];
      if (n == name) return id;
    }
    throw std::runtime_error("no entry " + name);
  }
  std::size_t FatAt(std::uint32_t sector) const {
    // Finds the FAT entry of `sector` in the first FAT sector the header lists, at 0x4C.
    return (U32(bytes, 0x4C) + 1) * 512 + 4 * sector;
  }
};

// Holds a storage, a stream in the mini stream, one over the cutoff and a second mini stream one.
// Big's 5000 bytes need 10 sectors of 512.
Sample MakeSample() {
  CompoundFile cf = CompoundFile::Create(3, "sample");
  cf.AddStorage("VBA");
  cf.WriteStream("VBA/dir", std::string(100, 'd'));
  cf.WriteStream("Big", std::string(5000, 'b'));
  cf.WriteStream("Small", std::string(200, 's'));
  return {cf.Serialize()};
}

TEST(CompoundFileTest, DamageGivesAnErrorSayingWhatAndWhere) {
  const Sample good = MakeSample();
  ASSERT_NO_THROW(CompoundFile::Parse(good.bytes, "book.xls"));
  const std::uint32_t big = good.IdOf("Big");
  // Big's first sector, read from its directory entry at 0x74; the chain cases below edit FAT
  // entries relative to it.
  const std::uint32_t big_start = U32(good.bytes, good.EntryAt(big) + 0x74);
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* message;
  };
  // "Chain ends early" ends the chain at big_start + 3, giving 4 sectors where 5000 bytes need 10.
  // "Chain loop" points that sector back to big_start + 1. 0xFFFFFFF0 and 0x10000000 appear in the
  // messages as 4294967280 and 268435456. The name-slash case overwrites the low byte of Small's
  // second UTF-16 unit.
  const Case cases[] = {
      {"short", [](std::string& b) { b.resize(300); }, "too short for a compound file"},
      {"signature", [](std::string& b) { b[0] = 'X'; }, "not a compound file"},
      {"version", [](std::string& b) { b[0x1A] = 5; }, "unknown compound file version 5"},
      {"sector shift", [](std::string& b) { b[0x1E] = 12; }, "version 3 with sector shift 12"},
      {"huge FAT count", [](std::string& b) { Set32(b, 0x2C, 0xFFFFFFF0); },
       "the header claims 4294967280 FAT sectors; the file holds only"},
      {"FAT sector past the end", [](std::string& b) { Set32(b, 0x4C, 5000); },
       "FAT sector 0 uses sector 5000, past the end of the file"},
      {"directory past the end", [](std::string& b) { Set32(b, 0x30, 0xFFFFFFFA); },
       "the directory uses sector 0xFFFFFFFA, past the end"},
      {"chain loop", [&](std::string& b) { Set32(b, good.FatAt(big_start + 3), big_start + 1); },
       "stream 'Big' uses sector"},
      {"chain ends early", [&](std::string& b) { Set32(b, good.FatAt(big_start + 3), kEnd); },
       "stream 'Big' ends after 4 sectors; its size needs 10"},
      {"size past the file",
       [&](std::string& b) { Set32(b, good.EntryAt(big) + 0x78, 0x7FFFFFFF); },
       "stream 'Big' claims 2147483647 bytes, more than the file holds"},
      {"directory loop",
       [&](std::string& b) { Set32(b, good.EntryAt(good.IdOf("Small")) + 0x44, 1); },
       "is reached twice (a loop in the tree of the root storage)"},
      {"child past the directory",
       [&](std::string& b) { Set32(b, good.EntryAt(good.IdOf("VBA")) + 0x4C, 999); },
       "the directory tree of storage 'VBA' points to entry 999"},
      {"mini sector past the mini stream",
       [&](std::string& b) { Set32(b, good.EntryAt(good.IdOf("Small")) + 0x74, 1000); },
       "stream 'Small' uses mini sector 1000, past the end of the mini stream"},
      {"mini stream size past the file",
       [&](std::string& b) { Set32(b, good.EntryAt(0) + 0x78, 0x10000000); },
       "the mini stream claims 268435456 bytes"},
      {"bad name length", [&](std::string& b) { b[good.EntryAt(big) + 0x40] = 80; },
       "bad name length (80 bytes)"},
      {"same name twice",
       [&](std::string& b) {
         // Renames Small to "BiG" with its terminator, 8 bytes, so the root holds two names equal
         // but for letter case.
         const std::size_t s = good.EntryAt(good.IdOf("Small"));
         b.replace(s, 8, std::string("B\0i\0G\0\0\0", 8));
         // The name length must match the new name's 8 bytes, including the terminator, or a
         // bad-length error would come first.
         b[s + 0x40] = 8;
       },
       "storage '' holds two entries named"},
      {"name holding a slash",
       [&](std::string& b) { b[good.EntryAt(good.IdOf("Small")) + 2] = '/'; },
       "has a name holding '/': 'S/all'"},
      {"root missing", [&](std::string& b) { b[good.EntryAt(0) + 0x42] = 1; },
       "entry 0 is not the root entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case damages a fresh copy of the good bytes, so damage never accumulates across cases.
    std::string bad = good.bytes;
    c.damage(bad);
    try {
      CompoundFile::Parse(bad, "book.xls");
      ADD_FAILURE() << "no error";
    } catch (const OfficeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // Every error message must begin with the name passed to Parse.
      EXPECT_EQ(std::string(e.what()).rfind("book.xls: ", 0), 0u) << e.what();
    }
  }
}

// Random damage to a real file: every result is a file or an OfficeError.
TEST(CompoundFileTest, RandomDamageNeverCrashes) {
  const std::string good = MakeSample().bytes;
  std::mt19937 rng(5);
  int errors = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bad = good;
    // One to six random bytes are overwritten per round; the fixed seed makes any failure
    // repeatable.
    for (int e = 0; e < 1 + static_cast<int>(rng() % 6); ++e)
      bad[rng() % bad.size()] = static_cast<char>(rng());
    try {
      const CompoundFile cf = CompoundFile::Parse(bad, "damaged");
      // A damaged file that still parses must serialize into something Parse accepts again.
      CompoundFile::Parse(cf.Serialize(), "again");
    } catch (const OfficeError&) {
      ++errors;
    }
  }
  // Requires that at least some damage is detected, so the test does not pass only because every
  // change landed in unread bytes.
  EXPECT_GT(errors, 0);
}

}  // namespace
}  // namespace trevalo::office
