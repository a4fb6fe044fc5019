// The smaller platform pieces: files, the clock and the registry stand-in.
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace trevalo {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts the old values back.
class Env {
 public:
  ~Env() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }
  void Set(const std::string& name, const char* value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      setenv(name.c_str(), value, 1);
    } else {
      unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class PlatformTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = testing::TempDir() + "trevalo-platform-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> DirEntries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir_;
  Env env_;
};

using FilesTest = PlatformTest;

TEST_F(FilesTest, WriteAtomicReplacesWholeAndKeepsMode) {
  const std::string path = dir_ + "/a.ini";
  files::WriteAtomic(path, "first");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  files::WriteAtomic(path, std::string("second\0with nul", 15));
  EXPECT_EQ(files::ReadBytes(path), std::string("second\0with nul", 15));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(DirEntries(), std::vector<std::string>{"a.ini"});  // no temp file left

  // Through a link the file it names is replaced and the link stays.
  fs::create_symlink("a.ini", dir_ + "/link.ini");
  files::WriteAtomic(dir_ + "/link.ini", "third");
  EXPECT_TRUE(fs::is_symlink(dir_ + "/link.ini"));
  EXPECT_EQ(files::ReadBytes(path), "third");
}

TEST_F(FilesTest, FailedWritesSayWhereAndLeaveNothingBehind) {
  fs::create_directory(dir_ + "/sub");
  files::WriteAtomic(dir_ + "/sub/keep", "x");
  for (const std::string& path : {dir_ + "/missing/a.ini", dir_ + "/sub"}) {
    try {
      files::WriteAtomic(path, "data");
      ADD_FAILURE() << "no error for " << path;
    } catch (const files::FileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("cannot write " + path + ": ", 0), 0u) << e.what();
    }
  }
  EXPECT_EQ(DirEntries(), std::vector<std::string>{"sub"});
  EXPECT_EQ(files::ReadBytes(dir_ + "/sub/keep"), "x");

  try {
    files::ReadBytes(dir_ + "/nothing");
    ADD_FAILURE() << "no error";
  } catch (const files::FileError& e) {
    EXPECT_NE(std::string(e.what()).find(dir_ + "/nothing"), std::string::npos);
  }
  EXPECT_FALSE(files::TryReadBytes(dir_ + "/nothing"));
  EXPECT_FALSE(files::TryReadBytes(dir_));
  EXPECT_THROW(files::MakeDirectory(dir_ + "/sub"), files::FileError);
  EXPECT_THROW(files::Rename(dir_ + "/nothing", dir_ + "/b"), files::FileError);
  EXPECT_FALSE(files::RemoveFile(dir_ + "/sub"));
  EXPECT_FALSE(files::RemoveDirectory(dir_ + "/sub"));  // not empty
}

TEST_F(FilesTest, ListFilesGivesRegularFilesByName) {
  for (const char* name : {"b.bas", "B.cls", "a.frm", "日本.bas"}) {
    files::WriteAtomic(dir_ + "/" + name, "");
  }
  fs::create_directory(dir_ + "/folder");
  fs::create_symlink(dir_ + "/a.frm", dir_ + "/link.frm");
  fs::create_symlink(dir_ + "/folder", dir_ + "/linkdir");
  const std::vector<std::string> expected = {dir_ + "/B.cls", dir_ + "/a.frm", dir_ + "/b.bas",
                                             dir_ + "/日本.bas"};
  EXPECT_EQ(files::ListFiles(dir_), expected);
  EXPECT_EQ(files::ListFiles(dir_ + "/"), expected);
  EXPECT_TRUE(files::ListFiles(dir_ + "/missing").empty());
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(files::BaseName(c.path), c.base);
    EXPECT_EQ(files::DirName(c.path), c.dir);
    EXPECT_EQ(files::Stem(c.path), c.stem);
    EXPECT_EQ(files::Extension(c.path), c.ext);
  }
  const std::string cwd = fs::current_path().string();
  EXPECT_EQ(files::AbsolutePath("not/../there.ini"), cwd + "/there.ini");
  EXPECT_EQ(files::AbsolutePath("/x/./y//z/"), "/x/y/z");
  EXPECT_EQ(files::AbsolutePath("/"), "/");
  EXPECT_EQ(files::ProgramFolder(), files::DirName(files::AbsolutePath(program_invocation_name)));
}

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
  EXPECT_EQ(clock::DateTimeStamp({2024, 1, 5, 3, 7, 9}), "2024/01/05-03:07");

  // Not a number: the real time is used.
  for (const char* bad : {"soon", "12x", "-5", ""}) {
    env.Set("SOURCE_DATE_EPOCH", bad);
    EXPECT_GE(clock::Now().year, 2024) << bad;
  }
}

