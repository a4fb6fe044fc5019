// The smaller platform pieces: files, the clock and the registry stand-in.
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#ifdef _WIN32
#include "platform/wide.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <optional>

#include "platform/clock.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "testing/scoped_env.h"
#include "testing/test_files.h"

namespace trevalo {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts the old values back.
class Env {
 public:
  // Restores in reverse order, so a variable set twice ends with the value it had before the first
  // Set.
  ~Env() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      env::Set(it->first.c_str(), it->second);
    }
  }
  void Set(const std::string& name, const char* value) {
    // The old value is saved before the change, as nullopt when the variable was unset; a null
    // `value` unsets the variable.
    saved_.emplace_back(name, env::Get(name.c_str()));
    env::Set(name.c_str(), value ? std::optional<std::string>(value) : std::nullopt);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class PlatformTest : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary folder, which TearDown removes with everything in it.
  void SetUp() override {
    dir_ = trevalo::testing::MakeTempDir("trevalo-platform-");
  }
  void TearDown() override { fs::remove_all(files::NativePath(dir_)); }

  // Names of everything directly in dir_, sorted, so that a leftover temporary file would show up
  // in the comparison.
  std::vector<std::string> DirEntries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(files::NativePath(dir_))) {
      names.push_back(files::FromNativePath(e.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir_;
  // Declared after dir_, so it is destroyed first and puts the environment back when the test
  // object ends.
  Env env_;
};

using FilesTest = PlatformTest;

TEST_F(FilesTest, WriteAtomicReplacesWholeAndKeepsMode) {
  const std::string path = dir_ + "/a.ini";
  files::WriteAtomic(path, "first");
#ifndef _WIN32
  // Mode 0640 differs from the mode of a newly made file, so the check after the second write
  // shows that the replacement kept the old file's mode.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
#endif
  // Fifteen bytes with a NUL inside, so a write or read that stopped at the NUL would fail the
  // comparison.
  files::WriteAtomic(path, std::string("second\0with nul", 15));
  EXPECT_EQ(files::ReadBytes(path), std::string("second\0with nul", 15));
#ifndef _WIN32
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
#endif
  EXPECT_EQ(DirEntries(), std::vector<std::string>{"a.ini"});  // no temp file left

#ifndef _WIN32
  // Through a link the file it names is replaced and the link stays.
  fs::create_symlink("a.ini", dir_ + "/link.ini");
  files::WriteAtomic(dir_ + "/link.ini", "third");
  // The link itself must survive rather than be turned into a regular file.
  EXPECT_TRUE(fs::is_symlink(dir_ + "/link.ini"));
  EXPECT_EQ(files::ReadBytes(path), "third");
#endif
}

// File names cross the system boundary whole, whatever the system's code
// page: a Japanese folder and file are made, written, listed, renamed and
// removed.
TEST_F(FilesTest, JapaneseFolderAndFileNames) {
  // The space in the folder name is part of the test as well.
  const std::string folder = dir_ + "/予算 フォルダ";
  files::MakeDirectory(folder);
  EXPECT_TRUE(files::IsDirectory(folder));
  files::WriteAtomic(folder + "/集計.bas", "x");
  // The first write goes through the new-file path, the second through replacing an existing file.
  files::WriteAtomic(folder + "/集計.bas", "y");
  EXPECT_EQ(files::ReadBytes(folder + "/集計.bas"), "y");
  EXPECT_EQ(files::ListFiles(folder), std::vector<std::string>{folder + "/集計.bas"});
  files::Rename(folder + "/集計.bas", folder + "/合計.bas");
  EXPECT_TRUE(files::IsRegularFile(folder + "/合計.bas"));
  EXPECT_FALSE(files::Exists(folder + "/集計.bas"));
  // The "." part is dropped, and the result must equal the path as given, which is already
  // absolute.
  EXPECT_EQ(files::AbsolutePath(folder + "/./合計.bas"), folder + "/合計.bas");
  EXPECT_EQ(files::FromNativePath(files::NativePath(folder)), folder);
  EXPECT_TRUE(files::RemoveFile(folder + "/合計.bas"));
  EXPECT_TRUE(files::RemoveDirectory(folder));
}

TEST_F(FilesTest, FailedWritesSayWhereAndLeaveNothingBehind) {
  fs::create_directory(dir_ + "/sub");
  files::WriteAtomic(dir_ + "/sub/keep", "x");
  // A missing parent folder and a target that is a folder; each must fail with a message that
  // starts "cannot write <path>: ".
  for (const std::string& path : {dir_ + "/missing/a.ini", dir_ + "/sub"}) {
    try {
      files::WriteAtomic(path, "data");
      ADD_FAILURE() << "no error for " << path;
    } catch (const files::FileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("cannot write " + path + ": ", 0), 0u) << e.what();
    }
  }
  // Only "sub" remains, so neither failure left a temporary file in dir_, and the file inside sub
  // is untouched.
  EXPECT_EQ(DirEntries(), std::vector<std::string>{"sub"});
  EXPECT_EQ(files::ReadBytes(dir_ + "/sub/keep"), "x");

  try {
    files::ReadBytes(dir_ + "/nothing");
    ADD_FAILURE() << "no error";
  } catch (const files::FileError& e) {
    EXPECT_NE(std::string(e.what()).find(dir_ + "/nothing"), std::string::npos);
  }
  EXPECT_FALSE(files::TryReadBytes(dir_ + "/nothing"));
  // A folder cannot be read as a file, so it also gives nullopt.
  EXPECT_FALSE(files::TryReadBytes(dir_));
  EXPECT_THROW(files::MakeDirectory(dir_ + "/sub"), files::FileError);
  EXPECT_THROW(files::Rename(dir_ + "/nothing", dir_ + "/b"), files::FileError);
  // RemoveFile refuses a real folder.
  EXPECT_FALSE(files::RemoveFile(dir_ + "/sub"));
  EXPECT_FALSE(files::RemoveDirectory(dir_ + "/sub"));  // not empty
}

TEST_F(FilesTest, ListFilesGivesRegularFilesByName) {
  for (const char* name : {"b.bas", "B.cls", "a.frm", "日本.bas"}) {
    files::WriteAtomic(dir_ + "/" + name, "");
  }
  fs::create_directory(files::NativePath(dir_ + "/folder"));
  // Only non-Windows builds require the links to exist; elsewhere the listing must come out the
  // same with or without them.
  const bool links = trevalo::testing::MakeSymlink(dir_ + "/a.frm", dir_ + "/link.frm") &&
                     trevalo::testing::MakeSymlink(dir_ + "/folder", dir_ + "/linkdir");
#ifndef _WIN32
  ASSERT_TRUE(links);
#endif
  (void)links;
  // Byte order puts "B.cls" before "a.frm" and the UTF-8 name last; the folder and both links are
  // absent.
  const std::vector<std::string> expected = {dir_ + "/B.cls", dir_ + "/a.frm", dir_ + "/b.bas",
                                             dir_ + "/日本.bas"};
  EXPECT_EQ(files::ListFiles(dir_), expected);
  EXPECT_EQ(files::ListFiles(dir_ + "/"), expected);
  EXPECT_TRUE(files::ListFiles(dir_ + "/missing").empty());
  // A regular file is neither missing nor a folder, so listing it throws instead of giving an
  // empty list.
  EXPECT_THROW(files::ListFiles(dir_ + "/a.frm"), files::FileError);
}

TEST(FilesPathTest, PathParts) {
  struct Case {
    const char* path;
    const char *base, *dir, *stem, *ext;
  };
  const Case cases[] = {
      {"a/b.bas", "b.bas", "a", "b", ".bas"},
      {"b", "b", ".", "b", ""},
      {"/x/y/Tmp20240105/", "Tmp20240105", "/x/y", "Tmp20240105", ""},
      {"/b.c.d", "b.c.d", "/", "b.c", ".d"},
      {"a.d/.hidden", ".hidden", "a.d", ".hidden", ""},
      {"d/日本語.frm", "日本語.frm", "d", "日本語", ".frm"},
  };
  // A generic lambda, so the same checks run over both tables, whose sizes differ.
  const auto check = [](const auto& table) {
    for (const Case& c : table) {
      SCOPED_TRACE(c.path);
      EXPECT_EQ(files::BaseName(c.path), c.base);
      EXPECT_EQ(files::DirName(c.path), c.dir);
      EXPECT_EQ(files::Stem(c.path), c.stem);
      EXPECT_EQ(files::Extension(c.path), c.ext);
    }
  };
#ifdef _WIN32
  // Windows paths: "\\" between the parts as well, and the drive's root.
  const Case windows_cases[] = {
      {"C:\\x\\b.bas", "b.bas", "C:\\x", "b", ".bas"},
      {"C:/x\\y/日本.frm", "日本.frm", "C:/x\\y", "日本", ".frm"},
      {"C:/b.cls", "b.cls", "C:/", "b", ".cls"},
      {"C:/", "C:", "C:/", "C:", ""},  // the root is its own folder
  };
  check(windows_cases);
  // Both separators are accepted; ".", doubled separators and the trailing separator are removed,
  // and "/" joins the parts.
  EXPECT_EQ(files::AbsolutePath("C:\\x\\.\\y\\\\z\\"), "C:/x/y/z");
  EXPECT_EQ(files::AbsolutePath("C:/"), "C:/");
  EXPECT_EQ(files::AbsolutePath("not/../there.ini"),
            files::FromNativePath(fs::current_path()) + "/there.ini");
  wchar_t exe[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
  EXPECT_EQ(files::ProgramFolder(), files::DirName(files::FromNativePath(exe)));
  // On Windows only the Windows table runs; the POSIX cases below are never reached there.
  return;
#endif
  check(cases);
  const std::string cwd = fs::current_path().string();
  EXPECT_EQ(files::AbsolutePath("not/../there.ini"), cwd + "/there.ini");
  EXPECT_EQ(files::AbsolutePath("/x/./y//z/"), "/x/y/z");
  EXPECT_EQ(files::AbsolutePath("/"), "/");
#ifndef _WIN32
  // program_invocation_name is the name the program was started with; made absolute, its folder
  // must be the one ProgramFolder reports.
  EXPECT_EQ(files::ProgramFolder(), files::DirName(files::AbsolutePath(program_invocation_name)));
#endif
}

// SOURCE_DATE_EPOCH fixes the clock at a count of seconds, and TZ decides the local time shown:
// the same epoch gives a later hour under JST-9 and an earlier one under EST5 than under UTC.
TEST(ClockTest, SourceDateEpochPinsLocalTime) {
  Env env;
  struct Case {
    const char *epoch, *tz;
    const char *date, *date_time;
  };
  const Case cases[] = {
      {"0", "UTC", "19700101", "1970/01/01-00:00"},
      {"0", "JST-9", "19700101", "1970/01/01-09:00"},
      {"1700000000", "UTC", "20231114", "2023/11/14-22:13"},
      {"1700000000", "EST5", "20231114", "2023/11/14-17:13"},
  };
  for (const auto& c : cases) {
    env.Set("SOURCE_DATE_EPOCH", c.epoch);
    env.Set("TZ", c.tz);
    const clock::LocalTime t = clock::Now();
    EXPECT_EQ(clock::DateStamp(t), c.date) << c.epoch << " " << c.tz;
    EXPECT_EQ(clock::DateTimeStamp(t), c.date_time) << c.epoch << " " << c.tz;
  }
  // The stamp shows minutes but not seconds, and it pads each field with zeros.
  EXPECT_EQ(clock::DateTimeStamp({2024, 1, 5, 3, 7, 9}), "2024/01/05-03:07");

  // Not a number: the real time is used.
  for (const char* bad : {"soon", "12x", "-5", ""}) {
    // Each value must be ignored as a whole, never read as a partial number or as a negative time.
    env.Set("SOURCE_DATE_EPOCH", bad);
    EXPECT_GE(clock::Now().year, 2024) << bad;
  }
}

using RegistryTest = PlatformTest;

TEST_F(RegistryTest, ValuesPersistInTheUsersStore) {
  // Points the user's configuration folder at dir_, so the store file is made inside the test
  // folder.
  env_.Set(trevalo::testing::kConfigHomeVariable, dir_.c_str());
  using registry::Hive;
  const std::string key = "Software\\Trevalo\\Addin";
  // Nothing exists before the first Set.
  EXPECT_FALSE(registry::Query(Hive::kCurrentUser, key, "LoadBehavior"));

  ASSERT_TRUE(registry::Set(Hive::kCurrentUser, key, "LoadBehavior", {registry::kRegDword, "3"}));
  ASSERT_TRUE(registry::Set(Hive::kCurrentUser, key, "", {registry::kRegSz, "a=b:c 日本 "}));
  // A differently cased name replaces LoadBehavior's value instead of adding a third one, as the
  // query and the count of two below show.
  ASSERT_TRUE(registry::Set(Hive::kCurrentUser, key, "loadbehavior", {registry::kRegDword, "0"}));
  EXPECT_TRUE(fs::is_regular_file(dir_ + "/trevalo/registry.ini"));
#ifndef _WIN32
  // The store's folder is private to the user: owner read, write and execute only.
  EXPECT_EQ(fs::status(dir_ + "/trevalo").permissions() & fs::perms::all, fs::perms::owner_all);
#endif

  // Key and value names are found whatever their case.
  const auto v = registry::Query(Hive::kCurrentUser, "SOFTWARE\\trevalo\\addin", "LOADBEHAVIOR");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->type, registry::kRegDword);
  EXPECT_EQ(v->data, "0");
  const auto values = registry::Values(Hive::kCurrentUser, key);
  ASSERT_EQ(values.size(), 2u);
  // Values keep the first spelling of a name and the order of first creation: LoadBehavior, then
  // the unnamed value.
  EXPECT_EQ(values[0].first, "LoadBehavior");
  EXPECT_EQ(values[1].first, "");
  EXPECT_EQ(values[1].second.data, "a=b:c 日本 ");
  // Hives are apart.
  EXPECT_FALSE(registry::Query(Hive::kLocalMachine, key, "LoadBehavior"));

  // A name containing "=" and data containing a line break are both refused.
  EXPECT_FALSE(registry::Set(Hive::kCurrentUser, key, "a=b", {}));
  EXPECT_FALSE(registry::Set(Hive::kCurrentUser, key, "x", {registry::kRegSz, "two\nlines"}));

  // key + "X" begins with key, yet deleting key must leave it, as the query after the delete
  // shows.
  ASSERT_TRUE(registry::Set(Hive::kCurrentUser, key + "X", "n", {}));
  ASSERT_TRUE(registry::DeleteKey(Hive::kCurrentUser, key));
  EXPECT_TRUE(registry::Values(Hive::kCurrentUser, key).empty());
  EXPECT_TRUE(registry::Query(Hive::kCurrentUser, key + "X", "n"));
  // Deleting a key that is already gone still reports success.
  EXPECT_TRUE(registry::DeleteKey(Hive::kCurrentUser, key));
}

// With TREVALO_HOME set, the App Paths default value is that folder joined to trevalo.DLL, with or
// without a trailing separator; an empty TREVALO_HOME gives no value.
TEST_F(RegistryTest, AppPathsNamesTheInstallFolder) {
  env_.Set(trevalo::testing::kConfigHomeVariable, dir_.c_str());
  using registry::Hive;
#ifdef _WIN32
  const char* kHome = "C:/opt/trevalo";
  const char* kHomeSlash = "C:\\opt\\trevalo\\";
#else
  const char* kHome = "/opt/trevalo";
  const char* kHomeSlash = "/opt/trevalo/";
#endif
  const auto app_path = [] {
    const auto v = registry::Query(Hive::kLocalMachine, registry::kAppPathsKey, "");
    return v ? std::optional<std::string>(v->data) : std::nullopt;
  };

  env_.Set("TREVALO_HOME", kHome);
  EXPECT_EQ(app_path(), std::string(kHome) + "/trevalo.DLL");
  env_.Set("TREVALO_HOME", kHomeSlash);
  EXPECT_EQ(app_path(), std::string(kHome) + "/trevalo.DLL");
  env_.Set("TREVALO_HOME", "");
  EXPECT_EQ(app_path(), std::nullopt);

  // Unset, the value depends on whether trevalo.ini sits beside the program: if it does, the value
  // names the program folder; if not, only its form is checked.
  env_.Set("TREVALO_HOME", nullptr);
  const std::string program = files::ProgramFolder();
  const auto found = app_path();
  ASSERT_TRUE(found);
  if (files::IsRegularFile(program + "/trevalo.ini")) {
    EXPECT_EQ(*found, program + "/trevalo.DLL");
  } else {
    EXPECT_TRUE(files::NativePath(*found).is_absolute() && found->ends_with("/trevalo.DLL"))
        << *found;
  }

  // Not stored, and not in other hives; other values of the key are.
  env_.Set("TREVALO_HOME", kHome);
  // Setting the default value is accepted but does not change what is read back, while the second
  // value, Path, is stored.
  ASSERT_TRUE(registry::Set(Hive::kLocalMachine, registry::kAppPathsKey, "", {1, "/elsewhere"}));
  ASSERT_TRUE(registry::Set(Hive::kLocalMachine, registry::kAppPathsKey, "Path", {1, "/p"}));
  EXPECT_EQ(app_path(), std::string(kHome) + "/trevalo.DLL");
  EXPECT_FALSE(registry::Query(Hive::kCurrentUser, registry::kAppPathsKey, ""));
  const auto values = registry::Values(Hive::kLocalMachine, registry::kAppPathsKey);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].second.data, std::string(kHome) + "/trevalo.DLL");
  EXPECT_EQ(values[1].first, "Path");
}

}  // namespace
}  // namespace trevalo
