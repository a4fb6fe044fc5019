/*
 * Tests the host's file search against a temporary folder holding five files of mixed case and
 * extension, a subfolder whose name ends in .bas, and a link where the system makes one. They
 * check which names each pattern finds and in what order, that a new search replaces the old
 * result, that items outside the list throw, and that the open-file dialog is answered by the UI
 * set with SetUi.
 */
#include "platform/host_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "platform/files.h"
#include "platform/ui.h"
#include "testing/test_files.h"

namespace trevalo::host {
namespace {

namespace fs = std::filesystem;

class FileSearchTest : public ::testing::Test {
 protected:
  FileSearchTest() {
    dir_ = trevalo::testing::MakeTempDir("trevalo-search-");
    // "noext" has no dot and "c.BAS" has an upper-case extension, so the cases below show that
    // "*.*" takes dotless names and that "*.bas" ignores case.
    for (const char* name : {"b.bas", "A.frm", "c.BAS", "noext", "A.frx"}) {
      files::WriteAtomic(dir_ + "/" + name, name);
    }
    // A folder whose name matches "*.bas", so a match here would show folders being listed; its
    // one file serves the later search inside it.
    fs::create_directory(files::NativePath(dir_ + "/sub.bas"));
    files::WriteAtomic(dir_ + "/sub.bas/deep.bas", "deep");
    // Links are passed over; where the system makes none there is none to pass.
    trevalo::testing::MakeSymlink(dir_ + "/b.bas", dir_ + "/link.bas");
  }
  ~FileSearchTest() override { fs::remove_all(files::NativePath(dir_)); }

  // Checks that each found path lies directly in dir_ before reducing it to its name, so a file
  // found in a subfolder fails here.
  std::vector<std::string> Found(const FileSearch& search) const {
    std::vector<std::string> out;
    for (long i = 1; i <= search.FoundFiles().Count(); ++i) {
      const std::string& p = search.FoundFiles().Item(i);
      EXPECT_EQ(files::DirName(p), dir_);
      out.push_back(files::BaseName(p));
    }
    return out;
  }

  std::string dir_;
};

TEST_F(FileSearchTest, FindsRegularFilesDirectlyInTheFolderInNameOrder) {
  const struct {
    const char* pattern;
    std::vector<std::string> expected;
  } cases[] = {
      {"*.*", {"A.frm", "A.frx", "b.bas", "c.BAS", "noext"}},
      {"*.bas", {"b.bas", "c.BAS"}},
      {"?.fr?", {"A.frm", "A.frx"}},
      {"nothing*", {}},
  };
  for (const auto& c : cases) {
    FileSearch search;
    search.LookIn = dir_;
    search.Filename = c.pattern;
    EXPECT_EQ(search.Execute(), static_cast<long>(c.expected.size())) << c.pattern;
    EXPECT_EQ(Found(search), c.expected) << c.pattern;
  }
}

TEST_F(FileSearchTest, ANewSearchForgetsTheLastAndItemsOutsideTheListThrow) {
  FileSearch search;
  search.LookIn = dir_;
  // All five files count; the folder and the link do not.
  ASSERT_EQ(search.Execute(), 5);
  search.LookIn = dir_ + "/missing";
  // A missing folder gives zero rather than throwing, and the previous five results are gone, so
  // Item(1) throws.
  EXPECT_EQ(search.Execute(), 0);
  EXPECT_THROW(search.FoundFiles().Item(1), std::out_of_range);
  // The trailing "/" must not give a doubled separator in the returned path.
  search.LookIn = dir_ + "/sub.bas/";
  ASSERT_EQ(search.Execute(), 1);
  EXPECT_EQ(search.FoundFiles().Item(1), dir_ + "/sub.bas/deep.bas");
  EXPECT_THROW(search.FoundFiles().Item(0), std::out_of_range);
  EXPECT_THROW(search.FoundFiles().Item(2), std::out_of_range);
}

TEST(GetOpenFilenameTest, AsksTheUiInForce) {
  RecordingUi ui;
  SetUi(&ui);
  ui.next_files = std::vector<std::string>{"/a/x.bas", "/a/y.frm"};
  EXPECT_EQ(GetOpenFilename("Files (*.bas), *.bas", "Pick", true), ui.next_files);
  ui.next_files = std::nullopt;
  EXPECT_EQ(GetOpenFilename("Files (*.bas), *.bas", "Pick", true), std::nullopt);
  // Each call is recorded as "filter|title", so two equal entries show that both calls reached the
  // UI.
  EXPECT_EQ(ui.dialog_calls, (std::vector<std::string>{"Files (*.bas), *.bas|Pick",
                                                       "Files (*.bas), *.bas|Pick"}));
  // Clears the UI so that later tests do not reach this local object after it is destroyed.
  SetUi(nullptr);
}

}  // namespace
}  // namespace trevalo::host