using RegistryTest = PlatformTest;

TEST_F(RegistryTest, ValuesPersistInTheUsersStore) {
  env_.Set("XDG_CONFIG_HOME", dir_.c_str());
  using registry::Hive;
  const std::string key = "Software\\Trevalo\\Addin";
  EXPECT_FALSE(registry::Query(Hive::kCurrentUser, key, "LoadBehavior"));

  ASSERT_TRUE(registry::Set(Hive::kCurrentUser, key, "LoadBehavior", {registry::kRegDword, "3"}));
  ASSERT_TRUE(registry::Set(Hive::kCurrentUser, key, "", {registry::kRegSz, "a=b:c 日本 "}));
  ASSERT_TRUE(registry::Set(Hive::kCurrentUser, key, "loadbehavior", {registry::kRegDword, "0"}));
  EXPECT_TRUE(fs::is_regular_file(dir_ + "/trevalo/registry.ini"));
  EXPECT_EQ(fs::status(dir_ + "/trevalo").permissions() & fs::perms::all, fs::perms::owner_all);

  const auto v = registry::Query(Hive::kCurrentUser, "SOFTWARE\\trevalo\\addin", "LOADBEHAVIOR");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->type, registry::kRegDword);
  EXPECT_EQ(v->data, "0");
  const auto values = registry::Values(Hive::kCurrentUser, key);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].first, "LoadBehavior");
  EXPECT_EQ(values[1].first, "");
  EXPECT_EQ(values[1].second.data, "a=b:c 日本 ");
  // Hives are apart.
  EXPECT_FALSE(registry::Query(Hive::kLocalMachine, key, "LoadBehavior"));

  EXPECT_FALSE(registry::Set(Hive::kCurrentUser, key, "a=b", {}));
  EXPECT_FALSE(registry::Set(Hive::kCurrentUser, key, "x", {registry::kRegSz, "two\nlines"}));

  ASSERT_TRUE(registry::Set(Hive::kCurrentUser, key + "X", "n", {}));
  ASSERT_TRUE(registry::DeleteKey(Hive::kCurrentUser, key));
  EXPECT_TRUE(registry::Values(Hive::kCurrentUser, key).empty());
  EXPECT_TRUE(registry::Query(Hive::kCurrentUser, key + "X", "n"));
  EXPECT_TRUE(registry::DeleteKey(Hive::kCurrentUser, key));
}

TEST_F(RegistryTest, AppPathsNamesTheInstallFolder) {
  env_.Set("XDG_CONFIG_HOME", dir_.c_str());
  using registry::Hive;
  const auto app_path = [] {
    const auto v = registry::Query(Hive::kLocalMachine, registry::kAppPathsKey, "");
    return v ? std::optional<std::string>(v->data) : std::nullopt;
  };

  env_.Set("TREVALO_HOME", "/opt/trevalo");
  EXPECT_EQ(app_path(), "/opt/trevalo/trevalo.DLL");
  env_.Set("TREVALO_HOME", "/opt/trevalo/");
  EXPECT_EQ(app_path(), "/opt/trevalo/trevalo.DLL");
  env_.Set("TREVALO_HOME", "");
  EXPECT_EQ(app_path(), std::nullopt);

  env_.Set("TREVALO_HOME", nullptr);
  const std::string program = files::ProgramFolder();
  const auto found = app_path();
  ASSERT_TRUE(found);
  if (files::IsRegularFile(program + "/trevalo.ini")) {
    EXPECT_EQ(*found, program + "/trevalo.DLL");
  } else {
    EXPECT_TRUE(found->starts_with("/") && found->ends_with("/trevalo.DLL")) << *found;
  }

  // Not stored, and not in other hives; other values of the key are.
  env_.Set("TREVALO_HOME", "/opt/trevalo");
  ASSERT_TRUE(registry::Set(Hive::kLocalMachine, registry::kAppPathsKey, "", {1, "/elsewhere"}));
  ASSERT_TRUE(registry::Set(Hive::kLocalMachine, registry::kAppPathsKey, "Path", {1, "/p"}));
  EXPECT_EQ(app_path(), "/opt/trevalo/trevalo.DLL");
  EXPECT_FALSE(registry::Query(Hive::kCurrentUser, registry::kAppPathsKey, ""));
  const auto values = registry::Values(Hive::kLocalMachine, registry::kAppPathsKey);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].second.data, "/opt/trevalo/trevalo.DLL");
  EXPECT_EQ(values[1].first, "Path");
}

}  // namespace
}  // namespace trevalo
