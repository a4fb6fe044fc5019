// Bad input through the real program: binary files, files that are not
// modules, bytes in no known encoding, invalid component names, settings full
// of garbage, files that cannot be read or written, and a disk that fills up
// during -i. Each gets a clear message naming what and where, and no file
// loses a byte.
#ifndef _WIN32
#include <sys/mount.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "formatter/meaning_check.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "testing/process.h"
#include "testing/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << "cannot write " << p;
}

std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file()) out[e.path().filename().string()] = ReadFile(e.path());
  }
  return out;
}

// The entries of a settings file's UserSection.
std::vector<std::string> SectionOf(const fs::path& ini) {
  return trevalo::profile::ReadSection(ini.string(), "UserSection", 32000).entries;
}

std::vector<std::string> CodeLines(const std::string& file) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < file.size()) {
    std::size_t end = file.find_first_of("\r\n", start);
    if (end == std::string::npos) end = file.size();
    const std::string line = file.substr(start, end - start);
    if (line.rfind("Attribute ", 0) != 0) out.push_back(line);
    start = end + (file.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return out;
}

struct Result {
  int status = -1;
  std::string out, err;
};

const std::string kModule =
    "Attribute VB_Name = \"Bad\"\r\n"
    "Sub Total(ByVal x As Long, ByVal y As Long)\r\n"
    "Dim a As Long, b As Long\r\n"
    "a = 1: b = 2 ' sum\r\n"
    "End Sub\r\n";

class BadInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = trevalo::files::NativePath(trevalo::testing::MakeTempDir("trevalo-bad-"));
    fs::create_directory(root_ / "tmp");
    fs::create_directory(root_ / "work");
  }
  void TearDown() override {
#ifndef _WIN32
    if (!mounted_.empty()) ::umount2(mounted_.c_str(), MNT_DETACH);
#endif
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path Work(const std::string& rel = "") const { return root_ / "work" / rel; }

  // Runs the program in the working folder with a private temporary folder
  // and the clock pinned.
  Result Run(std::vector<std::string> args) const {
    trevalo::testing::ProcessOptions o;
    o.program = TREVALO_BINARY;
    o.args = std::move(args);
    o.work_dir = Work().string();
    o.scratch_dir = root_.string();
    o.env = {{"TMPDIR", (root_ / "tmp").string()}, {"SOURCE_DATE_EPOCH", "981209100"}};
    for (const char* name : {"TREVALO_HOME", "TREVALO_CODEPAGE"}) o.env[name] = std::nullopt;
    const trevalo::testing::ProcessResult p = trevalo::testing::RunProcess(o);
    Result r;
    if (!p.started) return r;
    r.status = p.status;
    r.out = p.out;
    r.err = p.err;
    return r;
  }

#ifndef _WIN32
  // A small file system of its own at `rel`: 0, or errno when it cannot be
  // mounted.
  int MountTmpfs(const std::string& rel, const std::string& options) {
    fs::create_directory(Work(rel));
    if (::mount("tmpfs", Work(rel).c_str(), "tmpfs", 0, options.c_str()) != 0) return errno;
    mounted_ = Work(rel).string();
    return 0;
  }
#endif

  fs::path root_;
  std::string mounted_;
};

#ifndef _WIN32
// Mounting needs root (or the right to mount): without it the tests that
// need a file system of their own are skipped. CI runs as root, so there a
// refusal is a failure like any other.
bool MountNotAllowed(int error) {
  const char* ci = std::getenv("CI");
  const bool in_ci = ci != nullptr && std::string(ci) == "true";
  return (error == EPERM || error == EACCES) && !in_ci;
}
constexpr const char* kMountSkipReason =
    "mounting a file system is not allowed here (not root); run the tests as root to run this one";
#endif

std::string Describe(const Result& r) {
  return "exit " + std::to_string(r.status) + "\nstdout:\n" + r.out + "\nstderr:\n" + r.err;
}

