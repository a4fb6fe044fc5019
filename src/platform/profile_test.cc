/*
 * Tests for the profile section functions. Each test gets a fresh temporary folder holding t.ini;
 * Put writes raw bytes and Bytes reads them back, so tests can check exact file content, encodings
 * and line endings included. The tests cover how entries are parsed and counted, how reads notice
 * file changes or are held inside a HeldReads scope, how buffer limits cut a list, and how writes
 * and deletes keep the rest of the file, its encoding and its line-ending style.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#ifdef _WIN32
#include "platform/wide.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/files.h"
#include "testing/test_files.h"

namespace trevalo::profile {
namespace {

using Entries = std::vector<std::string>;

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts from an empty folder, and TearDown removes the whole folder, so no state
    // carries over between tests.
    dir_ = trevalo::testing::MakeTempDir("trevalo-profile-");
    path_ = dir_ + "/t.ini";
  }
  void TearDown() override { std::filesystem::remove_all(files::NativePath(dir_)); }

  // Put writes outside the profile functions, so HeldReads is not told of the change; the
  // held-reads test depends on this.
  void Put(const std::string& bytes) { files::WriteAtomic(path_, bytes); }
  std::string Bytes() { return files::ReadBytes(path_); }

  std::string dir_, path_;
};

TEST_F(ProfileTest, ReadsTheFirstMatchingSectionInFileOrder) {
  Put("; top\r\n"
      "[Other]\r\n"
      "x=1\r\n"
      " [ userSECTION ] \r\n"
      "  a=1  \r\n"
      "; comment\r\n"
      "   ; indented comment\r\n"
      "\r\n"
      "   \r\n"
      "line without equals\r\n"
      "key_0=\"    If x Then  \r\n"
      "[UserSection]\r\n"
      "second=1\r\n");
  const SectionRead r = ReadSection(path_, "UserSection");
  EXPECT_EQ(r.entries, (Entries{"  a=1  ", "line without equals", "key_0=\"    If x Then  "}));
  // Each entry counts its characters plus one NUL: "  a=1  " is 7+1, "line without equals" is
  // 19+1, and the key_0 line is 22+1. The second [UserSection] is never reached, and the padded "
  // [ userSECTION ] " header still matches.
  EXPECT_EQ(r.count, 8u + 20 + 23);
  EXPECT_EQ(ReadSection(path_, "other").entries, Entries{"x=1"});
}

// Rewrites the file where it stands (same inode), then puts its modification
// time back: only the change time and the content tell the new state apart.
void RewriteInPlaceKeepingTime(const std::string& path, const std::string& bytes) {
#ifdef _WIN32
  // OPEN_EXISTING with no truncation makes the write overwrite the old bytes in place; the new
  // text has the same length as the old, so the size does not change.
  const HANDLE h = ::CreateFileW(wide::Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME created, accessed, written;
  ASSERT_TRUE(::GetFileTime(h, &created, &accessed, &written));
  DWORD n = 0;
  ASSERT_TRUE(::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr));
  ASSERT_TRUE(::SetFileTime(h, &created, &accessed, &written));
  ::CloseHandle(h);
#else
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  {
    // Opening with in|out keeps the file instead of truncating it, so the write goes into the same
    // inode.
    std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out << bytes;
  }
  // utimensat takes the access time first and the modification time second; both go back to their
  // values before the write.
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
#endif
}

// Reads are answered from memory only while the file is unchanged: every way
// of changing it shows at the next read, even with the size and the
// modification time kept, whether the file was read long after it was written
// or in the same instant.
TEST_F(ProfileTest, EveryChangeOfTheFileShowsAtTheNextRead) {
  const auto value = [&] { return ReadSection(path_, "S").entries.at(0); };
  // With settled, the 250 ms pause makes the read come well after the write; without it, the write
  // and the read fall in nearly the same instant.
  for (const bool settled : {true, false}) {
    SCOPED_TRACE(settled ? "file read after it stood still" : "file read as it was written");
    Put("[S]\r\nk=1\r\n");
    if (settled) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(value(), "k=1");
    EXPECT_EQ(value(), "k=1");
    // "k=1" becomes "k=2" with the same size, the same inode and the same modification time, so
    // only the content tells the versions apart.
    RewriteInPlaceKeepingTime(path_, "[S]\r\nk=2\r\n");
    EXPECT_EQ(value(), "k=2");
    Put("[S]\r\nk=3\r\n");  // replaced through a new file, same size
    EXPECT_EQ(value(), "k=3");
    ASSERT_TRUE(WriteSection(path_, "S", {"k=4"}));
    EXPECT_EQ(value(), "k=4");
    std::filesystem::remove(path_);
    // Once the file is removed the count is 0; the next round's Put creates it again.
    EXPECT_EQ(ReadSection(path_, "S").count, 0u);
  }
}

// Inside a HeldReads scope the file is read once; its own writes still show,
// and the scope's end gives the file's state again.
TEST_F(ProfileTest, HeldReadsReadTheFileOnce) {
  const auto value = [&] { return ReadSection(path_, "S").entries.at(0); };
  Put("[S]\r\nk=1\r\n[T]\r\nt=1\r\n");
  {
    HeldReads held;
    EXPECT_EQ(value(), "k=1");
    Put("[S]\r\nk=2\r\n[T]\r\nt=2\r\n");
    // The outer scope still gives its first read, because Put changed the file without going
    // through this interface.
    EXPECT_EQ(value(), "k=1");
    // A section first read now reads the file as it is now.
    EXPECT_EQ(ReadSection(path_, "T").entries.at(0), "t=2");
    {
      HeldReads inner;
      // The inner scope holds nothing yet, so it reads the file as Put left it; when the scope
      // ends, the outer scope's k=1 is used again.
      EXPECT_EQ(value(), "k=2");
    }
    EXPECT_EQ(value(), "k=1");
    ASSERT_TRUE(WriteSection(path_, "S", {"k=3"}));
    // A WriteSection goes through this interface and drops what the scope held, so its own write
    // shows.
    EXPECT_EQ(value(), "k=3");
  }
  Put("[S]\r\nk=4\r\n");
  EXPECT_EQ(value(), "k=4");
}

TEST_F(ProfileTest, NothingToReadCountsZero) {
  EXPECT_EQ(ReadSection(path_, "S").count, 0u);  // no file
  Put("[S]\r\n; only a comment\r\n\r\n[T]\r\nt=1\r\n");
  // An empty section name finds nothing either, just like a section that holds only comments and
  // blank lines.
  for (const char* name : {"S", "Missing", ""}) {
    const SectionRead r = ReadSection(path_, name);
    EXPECT_EQ(r.count, 0u) << name;
    EXPECT_TRUE(r.entries.empty()) << name;
  }
  EXPECT_EQ(ReadSection(dir_, "S").count, 0u);  // a folder, not a file
}

TEST_F(ProfileTest, AnyLineEndingReads) {
  // LF, CR and mixed endings all read the same, and so does a last line with no ending.
  for (const char* text : {"[S]\na=1\nb=2\n", "[S]\ra=1\rb=2", "[S]\r\na=1\nb=2\r"}) {
    Put(text);
    EXPECT_EQ(ReadSection(path_, "s").entries, (Entries{"a=1", "b=2"}))
        << ::testing::PrintToString(std::string(text));
  }
}

TEST_F(ProfileTest, CountsTheFileBytesOfItsEncoding) {
  // "txt=日本語①" is 4 + 8 bytes in CP932 (it would be 4 + 12 in UTF-8).
  Put("[S]\r\ntxt=\x93\xfa\x96\x7b\x8c\xea\x87\x40\r\n");
  SectionRead r = ReadSection(path_, "S");
  EXPECT_EQ(r.entries, Entries{"txt=日本語①"});
  // The CP932 bytes give 4 + 8 + 1 NUL = 13. With the UTF-8 BOM below, the same text counts 4 + 12
  // + 1 = 17.
  EXPECT_EQ(r.count, 13u);

  Put("\xEF\xBB\xBF[S]\r\ntxt=日本語①\r\n");
  r = ReadSection(path_, "S");
  EXPECT_EQ(r.entries, Entries{"txt=日本語①"});
  EXPECT_EQ(r.count, 17u);
}

TEST_F(ProfileTest, ASmallBufferCutsTheList) {
  Put("[S]\r\naaaa\r\nbbbb\r\ncccc\r\n");  // needs 15 bytes and a closing NUL
  struct Case {
    std::size_t buffer;
    Entries entries;
    std::size_t count;
  };
  // Sixteen bytes hold all 15 plus the closing NUL. Any smaller buffer cuts the list and reports
  // buffer - 2, so 15 gives 13, 9 gives 7 and 2 gives 0.
  const Case cases[] = {
      {0, {"aaaa", "bbbb", "cccc"}, 15},
      {16, {"aaaa", "bbbb", "cccc"}, 15},
      {15, {"aaaa", "bbbb", "ccc"}, 13},
      {12, {"aaaa", "bbbb"}, 10},
      {11, {"aaaa", "bbbb"}, 9},  // bbbb fits, its NUL does not
      {9, {"aaaa", "bb"}, 7},
      {2, {}, 0},
  };
  for (const auto& c : cases) {
    const SectionRead r = ReadSection(path_, "S", c.buffer);
    EXPECT_EQ(r.entries, c.entries) << c.buffer;
    EXPECT_EQ(r.count, c.count) << c.buffer;
  }

  // A cut never splits a character: "k=日本" is 6 bytes in CP932.
  Put("[S]\r\nk=\x93\xfa\x96\x7b\r\n");
  // Seven bytes would leave room for part of 本, which is two bytes, so the cut stops after 日 and
  // the count is 7 - 2 = 5.
  const SectionRead r = ReadSection(path_, "S", 7);
  EXPECT_EQ(r.entries, Entries{"k=日"});
  EXPECT_EQ(r.count, 5u);
}

TEST_F(ProfileTest, WriteReplacesOnlyThatSection) {
  Put("; settings\r\n"
      "[UserSection]\r\n"
      "; about a\r\n"
      "a=1\r\n"
      "b=2\r\n"
      "\r\n"
      "; factory values follow\r\n"
      "[DefaultSection]\r\n"
      "a=0  \r\n");
  ASSERT_TRUE(WriteSection(path_, "usersection", {"c=3", "d=  4  "}));
  // The header keeps its spelling in the file. The old comment inside the section goes with its
  // entries, while the blank line and the comment before the next header stay.
  EXPECT_EQ(Bytes(),
            "; settings\r\n"
            "[UserSection]\r\n"
            "c=3\r\n"
            "d=  4  \r\n"
            "\r\n"
            "; factory values follow\r\n"
            "[DefaultSection]\r\n"
            "a=0  \r\n");
  ASSERT_TRUE(WriteSection(path_, "UserSection", {}));
  EXPECT_TRUE(ReadSection(path_, "UserSection").entries.empty());
  EXPECT_EQ(ReadSection(path_, "DefaultSection").entries, Entries{"a=0  "});
}

TEST_F(ProfileTest, WriteAppendsAMissingSectionInTheFileStyle) {
  struct Case {
    std::string before, after;
  };
  // An appended section copies the file's line ending, and a last line without one gets an ending
  // first. An empty file gets CRLF. "[b]" matches B, so that section is filled in place of a new
  // one being added.
  const Case cases[] = {
      {"[A]\nx=1", "[A]\nx=1\n[B]\ny=2\n"},
      {"[A]\rx=1\r", "[A]\rx=1\r[B]\ry=2\r"},
      {"[A]\r\nx=1\r\n", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
      {"", "[B]\r\ny=2\r\n"},
      {"[b]", "[b]\r\ny=2\r\n"},  // a header on the last line, no line end
  };
  for (const auto& c : cases) {
    Put(c.before);
    ASSERT_TRUE(WriteSection(path_, "B", {"y=2"}));
    EXPECT_EQ(Bytes(), c.after) << ::testing::PrintToString(c.before);
  }
  std::filesystem::remove(path_);
  ASSERT_TRUE(WriteSection(path_, "S", {"k=日本"}));
  // A new file is written in CRLF with the UTF-8 bytes as they stand and no BOM.
  EXPECT_EQ(Bytes(), "[S]\r\nk=日本\r\n");
}

TEST_F(ProfileTest, WriteKeepsTheEncoding) {
  const std::string cp932 = "[S]\r\nk=\x93\xfa\r\n[T]\r\nt=\x87\x40\r\n";
  Put(cp932);
  ASSERT_TRUE(WriteSection(path_, "S", {"k=本①"}));
  // The new entry is converted into CP932 bytes, and section T stays byte for byte.
  EXPECT_EQ(Bytes(), "[S]\r\nk=\x96\x7b\x87\x40\r\n[T]\r\nt=\x87\x40\r\n");

  // What CP932 cannot hold is refused and the file stays as it was.
  const std::string before = Bytes();
  EXPECT_FALSE(WriteSection(path_, "S", {"k=😀"}));
  // The refusal also applies when the section would be new.
  EXPECT_FALSE(WriteSection(path_, "New", {"k=〜"}));
  EXPECT_EQ(Bytes(), before);

  Put("\xEF\xBB\xBF[S]\nk=1\n");
  // A BOM marks the file as UTF-8, so the emoji is accepted and the LF endings are kept.
  ASSERT_TRUE(WriteSection(path_, "S", {"k=😀"}));
  EXPECT_EQ(Bytes(), "\xEF\xBB\xBF[S]\nk=😀\n");
}

TEST_F(ProfileTest, RefusesWhatWouldNotReadBackAsWritten) {
  Put("[S]\r\nk=1\r\n");
  const std::string before = Bytes();
  // Each of these would read back differently: it has a line break, looks like a header or a
  // comment, is empty or only blanks, or holds a NUL.
  const Entries bad[] = {{"a=1\r\nb=2"}, {"a\n"}, {"[T]"}, {"; x"}, {""}, {"  "},
                         {std::string("a\0b", 3)}};
  for (const auto& entries : bad) {
    EXPECT_FALSE(WriteSection(path_, "S", entries)) << ::testing::PrintToString(entries);
  }
  // A name with a leading blank would read back as "S" after the header is trimmed.
  for (const char* section : {"", "a]b", "a\nb", " S"}) {
    EXPECT_FALSE(WriteSection(path_, section, {"k=2"})) << section;
  }
  EXPECT_EQ(Bytes(), before);

  // A missing parent folder is not created, and the folder at dir_ is left in place.
  EXPECT_FALSE(WriteSection(dir_ + "/missing/t.ini", "S", {"k=1"}));
  EXPECT_FALSE(WriteSection(dir_, "S", {"k=1"}));  // a folder stands there
  EXPECT_TRUE(std::filesystem::is_directory(dir_));
}

TEST_F(ProfileTest, LargeSectionsRoundTrip) {
  Put("[Other]\r\nkeep=1\r\n");
  Entries entries;
  // The entries vary their leading and trailing blanks and hold quotes and non-ASCII text.
  // Shrinking to 10 afterwards checks that the old lines are removed.
  for (int i = 0; i < 5000; ++i) {
    entries.push_back("key_" + std::to_string(i) + "=\"" + std::string(i % 9, ' ') +
                      "x = \"日本語\" ' " + std::to_string(i) + std::string(i % 3, ' '));
  }
  ASSERT_TRUE(WriteSection(path_, "ProjModMain0", entries));
  EXPECT_EQ(ReadSection(path_, "PROJMODMAIN0").entries, entries);
  entries.resize(10);
  ASSERT_TRUE(WriteSection(path_, "ProjModMain0", entries));
  EXPECT_EQ(ReadSection(path_, "ProjModMain0").entries, entries);
  EXPECT_EQ(ReadSection(path_, "Other").entries, Entries{"keep=1"});
}

TEST_F(ProfileTest, DeleteSectionRemovesEveryCopy) {
  Put("[A]\na=1\n[B]\nb=1\n; note on C\n[a]\na=2\n[C]\nc=1\n");
  // The second copy "[a]" goes too. "; note on C" stays, because it lies inside section B.
  ASSERT_TRUE(DeleteSection(path_, "A"));
  EXPECT_EQ(Bytes(), "[B]\nb=1\n; note on C\n[C]\nc=1\n");
  EXPECT_TRUE(DeleteSection(path_, "Missing"));
  // A missing file counts as success and is not created.
  EXPECT_TRUE(DeleteSection(dir_ + "/none.ini", "A"));
  EXPECT_FALSE(files::Exists(dir_ + "/none.ini"));
}

}  // namespace
}  // namespace trevalo::profile
