/*
 * Tests TempFolder, OwnFolderIn and CreateUniqueFile in a fresh scratch folder per test, with the
 * Windows or the POSIX cases chosen at compile time. SetUp saves TMPDIR and TearDown puts it back,
 * so tests that set or clear it leave the environment as they found it. TearDown then removes the
 * scratch folder with everything made in it. own_ is the path OwnFolderIn is expected to produce
 * there: named after the user on Windows, after the effective uid elsewhere.
 */
#include "platform/temp.h"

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

#include "platform/env.h"
#include "platform/files.h"
#include "testing/test_files.h"

namespace trevalo::temp {
namespace {

namespace fs = std::filesystem;

class TempTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = trevalo::testing::MakeTempDir("trevalo-temp-");
#ifdef _WIN32
    wchar_t user[257];
    DWORD size = 257;
    ASSERT_TRUE(::GetUserNameW(user, &size));
    // Built the way the Windows OwnFolderIn names its folder, from GetUserNameW with the same
    // 257-character buffer.
    own_ = dir_ + "/trevalo-" + files::FromNativePath(user);
#else
    own_ = dir_ + "/trevalo-" + std::to_string(geteuid());
#endif
    tmpdir_ = env::Get("TMPDIR");
  }
  void TearDown() override {
    env::Set("TMPDIR", tmpdir_);
    fs::remove_all(files::NativePath(dir_));
  }

  // The FileError message of OwnFolderIn(dir_), or "" when it succeeded.
  std::string OwnFolderError() {
    try {
      OwnFolderIn(dir_);
      return "";
    } catch (const files::FileError& e) {
      // Callers search this message for a phrase rather than comparing it whole, so the path and
      // system detail in it may vary.
      return e.what();
    }
  }

  std::string dir_, own_;
  // nullopt when TMPDIR was unset before the test, so TearDown restores that state.
  std::optional<std::string> tmpdir_;
};

#ifdef _WIN32

// Windows gives each user a temporary folder of their own; it is used as
// the system names it, with "/" between the parts.
TEST_F(TempTest, TmpdirWinsAndEndsInASlash) {
  env::Set("TMPDIR", "C:/x/y");
  EXPECT_EQ(TempFolder(), "C:/x/y/");
  // A path that already ends in a backslash gets no extra slash.
  env::Set("TMPDIR", "C:\\x\\y\\");
  EXPECT_EQ(TempFolder(), "C:\\x\\y\\");
  env::Set("TMPDIR", std::nullopt);
  wchar_t buf[MAX_PATH + 2];
  const DWORD n = ::GetTempPathW(MAX_PATH + 2, buf);
  ASSERT_GT(n, 0u);
  std::string system = files::FromNativePath(std::wstring(buf, n));
  // The system's path may end in a backslash; this matches the slash TempFolder would add.
  if (!system.ends_with('/')) system += '/';
  EXPECT_EQ(TempFolder(), system);
  EXPECT_TRUE(files::IsDirectory(TempFolder()));
  // An empty TMPDIR counts as unset.
  env::Set("TMPDIR", "");
  EXPECT_EQ(TempFolder(), system);
}

TEST_F(TempTest, OwnFolderIsMadeAndRefusedWhenAFileStandsThere) {
  // Made inside dir_ rather than the system temporary folder, so TearDown removes it.
  EXPECT_EQ(OwnFolderIn(dir_), own_ + "/");
  EXPECT_TRUE(files::IsDirectory(own_));
  EXPECT_EQ(OwnFolderIn(dir_ + "/"), own_ + "/");  // and is used again
  ASSERT_TRUE(files::RemoveDirectory(own_));
  // A plain file now stands where the folder was.
  files::WriteAtomic(own_, "");
  EXPECT_NE(OwnFolderError().find("not a folder"), std::string::npos);
}

#else