// Files that are not modules one can format: each refused with exit 2 and a
// message naming the file and what is wrong, and every file left as it was,
// the good one named before it included.
TEST_F(BadInputTest, FilesThatAreNotModulesAreRefused) {
  WriteFile(Work("Good.bas"), kModule);
  const struct {
    const char* file;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"Binary.bas", "Attribute VB_Name = \"Bin\"\r\n\x00\x01\x02 x = 1\r\n"s,
       "Binary.bas: not a module file (binary data)"},
      {"Picture.frx", "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR"s, "Picture.frx: not a module file"},
      {"Digit.bas", "Attribute VB_Name = \"1st\"\r\nSub A()\r\nEnd Sub\r\n",
       "Digit.bas: component name \"1st\" is not a valid VBA identifier"},
      {"Path.bas", "Attribute VB_Name = \"../../etc/passwd\"\r\n",
       "Path.bas: component name \"../../etc/passwd\" is not a valid VBA identifier"},
      {"Blank.bas", "Attribute VB_Name = \"Two Words\"\r\n",
       "Blank.bas: component name \"Two Words\" is not a valid VBA identifier"},
      {"Long.bas", "Attribute VB_Name = \"" + std::string(32, 'a') + "\"\r\n",
       "is not a valid VBA identifier"},
      {"Form.frm",
       "VERSION 5.00\r\nBegin {C62A69F0-16DC-11CE-9E98-00AA00574A4F} F\r\n"
       "   OleObjectBlob   =   \"../secret.frx\":0000\r\nEnd\r\nAttribute VB_Name = \"F\"\r\n",
       "Form.frm: form data file \"../secret.frx\" is not a plain file name"},
  };
  for (const auto& c : cases) {
    WriteFile(Work(c.file), c.bytes);
    const auto before = Files(Work());
    const Result r = Run({"format", "-i", "Good.bas", c.file});
    EXPECT_EQ(r.status, 2) << c.file << "\n" << Describe(r);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.file << " says: " << r.err;
    EXPECT_EQ(Files(Work()), before) << c.file;
    fs::remove(Work(c.file));
  }
}

// Bytes that are neither UTF-8 nor the legacy code page are read one byte per
// character and come back unchanged around the formatted code; a character
// the file cannot hold (the template comment's Japanese) is refused with the
// file and line, and the file stays as it was.
TEST_F(BadInputTest, BytesInNoKnownEncodingComeBackUnchanged) {
  // 0x81 0x20 is no CP932 character and no UTF-8 either.
  const std::string odd = "s = \"\x81\x20\xff\"";
  const std::string module = "Attribute VB_Name = \"Odd\"\r\nSub A()\r\n" + odd +
                             ": t = 1\r\nEnd Sub\r\n";
  WriteFile(Work("Odd.bas"), module);
  WriteFile(Work("split.ini"), "[UserSection]\r\nchkOTsplit=True\r\n");
  Result r = Run({"format", "-i", "--settings", "split.ini", "--pass", "split-statements",
                  "Odd.bas"});
  ASSERT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(ReadFile(Work("Odd.bas")),
            "Attribute VB_Name = \"Odd\"\r\nSub A()\r\n" + odd + "\r\nt = 1\r\nEnd Sub\r\n");

  WriteFile(Work("Odd.bas"), module);
  WriteFile(Work("template.ini"), "[UserSection]\r\ntxtCMinsert=概要\r\n");
  r = Run({"format", "-i", "--settings", "template.ini", "--pass", "template-comment", "Odd.bas"});
  EXPECT_EQ(r.status, 2) << Describe(r);
  EXPECT_NE(r.err.find("Odd.bas"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 3: character '概' cannot be written"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(Work("Odd.bas")), module);
}

// A settings file with garbage among its entries: the lines the passes do not
// know are passed over, numbers that are not numbers read as 0, and the code
// keeps its meaning. A file with no UserSection at all stops the run.
TEST_F(BadInputTest, SettingsWithGarbageLines) {
  WriteFile(Work("Bad.bas"), kModule);
  WriteFile(Work("garbage.ini"),
            "[UserSection]\r\n"
            "no equals sign here\r\n"
            "=\r\n"
            "==\r\n"
            "key_=C0Ninc1\r\n"
            "key_End Sub=Cdec9\r\n"
            "cboCR=eighty\r\n"
            "cboOTind_num=-4\r\n"
            "optCRoth=optCRoth_all\r\n"
            "chkOTsplit=yes=no\r\n"
            "\x01\x02\x03\r\n"
            "[broken section\r\n"
            "chkOTdim_cr=True\r\n");
  WriteFile(Work("binary.ini"), "\x00\x01\x02\x03\xff\xfe"s);
  const Result r = Run({"format", "--settings", "garbage.ini", "Bad.bas"});
  ASSERT_EQ(r.status, 0) << Describe(r);
  const auto difference =
      trevalo::MeaningDifference(CodeLines(kModule), CodeLines(r.out),
                                 trevalo::RunAllChanges(SectionOf(Work("garbage.ini"))));
  EXPECT_EQ(difference, std::nullopt);
  EXPECT_EQ(ReadFile(Work("Bad.bas")), kModule);

  const Result b = Run({"format", "-i", "--settings", "binary.ini", "Bad.bas"});
  EXPECT_EQ(b.status, 2) << Describe(b);
  EXPECT_NE(b.err.find("binary.ini"), std::string::npos) << b.err;
  EXPECT_EQ(ReadFile(Work("Bad.bas")), kModule);
}

#ifdef _WIN32

// A file that cannot be read: one that is not there; and a file that cannot
// be written: a read-only one.
TEST_F(BadInputTest, UnreadableAndUnwritableFiles) {
  Result r = Run({"format", "Gone.bas"});
  EXPECT_EQ(r.status, 2) << Describe(r);
  EXPECT_NE(r.err.find("cannot read Gone.bas: "), std::string::npos) << r.err;

  WriteFile(Work("Bad.bas"), kModule);
  fs::permissions(Work("Bad.bas"), fs::perms::owner_write, fs::perm_options::remove);
  r = Run({"format", "-i", "Bad.bas"});
  EXPECT_EQ(r.status, 2) << Describe(r);
  EXPECT_NE(r.err.find("cannot write Bad.bas: "), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(Work("Bad.bas")), kModule);
  EXPECT_EQ(Files(Work()).size(), 1u) << "a temporary file was left behind";
}

#else

// Files that cannot be read: a link to nothing, a folder; and files that
// cannot be written: on a read-only file system, where even root cannot.
TEST_F(BadInputTest, UnreadableAndUnwritableFiles) {
  fs::create_symlink(Work("Gone.bas"), Work("Link.bas"));
  Result r = Run({"format", "Link.bas"});
  EXPECT_EQ(r.status, 2) << Describe(r);
  EXPECT_NE(r.err.find("cannot read Link.bas: No such file or directory"), std::string::npos)
      << r.err;

  const int mount_error = MountTmpfs("ro", "size=64k");
  if (MountNotAllowed(mount_error)) GTEST_SKIP() << kMountSkipReason;
  ASSERT_EQ(mount_error, 0) << "cannot mount a small file system: " << std::strerror(mount_error);
  WriteFile(Work("ro/Bad.bas"), kModule);
  ASSERT_EQ(::mount(nullptr, Work("ro").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  r = Run({"format", "-i", "ro/Bad.bas"});
  EXPECT_EQ(r.status, 2) << Describe(r);
  EXPECT_NE(r.err.find("cannot write ro/Bad.bas: Read-only file system"), std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFile(Work("ro/Bad.bas")), kModule);
}

// A disk that fills up while -i writes: the original stays whole, no
// temporary file is left behind, and the message says which file and why.
TEST_F(BadInputTest, FullDiskDuringInPlaceKeepsTheOriginal) {
  const int mount_error = MountTmpfs("small", "size=16k");
  if (MountNotAllowed(mount_error)) GTEST_SKIP() << kMountSkipReason;
  ASSERT_EQ(mount_error, 0) << "cannot mount a small file system: " << std::strerror(mount_error);
  // A module that grows when formatted: continued statements of many short
  // words are broken at every word with the column count at 10.
  std::string module = "Attribute VB_Name = \"Grow\"\r\nSub A()\r\n";
  for (int i = 0; i < 40; ++i) module += "x = a + b + c + d + e + f + g + h\r\n";
  module += "End Sub\r\n";
  WriteFile(Work("small/Grow.bas"), module);
  WriteFile(Work("wrap.ini"), "[UserSection]\r\ncboCR=10\r\noptCRoth=optCRoth_all\r\n");
  // Fill what is left of the disk.
  {
    std::ofstream filler(Work("small/filler"), std::ios::binary);
    const std::string block(1024, 'f');
    while (filler.write(block.data(), block.size())) {
    }
  }
  const auto before = Files(Work("small"));
  const Result r = Run({"format", "-i", "--settings", "wrap.ini", "--pass", "break-other-lines",
                        "small/Grow.bas"});
  EXPECT_EQ(r.status, 2) << Describe(r);
  EXPECT_NE(r.err.find("cannot write small/Grow.bas: No space left on device"), std::string::npos)
      << r.err;
  EXPECT_EQ(Files(Work("small")), before);
}

#endif  // _WIN32

}  // namespace