TEST_F(TempTest, TmpdirWinsAndEndsInASlash) {
  setenv("TMPDIR", "/x/y", 1);
  EXPECT_EQ(TempFolder(), "/x/y/");
  setenv("TMPDIR", "/x/y/", 1);
  EXPECT_EQ(TempFolder(), "/x/y/");
  setenv("TMPDIR", "", 1);
  // An empty TMPDIR falls back to the real /tmp, so this call makes the user's folder there.
  EXPECT_EQ(TempFolder(), "/tmp/trevalo-" + std::to_string(geteuid()) + "/");
  unsetenv("TMPDIR");
  const std::string own = TempFolder();
  EXPECT_EQ(own, "/tmp/trevalo-" + std::to_string(geteuid()) + "/");
  EXPECT_TRUE(files::IsDirectory(own));
}

TEST_F(TempTest, OwnFolderIsMadePrivate) {
  EXPECT_EQ(OwnFolderIn(dir_), own_ + "/");
  struct stat st;
  ASSERT_EQ(lstat(own_.c_str(), &st), 0);
  // Masking with 0777 drops the type bits from st_mode.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(OwnFolderIn(dir_ + "/"), own_ + "/");  // and is used again
}

TEST_F(TempTest, OwnFolderRefusesWhatIsNotSafe) {
  fs::create_directory(dir_ + "/elsewhere");
  // A link to a real folder is still refused, because lstat reports the link itself, not its
  // target.
  fs::create_directory_symlink(dir_ + "/elsewhere", own_);
  EXPECT_NE(OwnFolderError().find("not a folder"), std::string::npos);
  fs::remove(own_);

  files::WriteAtomic(own_, "");
  EXPECT_NE(OwnFolderError().find("not a folder"), std::string::npos);
  fs::remove(own_);

  ASSERT_EQ(mkdir(own_.c_str(), 0700), 0);
  // chmod rather than mkdir's mode, since the umask can narrow mkdir's mode but not chmod's.
  ASSERT_EQ(chmod(own_.c_str(), 0777), 0);
  const std::string open = OwnFolderError();
  EXPECT_NE(open.find("others may write"), std::string::npos) << open;
  EXPECT_NE(open.find(own_), std::string::npos) << open;
  ASSERT_EQ(chmod(own_.c_str(), 0700), 0);

  // Only a privileged user can hand the folder to someone else.
  if (chown(own_.c_str(), geteuid() + 1, static_cast<gid_t>(-1)) == 0) {
    // Skipped when chown fails, which is the case for an unprivileged user.
    EXPECT_NE(OwnFolderError().find("another user"), std::string::npos);
  }
}

#endif  // _WIN32

TEST_F(TempTest, UniqueFilesAreNewEmptyAndPrivate) {
  const std::string a = CreateUniqueFile(dir_, "vbp");
  // The trailing slash must not change the folder the file lands in.
  const std::string b = CreateUniqueFile(dir_ + "/", "vbp");
  EXPECT_NE(a, b);
  for (const auto& path : {a, b}) {
    EXPECT_EQ(files::DirName(path), dir_);
    const std::string name = files::BaseName(path);
    ASSERT_TRUE(name.starts_with("vbp") && name.ends_with(".TMP")) << path;
    // Drops the three-letter prefix and the four characters of ".TMP", so "vbp1A2F.TMP" leaves
    // "1A2F".
    const std::string number = name.substr(3, name.size() - 7);
    // Numbers 1 to FFFF printed with %X: one to four uppercase hex digits, never a leading zero.
    EXPECT_TRUE(number.size() >= 1 && number.size() <= 4 && number[0] != '0' &&
                number.find_first_not_of("0123456789ABCDEF") == std::string::npos)
        << path;
    EXPECT_TRUE(files::IsRegularFile(path));
    EXPECT_EQ(files::ReadBytes(path), "");
#ifndef _WIN32
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The test expects the file to be readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
  }
  // The first attempt fails with a reason, so the call throws at once instead of trying every
  // name.
  EXPECT_THROW(CreateUniqueFile(dir_ + "/missing", "vbp"), files::FileError);
}

}  // namespace
}  // namespace trevalo::temp
